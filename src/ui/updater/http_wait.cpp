/*
 * Turns an asynchronous Qt reply into a blocking call by running a local event loop on the calling
 * thread. Three timers watch for silence, total duration and interruption; each one that fires
 * records its cause in the outcome and aborts the reply. The reply's finished signal is the one
 * way out of the loop, so aborted and normal replies leave by the same path. Callers look at the
 * outcome before the reply's own error, which after an abort shows only a cancelled operation.
 */
#include "ui/updater/http_wait.h"

#include "ui/updater/updater_internal.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

namespace ui::updater {

namespace {

// Shared by all requests and not synchronised, so change it only while no request is running.
std::optional<int> &timeout_override() {
    static std::optional<int> milliseconds;
    return milliseconds;
}

}  // namespace

int effective_timeout_ms(int default_ms) { return timeout_override().value_or(default_ms); }

void internal::set_timeout_override(std::optional<int> milliseconds) {
    timeout_override() = milliseconds;
}

WaitOutcome wait_for_reply(QNetworkReply *reply, int timeout_ms,
                           const std::function<void()> &on_data,
                           const std::function<bool()> &interrupted, int deadline_ms) {
    WaitOutcome outcome;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        outcome.past_deadline = true;
        reply->abort();
    });
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(timeout_ms);
    QTimer poll;
    poll.setInterval(50);

    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        outcome.timed_out = true;
        reply->abort();
    });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (interrupted()) {
            outcome.interrupted = true;
            reply->abort();
        }
    });
    auto activity = [&] {
        // Restarting moves the limit back by the full interval: with 10000 ms, headers arriving
        // after 9 s allow silence until second 19.
        idle.start();
        on_data();
    };
    // With the loop as context object, these connections end with it, so no lambda can run later
    // on the locals it captured by reference.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, activity);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, activity);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // A reply that has already finished emits no second finished signal, so entering the loop for
    // it would never return.
    if (!reply->isFinished()) {
        idle.start();
        poll.start();
        if (deadline_ms > 0)
            deadline.start(deadline_ms);
        loop.exec();
    }
    return outcome;
}

int http_status(const QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString request_failure(const QNetworkReply *reply, const WaitOutcome &outcome, int timeout_ms,
                        int deadline_ms) {
    if (outcome.past_deadline)
        return QStringLiteral("risposta del server non completa entro %1 secondi (%2)")
            .arg(deadline_ms / 1000.0)
            .arg(reply->url().toString());
    if (outcome.timed_out)
        return QStringLiteral("nessuna risposta dal server entro %1 secondi (%2)")
            .arg(timeout_ms / 1000.0)
            .arg(reply->url().toString());
    return reply->errorString();
}

}  // namespace ui::updater
