#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the download tests. It runs on a thread of its own,
// so a test may download from its main thread or from another one. Every reply closes its
// connection.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <mutex>
#include <optional>

class QObject;
class QThread;
class QTcpServer;
class QTcpSocket;

namespace test_support {

struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The Content-Length sent: the body's size unless set; none at all when `announce_length`
    // is false (the end of the connection ends the body).
    std::optional<QByteArray> content_length;
    bool announce_length = true;
    // Only this many bytes of the body are sent (all when negative).
    qint64 send_only = -1;
    // After sending, the connection stays open and silent.
    bool stall = false;
    // The body goes out one byte every this many milliseconds (at once when 0).
    int trickle_ms = 0;
    // The body is sent again and again until the client goes away (256 MiB at most).
    bool endless = false;
    // Sent with "Transfer-Encoding: chunked" (and no Content-Length), in chunks of 4096 bytes.
    bool chunked = false;

    static HttpResponse with(int status, const QByteArray &reason, const QByteArray &body) {
        HttpResponse response;
        response.status = status;
        response.reason = reason;
        response.body = body;
        return response;
    }
    static HttpResponse ok(const QByteArray &body) { return with(200, "OK", body); }
    static HttpResponse redirect(const QByteArray &location) {
        HttpResponse response = with(302, "Found", "moved");
        response.headers = {{"Location", location}};
        return response;
    }
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // The replies to the requests for `path`, in order; the last one repeats. A path without
    // replies answers 404.
    void route(const QString &path, const QList<HttpResponse> &responses);
    QString url(const QString &path) const;
    int requests(const QString &path) const;

private:
    void serve(QTcpSocket *socket);
    HttpResponse next_response(const QString &path);

    QThread *thread_;
    QObject *context_;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    QHash<QString, QList<HttpResponse>> routes_;
    QHash<QString, int> requests_;
};

}  // namespace test_support
