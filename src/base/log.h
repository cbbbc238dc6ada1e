#pragma once

// A small logging facade with Python logging's behaviour: named loggers in one registry,
// propagation to the root, levels, handlers with "%(...)s" line formats, and a rotating file
// handler.

#include "base/file_access.h"

#include <QFile>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

namespace base::log {

enum class Level { NOTSET = 0, DEBUG = 10, INFO = 20, WARNING = 30, ERROR = 40, CRITICAL = 50 };
QString level_name(Level level);

struct Record {
    QString logger_name;
    Level level;
    QString message;
    qint64 created_msecs;  // since the epoch
};

// Lays a record out with a Python logging format: %(levelname)s, %(levelname)-7s, %(name)s,
// %(message)s, %(asctime)s (with a strftime date format, default "%Y-%m-%d %H:%M:%S,mmm").
class Formatter {
public:
    explicit Formatter(QString format = QStringLiteral("%(levelname)s  %(name)s  %(message)s"),
                       QString date_format = QString());
    QString format(const Record &record) const;

private:
    QString format_;
    QString date_format_;
};

class Handler {
public:
    virtual ~Handler() = default;
    void set_formatter(Formatter formatter) { formatter_ = std::move(formatter); }
    void set_level(Level level) { level_ = level; }
    Level level() const { return level_; }
    // Writes the record; failures are reported on standard error, never thrown.
    void handle(const Record &record);

protected:
    virtual void write_line(const QString &line) = 0;
    Formatter formatter_;

private:
    Level level_ = Level::NOTSET;
    std::mutex mutex_;
};

class StreamHandler : public Handler {  // standard error
protected:
    void write_line(const QString &line) override;
};

// Appends UTF-8 lines to a file; rotates before a line that would bring the file to max_bytes
// or more, keeping backup_count backups named file.1 (newest) to file.N.
// The constructor opens the file and throws base::OSError when it cannot.
class RotatingFileHandler : public Handler {
public:
    // OWNER_ONLY files are created 0600, and an existing one is made so.
    RotatingFileHandler(const QString &path, qint64 max_bytes, int backup_count,
                        FileAccess access = FileAccess::USUAL);
    const QString &path() const { return path_; }

protected:
    void write_line(const QString &line) override;

private:
    void rotate();
    bool open_file(QIODevice::OpenMode mode);
    QString path_;
    qint64 max_bytes_;
    int backup_count_;
    FileAccess access_;
    QFile file_;
};

class Logger {
public:
    const QString &name() const { return name_; }
    void set_level(Level level) { level_ = level; }
    Level level() const { return level_; }
    // The level that decides: the first set level up the hierarchy (root: WARNING by default).
    Level effective_level() const;
    bool is_enabled_for(Level level) const;
    void add_handler(std::shared_ptr<Handler> handler);
    const std::vector<std::shared_ptr<Handler>> &handlers() const { return handlers_; }
    void set_propagate(bool propagate) { propagate_ = propagate; }

    void log(Level level, const QString &message);
    void debug(const QString &message) { log(Level::DEBUG, message); }
    void info(const QString &message) { log(Level::INFO, message); }
    void warning(const QString &message) { log(Level::WARNING, message); }
    void error(const QString &message) { log(Level::ERROR, message); }
    void critical(const QString &message) { log(Level::CRITICAL, message); }

    explicit Logger(QString name, Logger *parent);

private:
    QString name_;
    Logger *parent_;
    Level level_ = Level::NOTSET;
    bool propagate_ = true;
    std::vector<std::shared_ptr<Handler>> handlers_;
};

// The logger of that dotted name ("" or "root" for the root); created on first request.
Logger &get_logger(const QString &name);
Logger &root();

// The process-wide configuration: root level and one standard-error handler with the line
// format "%(levelname)s  %(name)s  %(message)s". Only the first call has an effect.
void basic_config(Level level = Level::INFO);

// Python's "%" operator for the log lines: %s, %d, %i, %r, %f, %.Nf, %x, %%.
QString percent_format(const QString &format, const QVariantList &args);

}  // namespace base::log
