#include "config/dotenv.h"

#include "base/errors.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"

#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

namespace config {

namespace {

QRegularExpression pattern(const char *text) {
    return QRegularExpression(QString::fromLatin1(text),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// Matches python-dotenv's grammar one token at a time, each anchored at the reading position.
class Reader {
public:
    explicit Reader(const QString &text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }
    bool peek(QChar c) const { return !at_end() && text_.at(position_) == c; }
    qsizetype position() const { return position_; }

    // The match at the reading position, advancing past it; none when it does not match here.
    std::optional<QRegularExpressionMatch> read(const QRegularExpression &regex) {
        QRegularExpressionMatch match =
            regex.match(text_, position_, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) return std::nullopt;
        position_ = match.capturedEnd(0);
        return match;
    }

private:
    const QString &text_;
    qsizetype position_ = 0;
};

// Replaces the escapes that the quoting allows, the way Python's unicode-escape decodes them.
QString decode_escapes(const QString &value, const QString &escapable) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size() ||
            !escapable.contains(value.at(i + 1))) {
            out.append(c);
            continue;
        }
        const QChar e = value.at(++i);
        switch (e.unicode()) {
            case 'a':
                out.append(QChar(0x07));
                break;
            case 'b':
                out.append(QChar(0x08));
                break;
            case 'f':
                out.append(QChar(0x0C));
                break;
            case 'n':
                out.append(QChar(0x0A));
                break;
            case 'r':
                out.append(QChar(0x0D));
                break;
            case 't':
                out.append(QChar(0x09));
                break;
            case 'v':
                out.append(QChar(0x0B));
                break;
            default:
                out.append(e);
                break;
        }
    }
    return out;
}

std::optional<QString> read_value(Reader &reader) {
    static const QRegularExpression kSingle = pattern(R"re('((?:\\'|[^'])*)')re");
    static const QRegularExpression kDouble = pattern(R"re("((?:\\"|[^"])*)")re");
    static const QRegularExpression kUnquoted = pattern(R"re([^\r\n]*)re");
    static const QRegularExpression kTrailingComment = pattern(R"re(\s+#.*)re");
    if (reader.peek(QLatin1Char('\''))) {
        const auto match = reader.read(kSingle);
        if (!match) return std::nullopt;
        return decode_escapes(match->captured(1), QStringLiteral("\\'"));
    }
    if (reader.peek(QLatin1Char('"'))) {
        const auto match = reader.read(kDouble);
        if (!match) return std::nullopt;
        return decode_escapes(match->captured(1), QStringLiteral("\\'\"abfnrtv"));
    }
    QString value = reader.read(kUnquoted)->captured(0);
    value.remove(kTrailingComment);
    return base::text::rstrip(value);
}

// One statement at the reading position; false when it cannot be parsed.
bool read_binding(Reader &reader, QList<DotenvBinding> &bindings) {
    static const QRegularExpression kExport = pattern(R"re((?:export[^\S\r\n]+)?)re");
    static const QRegularExpression kQuotedKey = pattern(R"re('([^']+)')re");
    static const QRegularExpression kUnquotedKey = pattern(R"re([^=#\s]+)re");
    static const QRegularExpression kInlineSpace = pattern(R"re([^\S\r\n]*)re");
    static const QRegularExpression kEquals = pattern(R"re(=[^\S\r\n]*)re");
    static const QRegularExpression kEndOfLine =
        pattern(R"re((?:[^\S\r\n]*#[^\r\n]*)?[^\S\r\n]*(?:\r\n|\n|\r|$))re");

    reader.read(kExport);
    const auto key_match = reader.read(reader.peek(QLatin1Char('\'')) ? kQuotedKey : kUnquotedKey);
    if (!key_match) return false;
    const QString key =
        key_match->lastCapturedIndex() >= 1 ? key_match->captured(1) : key_match->captured(0);
    reader.read(kInlineSpace);
    std::optional<QString> value;
    if (reader.peek(QLatin1Char('='))) {
        reader.read(kEquals);
        value = read_value(reader);
        if (!value) return false;
    }
    if (!reader.read(kEndOfLine)) return false;
    bindings.append({key, value});
    return true;
}

using Values = QHash<QString, std::optional<QString>>;

// ${NAME} and ${NAME:-default}: the process environment first, then the file's earlier values;
// an unknown NAME gives the default, else the empty text.
QString expand(const QString &value, const QProcessEnvironment &environment, const Values &file) {
    static const QRegularExpression kVariable =
        pattern(R"re(\$\{(?<name>[^}:]*)(?::-(?<default>[^}]*))?\})re");
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : kVariable.globalMatch(value)) {
        out += value.mid(last, match.capturedStart(0) - last);
        const QString name = match.captured(u"name");
        if (environment.contains(name)) {
            out += environment.value(name);
        } else if (file.contains(name)) {
            out += file.value(name).value_or(QString());
        } else {
            out += match.captured(u"default");
        }
        last = match.capturedEnd(0);
    }
    return out + value.mid(last);
}

}  // namespace

QList<DotenvBinding> parse_dotenv(const QString &text) {
    static const QRegularExpression kBlank = pattern(R"re(\s*)re");
    static const QRegularExpression kRestOfLine = pattern(R"re([^\r\n]*(?:\r\n|\n|\r)?)re");
    static const QRegularExpression kComment = pattern(R"re(#[^\r\n]*(?:\r\n|\n|\r|$))re");
    QList<DotenvBinding> bindings;
    Reader reader(text);
    while (true) {
        reader.read(kBlank);
        if (reader.at_end()) break;
        if (reader.read(kComment)) continue;
        const qsizetype start = reader.position();
        if (!read_binding(reader, bindings)) {
            const int line = int(QStringView(text).left(start).count(QLatin1Char('\n'))) + 1;
            base::log::get_logger(QStringLiteral("config.dotenv"))
                .warning(QStringLiteral(
                             "Impossibile interpretare l'istruzione del file .env alla riga %1")
                             .arg(line));
            // Like python-dotenv, the rest of the line on which the statement failed is skipped,
            // which for a quoted value spanning lines is a later line than the one it began on.
            reader.read(kRestOfLine);
        }
    }
    return bindings;
}

void load_dotenv(const QString &path) {
    if (!QFileInfo(path).isFile()) return;
    const QByteArray bytes = base::read_file_bytes(path);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        throw base::ValueError(QStringLiteral("'utf-8' codec can't decode the file ") + path);
    }
    // Read as a text file: CR LF and a lone CR end a line as LF does, also inside quoted values.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Variables already in the environment win, also inside the file's own expansions; of a
    // key bound twice the last binding counts.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    Values values;
    QStringList keys;
    for (const auto &[key, raw] : parse_dotenv(text)) {
        if (!values.contains(key)) keys.append(key);
        values.insert(key, raw ? std::optional(expand(*raw, environment, values)) : std::nullopt);
    }
    for (const QString &key : keys) {
        const std::optional<QString> &value = values[key];
        if (!value || environment.contains(key)) continue;
        qputenv(key.toLocal8Bit().constData(), value->toUtf8());
    }
}

}  // namespace config
