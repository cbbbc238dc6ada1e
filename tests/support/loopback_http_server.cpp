/*
 * Answers HTTP requests with scripted replies from a worker thread. The context object lives on
 * that thread and owns the server and its sockets, so their signals run there, while tests call
 * route() and requests() from their own threads; the mutex guards the two tables both sides use.
 * Each connection goes through serve(), which collects the request head, takes a reply from
 * next_response() and sends it in the way the reply's fields ask for.
 */
#include "loopback_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace test_support {

LoopbackHttpServer::LoopbackHttpServer() : thread_(new QThread), context_(new QObject) {
    context_->moveToThread(thread_);
    thread_->start();
    // The call blocks until the worker has run it, so port_ is set before the constructor returns
    // and url() can read it without the lock.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            server_ = new QTcpServer(context_);
            // Port 0 lets the system choose a free port, so servers of parallel tests don't
            // collide.
            server_->listen(QHostAddress::LocalHost, 0);
            port_ = server_->serverPort();
            QObject::connect(server_, &QTcpServer::newConnection, context_, [this] {
                while (QTcpSocket *socket = server_->nextPendingConnection()) serve(socket);
            });
        },
        Qt::BlockingQueuedConnection);
}

// The context must be deleted on its own thread while the event loop still runs: it takes the
// server and the open sockets with it. Only then can the thread be stopped, awaited and deleted.
LoopbackHttpServer::~LoopbackHttpServer() {
    QMetaObject::invokeMethod(
        context_, [this] { delete context_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void LoopbackHttpServer::route(const QString &path, const QList<HttpResponse> &responses) {
    const std::lock_guard lock(mutex_);
    routes_[path] = responses;
    // Setting a route again restarts its count, so the next request gets the first of the new
    // replies.
    requests_[path] = 0;
}

QString LoopbackHttpServer::url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

int LoopbackHttpServer::requests(const QString &path) const {
    const std::lock_guard lock(mutex_);
    return requests_.value(path);
}

HttpResponse LoopbackHttpServer::next_response(const QString &path) {
    const std::lock_guard lock(mutex_);
    // Counted before the lookup, so requests() also includes those answered with 404. With two
    // replies, the third request has number 2 and min(2, 1) picks the last one again.
    const int number = requests_[path]++;
    const QList<HttpResponse> responses = routes_.value(path);
    if (responses.isEmpty()) return HttpResponse::with(404, "Not Found", "no such file");
    return responses.at(std::min<qsizetype>(number, responses.size() - 1));
}

void LoopbackHttpServer::serve(QTcpSocket *socket) {
    socket->setParent(context_);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        if (received->contains("\r\n\r\n")) return;  // answered already
        received->append(socket->readAll());
        // The head may arrive in several pieces; nothing is answered until its closing blank line
        // is in.
        if (!received->contains("\r\n\r\n")) return;
        // "GET /a HTTP/1.1" gives "/a" as its second part. value() returns an empty path for a
        // line without one, where at() would assert.
        const QList<QByteArray> request_line = received->left(received->indexOf("\r\n")).split(' ');
        const QString path = QString::fromLatin1(request_line.value(1));
        const HttpResponse response = next_response(path);

        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
        for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
        if (response.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (response.announce_length && !response.endless) {
            head += "Content-Length: " +
                    response.content_length.value_or(QByteArray::number(response.body.size())) +
                    "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Content-Length was worked out from the whole body: with 10 bytes and send_only 4, the
        // client is told 10 and gets 4.
        const QByteArray body =
            response.send_only < 0 ? response.body : response.body.left(response.send_only);
        if (response.trickle_ms > 0) {
            // A child of the socket, so the ticking ends when the client leaves and the socket is
            // deleted.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
                // Tested before sending, so a 3-byte body takes three ticks and the fourth closes
                // the connection.
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(response.trickle_ms);
            return;
        }
        if (response.endless) {
            constexpr qint64 kMostBytes = 256LL * 1024 * 1024;
            auto sent = std::make_shared<qint64>(0);
            auto more = [socket, body, sent] {
                // Keeps a slow client from filling memory: nothing is added while more than four
                // bodies wait to be sent. Each bytesWritten signal tries again.
                if (socket->bytesToWrite() > 4 * body.size()) return;
                if (*sent >= kMostBytes) {
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body);
                *sent += body.size();
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        if (response.chunked) {
            for (qsizetype at = 0; at < body.size(); at += 4096) {
                const QByteArray piece = body.mid(at, 4096);
                // Chunk sizes are hexadecimal: a 5000-byte body goes out as "1000" (4096) and
                // "388" (904), then the zero chunk that ends it.
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
            socket->write("0\r\n\r\n");
        } else {
            socket->write(body);
        }
        // disconnectFromHost() first sends what is still queued, so the reply isn't cut short.
        if (!response.stall) socket->disconnectFromHost();
    });
}

}  // namespace test_support
