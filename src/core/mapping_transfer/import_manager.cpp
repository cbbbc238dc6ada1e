/*
 * Turns the bytes of a mapping file into entries and sorts entries against a session. Parsing
 * decodes strictly, unifies line ends, picks JSON or CSV from the file name and the first visible
 * character, and hands the text to the matching row reader. A bad row costs a warning and is left
 * out, while an unreadable file or document throws, so a caller gets either a list or an
 * exception. The diff is a separate step that takes the entries and looks up their originals in a
 * hash built from the session.
 */
#include "core/mapping_transfer/import_manager.h"

#include "base/errors.h"
#include "base/json_writer.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"
#include "core/mapping_transfer/spreadsheet_guard.h"

#include <QDir>
#include <QHash>
#include <QStringDecoder>

#include <optional>

namespace core::mapping_transfer {

namespace {

using base::json::Json;

base::log::Logger &logger() { return base::log::get_logger(QStringLiteral("core.import_manager")); }

// Strict UTF-8: any invalid or cut-off sequence fails; one leading byte-order mark is dropped.
QString decode_utf8(QByteArray bytes, const QString &path) {
    // Dropped by hand because ConvertInitialBom makes the decoder keep a mark as a character. A
    // second mark in a row therefore stays in the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call that never comes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // The decoding happens in the conversion to QString above, so the error flag has its meaning
    // only after that line.
    if (decoder.hasError()) {
        throw base::ValueError(QStringLiteral("'%1' is not valid UTF-8 text").arg(path));
    }
    return text;
}

QString normalise_line_ends(QString text) {
    // Pairs go first: replacing single carriage returns before them would turn one CR LF into two
    // line feeds, and so add a blank record to a CSV.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Whether the last path component ends in ".json" (any case); leading dots of a name do not
// start an extension.
bool has_json_extension(const QString &path) {
    QString name = QDir::fromNativeSeparators(path).section(QLatin1Char('/'), -1);
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.')) ++start;
    // For "a.JSON" start is 0 and dot is 1, which passes. For ".json" start is 1 and dot is 0, so
    // the name counts as having no extension. A name without a dot gives -1 and fails the same
    // test.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= start && start < name.size() &&
           name.mid(dot).compare(QLatin1String(".json"), Qt::CaseInsensitive) == 0;
}

// Decides by the first character that is not white space; a text that is empty or all white space
// is not JSON and goes to the CSV reader. Surrogate pairs are joined first, since the white space
// test takes whole code points.
bool looks_like_json(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!base::text::is_space(c)) return c == U'{' || c == U'[';
    }
    return false;
}

// The name Python gives the type of a JSON value, for the messages.
QString type_name(const Json &value) {
    switch (value.type()) {
        case Json::value_t::null:
            return QStringLiteral("NoneType");
        case Json::value_t::boolean:
            return QStringLiteral("bool");
        case Json::value_t::number_float:
            return QStringLiteral("float");
        case Json::value_t::string:
            return QStringLiteral("str");
        case Json::value_t::array:
            return QStringLiteral("list");
        case Json::value_t::object:
            return QStringLiteral("dict");
        // Signed and unsigned integers are separate types in the JSON library and both end here.
        default:
            return QStringLiteral("int");
    }
}

// An entry with an empty original would replace nothing by its alias, or every alias by
// nothing, when answers are restored: the name of the first empty one of the two, or "".
QString empty_field(const QStringList &fields) {
    // Expects at least three fields in the order entity type, original, alias. An empty entity
    // type is accepted.
    if (fields.at(1).isEmpty()) return QStringLiteral("'original'");
    if (fields.at(2).isEmpty()) return QStringLiteral("'alias'");
    return QString();
}

// The entry of one JSON row, or the reason it makes none.
std::optional<MappingEntry> entry_of_row(const Json &row, QString &failure) {
    if (!row.is_object()) {
        failure = QStringLiteral("row is a %1, not an object").arg(type_name(row));
        return std::nullopt;
    }
    QStringList fields;
    // The order of this list is the order of `fields`, on which empty_field and the constructor
    // call below rely. The first member that fails ends the row, so one reason is reported even
    // when several are wrong; further members of the row are ignored.
    for (const char *member : {"entity_type", "original", "alias"}) {
        const auto found = row.find(member);
        if (found == row.end()) {
            // A missing member is reported by its quoted name alone, such as 'alias'.
            failure = QStringLiteral("'%1'").arg(QLatin1String(member));
            return std::nullopt;
        }
        if (!found->is_string()) {
            failure = QStringLiteral("'%1' is a %2, not a text")
                          .arg(QLatin1String(member), type_name(*found));
            return std::nullopt;
        }
        fields.append(base::json::to_q(*found));
    }
    if (const QString empty = empty_field(fields); !empty.isEmpty()) {
        failure = QStringLiteral("empty ") + empty;
        return std::nullopt;
    }
    return MappingEntry(fields.at(0), fields.at(1), fields.at(2));
}

void skip_json_row(qsizetype index, const QString &failure) {
    logger().warning(
        QStringLiteral("import_manager: skipping JSON row %1: %2").arg(index).arg(failure));
}

// Common-dialect CSV records: comma-separated, double-quoted fields with doubled quotes, and
// the lenient handling of stray quotes that never fails.
class CsvReader {
public:
    std::vector<QStringList> read(const QString &text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const bool line_end = c == QLatin1Char('\n') || c == QLatin1Char('\r');
            // A CR LF pair outside a quoted field ends one record, not two.
            if (line_end && state_ != State::IN_QUOTED && c == QLatin1Char('\r') &&
                i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
            step(c, line_end);
        }
        // Closes a last record that has no line end, and also one whose quote was never closed.
        // Text ending in "a,b," stops in START_FIELD, and the closing adds the empty third field.
        if (state_ != State::START_RECORD) end_record();
        // Hands the records over, so a reader serves for one text.
        return std::move(records_);
    }

private:
    // Example: "a""b",c enters IN_QUOTED at the first quote and takes a. The next quote leads to
    // QUOTE_IN_QUOTED, where another quote adds one quote character and returns to IN_QUOTED.
    // After b, the closing quote and the comma end the field as a"b, and c starts in START_FIELD.
    enum class State { START_RECORD, START_FIELD, IN_FIELD, IN_QUOTED, QUOTE_IN_QUOTED };

    void step(QChar c, bool line_end) {
        switch (state_) {
            case State::START_RECORD:
                if (line_end) {  // a blank line: a record without fields
                    // The blank line keeps its place in the list, so the row numbers in later
                    // warnings still count it.
                    records_.emplace_back();
                    return;
                }
                state_ = State::START_FIELD;
                // The character that opens a record is also the first of its first field and must
                // not be lost.
                [[fallthrough]];
            case State::START_FIELD:
                if (line_end) {
                    // Reached after a comma, this adds the empty last field: the line "a,b," gives
                    // three fields.
                    end_record();
                } else if (c == QLatin1Char('"')) {
                    state_ = State::IN_QUOTED;
                } else if (c == QLatin1Char(',')) {
                    end_field();
                } else {
                    field_ += c;
                    state_ = State::IN_FIELD;
                }
                return;
            case State::IN_FIELD:
                if (line_end) {
                    end_record();
                } else if (c == QLatin1Char(',')) {
                    end_field();
                } else {
                    field_ += c;  // a quote inside an unquoted field is an ordinary character
                }
                return;
            case State::IN_QUOTED:
                if (c == QLatin1Char('"')) {
                    state_ = State::QUOTE_IN_QUOTED;
                } else {
                    // Commas and line breaks are data here, so a quoted field may span several
                    // lines.
                    field_ += c;
                }
                return;
            case State::QUOTE_IN_QUOTED:
                if (c == QLatin1Char('"')) {
                    field_ += c;
                    state_ = State::IN_QUOTED;
                } else if (line_end) {
                    end_record();
                } else if (c == QLatin1Char(',')) {
                    end_field();
                } else {  // characters after a closing quote join the field
                    field_ += c;
                    state_ = State::IN_FIELD;
                }
                return;
        }
    }

    void end_field() {
        fields_.append(field_);
        field_.clear();
        state_ = State::START_FIELD;
    }

    void end_record() {
        // The last field has no comma after it and is stored here. This must come before the state
        // is set below, as end_field leaves START_FIELD behind.
        end_field();
        records_.push_back(std::move(fields_));
        // A moved-from list has no guaranteed content; clearing it makes the next record start
        // empty.
        fields_.clear();
        state_ = State::START_RECORD;
    }

    State state_ = State::START_RECORD;
    QString field_;
    QStringList fields_;
    std::vector<QStringList> records_;
};

}  // namespace

std::vector<MappingEntry> ImportManager::parse(const QString &path) {
    const QString text = normalise_line_ends(decode_utf8(base::read_file_bytes(path), path));
    // The name is asked first: a file called ".json" that holds something else fails as JSON and
    // is not tried as CSV. In the other direction, content that starts with "[" is read as JSON
    // whatever the name.
    if (has_json_extension(path) || looks_like_json(text)) return _parse_json(text);
    return _parse_csv(text);
}

std::vector<MappingEntry> ImportManager::_parse_json(const QString &text) {
    const Json document = base::json::loads(text.toUtf8());
    // Referred to, never copied.
    static const Json no_rows = Json::array();
    const Json *rows = &document;
    if (document.is_object()) {
        const auto found = document.find("mappings");
        // An object without "mappings" yields no entries and no warning. The pointer refers into
        // `document` or to the static list, and both outlive the loop.
        rows = found == document.end() ? &no_rows : &*found;
    }

    std::vector<MappingEntry> entries;
    const auto take = [&entries](qsizetype index, const Json &row) {
        QString failure;
        if (std::optional<MappingEntry> entry = entry_of_row(row, failure)) {
            entries.push_back(std::move(*entry));
        } else {
            skip_json_row(index, failure);
        }
    };
    qsizetype index = 0;
    if (rows->is_array()) {
        // Numbered from 0 and counting skipped rows too, so a warning gives the row's position in
        // the array.
        for (const Json &row : *rows) take(index++, row);
    } else if (rows->is_object() || rows->is_string()) {
        // Its characters or member names would each be a row that is no object: one warning
        // says it, where one per row would be millions for a long text.
        logger().warning(QStringLiteral("import_manager: skipping the rows: %1 is a %2, not a list")
                             .arg(document.is_object() ? QStringLiteral("'mappings'")
                                                       : QStringLiteral("the document"),
                                  type_name(*rows)));
    } else {
        // Numbers, booleans and null end here: {"mappings": null} throws "'NoneType' object is not
        // iterable".
        throw base::TypeError(QStringLiteral("'%1' object is not iterable").arg(type_name(*rows)));
    }
    return entries;
}

std::vector<MappingEntry> ImportManager::_parse_csv(const QString &text) {
    const std::vector<QStringList> records = CsvReader().read(text);
    std::vector<MappingEntry> entries;
    // The header's names are not compared with anything, so columns count by position. An empty
    // text has no records and the loop does not run. The first data record is row 1 in the
    // warnings.
    for (size_t index = 1; index < records.size(); ++index) {  // record 0 is the header
        const QStringList &fields = records[index];
        // Columns after the third are ignored.
        if (fields.size() < 3) {
            logger().warning(
                QStringLiteral("import_manager: skipping CSV row %1 (expected 3 columns, got %2)")
                    .arg(index)
                    .arg(fields.size()));
            continue;
        }
        // "'+39" becomes "+39", while "'abc" keeps its apostrophe because no formula character
        // follows it.
        const QStringList cells{unguard_formula(fields.at(0)), unguard_formula(fields.at(1)),
                                unguard_formula(fields.at(2))};
        if (const QString empty = empty_field(cells); !empty.isEmpty()) {
            logger().warning(QStringLiteral("import_manager: skipping CSV row %1 (empty %2)")
                                 .arg(index)
                                 .arg(empty));
            continue;
        }
        entries.emplace_back(cells.at(0), cells.at(1), cells.at(2));
    }
    return entries;
}

ImportDiff ImportManager::diff(const std::vector<MappingEntry> &incoming,
                               const anonymization::Session &session) {
    // With A mapped to P1 in the session, an incoming A with P1 is a duplicate, A with P2 a
    // conflict, and B is new. Entity types play no part.
    QHash<QString, QString> alias_of;  // the last mapping of an original wins
    for (const anonymization::Mapping &mapping : session.iter_mappings())
        alias_of.insert(mapping.original, mapping.alias);
    ImportDiff result;
    // Incoming entries are not compared with one another: two that share an original unknown to
    // the session both land in new_.
    for (const MappingEntry &entry : incoming) {
        const auto found = alias_of.constFind(entry.original());
        if (found == alias_of.cend()) {
            result.new_.push_back(entry);
        } else if (*found == entry.alias()) {
            result.duplicates.push_back(entry);
        } else {
            result.conflicts.push_back(entry);
        }
    }
    return result;
}

}  // namespace core::mapping_transfer
