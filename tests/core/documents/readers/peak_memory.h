#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

// The growth of the process's peak resident memory from construction on, in megabytes: the
// kernel's peak is reset to the current size first (/proc/self/clear_refs), so earlier tests'
// peaks do not count.
class PeakMemoryGrowth {
public:
    PeakMemoryGrowth() {
        QFile clear("/proc/self/clear_refs");
        available_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        start_kb_ = status_kb("VmRSS");
    }
    bool available() const { return available_; }
    qint64 megabytes() const { return (status_kb("VmHWM") - start_kb_) / 1024; }

private:
    static qint64 status_kb(const char *field) {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) return 0;
        const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+) kB").arg(field));
        return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }

    bool available_ = false;
    qint64 start_kb_ = 0;
};
