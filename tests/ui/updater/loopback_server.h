#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the updater tests. It lives on the test's thread,
// so the test must run the event loop (QSignalSpy::wait) while a request is served.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace test_support {

struct Route {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body{};
    QList<QPair<QByteArray, QByteArray>> headers{};
    // Without a Content-Length header the body ends when the connection closes.
    bool send_length = true;
    // Sent with "Transfer-Encoding: chunked" in chunks of 4096 bytes (no Content-Length).
    bool chunked = false;
    // Accept the request and never answer.
    bool stall = false;
    // Send this many body bytes, then wait for resume(); -1 sends it all.
    qsizetype pause_after = -1;
    // Send the body one byte every this many milliseconds (at once when 0).
    int trickle_ms = 0;
};

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    LoopbackServer();
    QString base_url() const;
    void route(const QString &path, const Route &route) { routes_[path] = route; }
    // Sends the rest of a paused body and closes the connection.
    void resume();
    // Request targets received so far ("/path?query").
    const QStringList &requests() const { return requests_; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer server_;
    QMap<QString, Route> routes_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QStringList requests_;
    QPointer<QTcpSocket> paused_;
    QByteArray paused_rest_;
};

}  // namespace test_support
