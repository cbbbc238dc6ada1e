/*
 * Provides a tree of named loggers in the manner of Python's logging. Logger::log makes one Record
 * and carries it from the logger up through its parents, offering it to the handlers on the way. A
 * handler formats the record and writes the line under its own lock, to stderr or to a file that
 * rotates by size. Loggers come from a process-wide registry that links dotted names to their
 * ancestors. percent_format stands apart and fills printf-like templates from a list of arguments.
 */
#include "base/log.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/number_format.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace base::log {

QString level_name(Level level) {
    switch (level) {
        case Level::NOTSET:
            return QStringLiteral("NOTSET");
        case Level::DEBUG:
            return QStringLiteral("DEBUG");
        case Level::INFO:
            return QStringLiteral("INFO");
        case Level::WARNING:
            return QStringLiteral("WARNING");
        case Level::ERROR:
            return QStringLiteral("ERROR");
        case Level::CRITICAL:
            return QStringLiteral("CRITICAL");
    }
    // Reached by a number cast to Level that matches no enumerator, for example 25, which gives
    // "Level 25".
    return QStringLiteral("Level %1").arg(int(level));
}

namespace {

// Flushes each time, so the text is out even if the process ends abruptly right after.
void write_stderr(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

Formatter::Formatter(QString format, QString date_format)
    : format_(std::move(format)), date_format_(std::move(date_format)) {}

// Expands fields of the form "%(key)-8s" in one pass: "%(levelname)-8s" turns INFO into "INFO" and
// four spaces. Text that does not form a field is copied, and an unknown key gives an empty value
// that is still padded to its width.
QString Formatter::format(const Record &record) const {
    QString out;
    const qsizetype n = format_.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format_.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        if (format_.at(i + 1) == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        // Copies only the '%'; the characters after it go through the loop as plain text.
        if (format_.at(i + 1) != QLatin1Char('(')) {
            out += c;
            continue;
        }
        const qsizetype close = format_.indexOf(QLatin1Char(')'), i + 2);
        // With no closing parenthesis the rest cannot be a field, so it is copied whole and the
        // loop ends.
        if (close < 0) {
            out += format_.mid(i);
            break;
        }
        const QString key = format_.mid(i + 2, close - i - 2);
        qsizetype j = close + 1;
        bool left = false;
        if (j < n && format_.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        qsizetype width_start = j;
        while (j < n && format_.at(j).isDigit()) ++j;
        // With no digits the text is empty and toInt() gives 0, which means no padding. A value
        // longer than the width is not cut.
        const int width = format_.mid(width_start, j - width_start).toInt();
        // The letter is skipped without being looked at, so "%(levelno)d" and "%(levelno)s" give
        // the same text.
        if (j < n) ++j;  // the conversion letter
        QString value;
        if (key == QLatin1String("levelname"))
            value = level_name(record.level);
        else if (key == QLatin1String("name"))
            value = record.logger_name;
        else if (key == QLatin1String("message"))
            value = record.message;
        else if (key == QLatin1String("levelno"))
            value = QString::number(int(record.level));
        else if (key == QLatin1String("asctime")) {
            const DateTime t =
                DateTime::from_qdatetime(QDateTime::fromMSecsSinceEpoch(record.created_msecs));
            // The default form adds the milliseconds after a comma, padded to three digits: a
            // record at 1700000000045 ends in ",045". A custom date format gets no such suffix.
            value = date_format_.isEmpty()
                        ? t.strftime(QStringLiteral("%Y-%m-%d %H:%M:%S")) +
                              QStringLiteral(",%1").arg(record.created_msecs % 1000, 3, 10,
                                                        QLatin1Char('0'))
                        : t.strftime(date_format_);
        }
        out += left ? value.leftJustified(width) : value.rightJustified(width);
        // j is already past the conversion letter, and the loop's increment brings i back to it.
        i = j - 1;
    }
    return out;
}

// The lock covers both formatting and writing, so lines from several threads do not mix and a
// rotation cannot fall in the middle of another write. An Error is reported on stderr instead of
// reaching the code that logged. The handler's level is not checked here; Logger::log does that
// before the call.
void Handler::handle(const Record &record) {
    std::lock_guard lock(mutex_);
    try {
        write_line(formatter_.format(record));
    } catch (const Error &e) {
        write_stderr(QStringLiteral("--- Logging error ---\n%1\n").arg(e.message()));
    }
}

void StreamHandler::write_line(const QString &line) { write_stderr(line + QLatin1Char('\n')); }

// The path is made absolute at once, so a later change of the working directory cannot send a
// rotation elsewhere. path_ must be declared before file_, which is built from it.
RotatingFileHandler::RotatingFileHandler(const QString &path, qint64 max_bytes, int backup_count,
                                         FileAccess access)
    : path_(QFileInfo(path).absoluteFilePath()),
      max_bytes_(max_bytes),
      backup_count_(backup_count),
      access_(access),
      file_(path_) {
    // Appends, so lines from earlier runs are kept.
    if (!open_file(QIODevice::Append | QIODevice::WriteOnly))
        throw OSError(
            QStringLiteral("[Errno 2] Cannot open '%1': %2").arg(path_, file_.errorString()));
}

bool RotatingFileHandler::open_file(QIODevice::OpenMode mode) {
    if (access_ == FileAccess::USUAL) return file_.open(mode);
    const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions given to open() take effect only when the file is created; setPermissions()
    // also narrows a file that already existed. If either step fails, the open counts as failed.
    return file_.open(mode, owner_only) && file_.setPermissions(owner_only);
}

void RotatingFileHandler::rotate() {
    file_.close();
    // Goes from the oldest backup down so that no file is overwritten before it has moved. With a
    // count of 3, ".2" becomes ".3", then ".1" becomes ".2", and the current file becomes ".1"
    // below; the former ".3" is lost.
    for (int i = backup_count_ - 1; i >= 1; --i) {
        const QString source = QStringLiteral("%1.%2").arg(path_).arg(i);
        const QString target = QStringLiteral("%1.%2").arg(path_).arg(i + 1);
        if (QFile::exists(source)) {
            // QFile::rename does not replace an existing file, so the target has to go first.
            QFile::remove(target);
            QFile::rename(source, target);
        }
    }
    if (backup_count_ > 0) {
        const QString first = path_ + QStringLiteral(".1");
        QFile::remove(first);
        QFile::rename(path_, first);
    }
    file_.setFileName(path_);
    // Without backups nothing was renamed, so the file is reopened for appending and keeps its
    // contents; truncating it would lose them.
    if (!open_file(QIODevice::WriteOnly |
                   (backup_count_ > 0 ? QIODevice::Truncate : QIODevice::Append)))
        throw OSError(QStringLiteral("Cannot reopen '%1': %2").arg(path_, file_.errorString()));
}

void RotatingFileHandler::write_line(const QString &line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // Measured in UTF-8 bytes before writing, and reaching the limit already rotates: with a limit
    // of 1000 and 950 bytes in the file, a line of 50 bytes rotates and one of 49 does not. A
    // limit of 0 turns rotation off. A line longer than the limit is still written whole.
    if (max_bytes_ > 0 && file_.size() + bytes.size() >= max_bytes_) rotate();
    // The flush brings out write errors that buffering would otherwise delay, so they are reported
    // for the line they belong to.
    if (file_.write(bytes) != bytes.size() || !file_.flush())
        throw OSError(QStringLiteral("Cannot write '%1': %2").arg(path_, file_.errorString()));
}

Logger::Logger(QString name, Logger *parent) : name_(std::move(name)), parent_(parent) {}

// NOTSET means "inherit": the nearest logger up the chain with a level of its own decides.
Level Logger::effective_level() const {
    for (const Logger *l = this; l; l = l->parent_)
        if (l->level_ != Level::NOTSET) return l->level_;
    return Level::NOTSET;
}

bool Logger::is_enabled_for(Level level) const { return int(level) >= int(effective_level()); }

// Adding the same handler object again is ignored, as it would print each record twice. Two
// separate handlers for one target both stay.
void Logger::add_handler(std::shared_ptr<Handler> handler) {
    for (const auto &h : handlers_)
        if (h == handler) return;
    handlers_.push_back(std::move(handler));
}

// Only the level in effect for this logger is tested; on the way up, the ancestors' handlers apply
// their own levels, but the ancestors' logger levels are not consulted.
void Logger::log(Level level, const QString &message) {
    if (!is_enabled_for(level)) return;
    // The time is taken once, so all handlers show the same moment.
    const Record record{name_, level, message, QDateTime::currentMSecsSinceEpoch()};
    bool handled = false;
    // A logger with propagate_ off still serves its own handlers, but ends the climb there.
    for (Logger *l = this; l; l = l->propagate_ ? l->parent_ : nullptr) {
        for (const auto &h : l->handlers_) {
            // Set even when the handler's level rejects the record: the fallback below is for a
            // chain without handlers, not for records filtered out on purpose.
            handled = true;
            if (int(level) >= int(h->level())) h->handle(record);
        }
    }
    // Like Python's last-resort handler: warnings are never lost silently.
    if (!handled && int(level) >= int(Level::WARNING)) write_stderr(message + QLatin1Char('\n'));
}

namespace {

struct Registry {
    std::mutex mutex;
    Logger root{QStringLiteral("root"), nullptr};
    QHash<QString, Logger *> loggers;  // never freed: loggers live as long as the process
    // Loggers with no level of their own up to the root thus start at WARNING.
    Registry() { root.set_level(Level::WARNING); }
};

Registry &registry() {
    // Allocated once and never destroyed, so logging still works while static objects are torn
    // down at exit. The language makes this first initialisation thread-safe.
    static Registry *r = new Registry;
    return *r;
}

}  // namespace

Logger &root() { return registry().root; }

// The lock covers lookup and creation together, so two threads asking for one new name get the
// same logger. The returned reference stays valid because loggers are not freed.
Logger &get_logger(const QString &name) {
    if (name.isEmpty() || name == QLatin1String("root")) return root();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (Logger *found = r.loggers.value(name)) return *found;
    Logger *parent = &r.root;
    // Ancestors are created as plain loggers; they behave like Python's placeholders.
    const QStringList parts = name.split(QLatin1Char('.'));
    QString prefix;
    // For "a.b.c" this finds or creates "a", "a.b" and "a.b.c" in turn, each the parent of the
    // next, and ends with parent at the logger asked for.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        prefix = i == 0 ? parts[0] : prefix + QLatin1Char('.') + parts[i];
        // The reference must be filled before the next round, since a further insertion may rehash
        // the table and invalidate it.
        Logger *&slot = r.loggers[prefix];
        if (!slot) slot = new Logger(prefix, parent);
        parent = slot;
    }
    return *parent;
}

// Takes effect only while the root has no handlers; a later call changes neither the handlers nor
// the level.
void basic_config(Level level) {
    Logger &r = root();
    if (!r.handlers().empty()) return;
    r.set_level(level);
    r.add_handler(std::make_shared<StreamHandler>());
}

// Reads each field as flags, width, precision and type, and takes the arguments in order. "%05.1f"
// with 3.14159 first gives "3.1" and is then padded to "003.1". Too few arguments, too many, or an
// unsupported type throw ValueError.
QString percent_format(const QString &format, const QVariantList &args) {
    QString out;
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format.at(j) == QLatin1Char('%')) {
            out += c;
            i = j;
            continue;
        }
        bool left = false, zero = false, plus = false;
        while (j < n && QStringLiteral("-0+ ").contains(format.at(j))) {
            left = left || format.at(j) == QLatin1Char('-');
            zero = zero || format.at(j) == QLatin1Char('0');
            plus = plus || format.at(j) == QLatin1Char('+');
            ++j;
        }
        qsizetype k = j;
        while (j < n && format.at(j).isDigit()) ++j;
        const int width = format.mid(k, j - k).toInt();
        // -1 means that no precision was given, which differs from 0: "%f" falls back to six
        // decimals, while "%.0f" prints none.
        int precision = -1;
        if (j < n && format.at(j) == QLatin1Char('.')) {
            k = ++j;
            while (j < n && format.at(j).isDigit()) ++j;
            precision = format.mid(k, j - k).toInt();
        }
        // The text ended before a type letter, as in "%5".
        if (j >= n) throw ValueError(QStringLiteral("incomplete format"));
        const QChar type = format.at(j);
        if (next >= args.size())
            throw ValueError(QStringLiteral("not enough arguments for format string"));
        const QVariant &arg = args.at(next++);
        QString value;
        switch (type.toLatin1()) {
            case 's':
                // Doubles and booleans are spelled as in Python, so true prints "True"; other
                // kinds use QVariant's own text.
                value = arg.typeId() == QMetaType::Double ? float_repr(arg.toDouble())
                        : arg.typeId() == QMetaType::Bool
                            ? (arg.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                            : arg.toString();
                if (precision >= 0) value.truncate(precision);
                break;
            case 'r':
                value = arg.typeId() == QMetaType::QString
                            ? QLatin1Char('\'') + arg.toString() + QLatin1Char('\'')
                            : arg.toString();
                break;
            case 'd':
            case 'i':
                // Going through double lets a floating argument be cut toward zero: 3.9 prints 3.
                value = QString::number(qlonglong(arg.toDouble()));
                break;
            case 'x':
                value = QString::number(arg.toLongLong(), 16);
                break;
            case 'f':
                value = QString::number(arg.toDouble(), 'f', precision < 0 ? 6 : precision);
                break;
            default:
                throw ValueError(QStringLiteral("unsupported format character '%1'").arg(type));
        }
        // Added before the padding, so the sign counts toward the width.
        if (plus && (type == QLatin1Char('d') || type == QLatin1Char('f')) &&
            !value.startsWith(QLatin1Char('-')))
            value.prepend(QLatin1Char('+'));
        if (value.size() < width) {
            // Left alignment wins over the zero flag, since zeros after a number would change its
            // value.
            if (left)
                value = value.leftJustified(width);
            else if (zero && type != QLatin1Char('s')) {
                // The sign has to stay in front of the zeros: "%06d" with -42 pads "42" to five
                // digits and gives "-00042".
                const bool sign =
                    value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+'));
                value =
                    sign ? value.left(1) + value.mid(1).rightJustified(width - 1, QLatin1Char('0'))
                         : value.rightJustified(width, QLatin1Char('0'));
            } else
                value = value.rightJustified(width);
        }
        out += value;
        // Leaves i on the type letter, which the loop's increment then passes.
        i = j;
    }
    if (next < args.size())
        throw ValueError(QStringLiteral("not all arguments converted during string formatting"));
    return out;
}

}  // namespace base::log
