#pragma once

#include "base/log.h"

#include <QStringList>

#include <memory>

namespace test_support {

// Collects the lines of one logger (and its children) from construction on.
class LogCapture {
public:
    explicit LogCapture(const QString &logger_name);
    QStringList lines() const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace test_support
