#pragma once

// Running one HTTP reply to its end on a worker thread, with an inactivity time-out and a way
// out when the thread is asked to stop.

#include <QString>

#include <functional>

class QNetworkReply;

namespace ui::updater {

struct WaitOutcome {
    bool timed_out = false;
    bool past_deadline = false;
    bool interrupted = false;
};

// `default_ms`, unless a test replaced the time-outs.
int effective_timeout_ms(int default_ms);

// Spins a local event loop until `reply` has finished. `on_data` runs whenever data or headers
// arrive and may abort the reply. The reply is aborted when nothing arrives for `timeout_ms`
// (connection and each wait for data), when the whole reply takes longer than `deadline_ms`
// (when above 0: a server that trickles keeps every wait short) or when `interrupted` answers
// true (asked every 50 ms).
WaitOutcome wait_for_reply(QNetworkReply *reply, int timeout_ms,
                           const std::function<void()> &on_data,
                           const std::function<bool()> &interrupted, int deadline_ms = 0);

// The HTTP status of a reply, or 0 when no HTTP answer came.
int http_status(const QNetworkReply *reply);

// The failure text of a reply without an HTTP answer; `timed_out` names the time-out and
// `past_deadline` the deadline.
QString request_failure(const QNetworkReply *reply, const WaitOutcome &outcome, int timeout_ms,
                        int deadline_ms = 0);

}  // namespace ui::updater
