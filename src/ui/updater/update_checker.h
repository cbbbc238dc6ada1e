#pragma once

// The update check: asks the release-information endpoint for the latest release on a worker
// thread and reports through signals (queued to receivers on the GUI thread). A silent check
// reports only an update; a manual one always ends with exactly one signal.

#include <QList>
#include <QString>
#include <QThread>

namespace ui::updater {

// The integers of a dot-separated version, after every "v" and "V" at both ends is removed.
// Throws base::ValueError naming the piece that is not an integer ("beta", "", "3-rc1").
QList<qint64> parse_version(const QString &v);

class UpdateCheckerThread : public QThread {
    Q_OBJECT
public:
    // Does no input or output; `start()` runs the check once.
    UpdateCheckerThread(const QString &current_version, const QString &variant,
                        bool manual_check = false, QObject *parent = nullptr);
    // Stops a running check without any signal and waits for the thread.
    ~UpdateCheckerThread() override;

    const QString &current_version() const { return current_version_; }
    const QString &variant() const { return variant_; }
    bool manual_check() const { return manual_check_; }
    const QString &os_name() const { return os_name_; }

signals:
    void update_available(const QString &version, const QString &notes,
                          const QString &download_url);
    void up_to_date(const QString &current_version);
    void error_occurred(const QString &message);

protected:
    void run() override;

private:
    void report_no_update();
    void report_failure(const QString &message);

    QString current_version_;
    QString variant_;
    bool manual_check_;
    QString os_name_;
};

}  // namespace ui::updater
