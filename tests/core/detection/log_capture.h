/*
 * Collects what a named logger writes, so that tests can compare whole lines. Construction
 * attaches an in-memory handler to the logger; destruction only silences it.
 */
#pragma once

#include "base/log.h"

#include <QStringList>

#include <memory>

namespace detectors_testing {

// Records the lines of one logger (INFO and above) while it lives.
class LogCapture {
public:
    explicit LogCapture(const QString &logger_name) : handler_(std::make_shared<Memory>()) {
        base::log::Logger &logger = base::log::get_logger(logger_name);
        logger.set_level(base::log::Level::INFO);
        logger.add_handler(handler_);
    }
    // The handler stays attached to the logger, so the flag is what stops lines piling up after
    // the capture ends.
    ~LogCapture() { handler_->recording = false; }
    const QStringList &lines() const { return handler_->lines; }
    void clear() { handler_->lines.clear(); }

private:
    struct Memory : base::log::Handler {
        QStringList lines;
        bool recording = true;
        void write_line(const QString &line) override {
            if (recording) lines.append(line);
        }
    };
    std::shared_ptr<Memory> handler_;
};

}  // namespace detectors_testing
