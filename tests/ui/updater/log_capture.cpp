/*
 * Keeps the formatted lines of a logger in memory, behind a mutex because a download thread may
 * log while the test reads.
 */
#include "log_capture.h"

#include <QMutex>

#include <map>

namespace test_support {

class LogCapture::Sink : public base::log::Handler {
public:
    QStringList lines() {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }

protected:
    void write_line(const QString &line) override {
        QMutexLocker lock(&mutex_);
        lines_ << line;
    }

private:
    QMutex mutex_;
    QStringList lines_;
};

// Loggers keep their handlers for the life of the process: one sink per logger, reused.
LogCapture::LogCapture(const QString &logger_name) {
    static std::map<QString, std::shared_ptr<Sink>> sinks;
    auto &sink = sinks[logger_name];
    if (!sink) {
        sink = std::make_shared<Sink>();
        sink->set_formatter(base::log::Formatter(QStringLiteral("%(levelname)s %(message)s")));
        base::log::get_logger(logger_name).add_handler(sink);
    }
    // Drops what earlier captures collected. Captures of the same logger share one sink, so
    // creating a second one also empties the first.
    sink->clear();
    sink_ = sink;
}

QStringList LogCapture::lines() const { return sink_->lines(); }

void LogCapture::clear() { sink_->clear(); }

}  // namespace test_support
