/*
 * Serves canned HTTP replies on the loopback address, driven by the event loop of the thread that
 * owns it. Each connection gathers its request, looks up the route by path and gets one reply,
 * which can be chunked, slowed down, paused or withheld.
 */
#include "loopback_server.h"

#include <QTimer>
#include <QUrl>

#include <memory>

namespace test_support {

LoopbackServer::LoopbackServer() {
    // No port is given, so the system picks a free one, which base_url() reads back.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString LoopbackServer::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackServer::serve(QTcpSocket *socket) {
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    // A request may arrive in several reads; nothing is answered until the blank line that ends
    // its head.
    if (!buffer.contains("\r\n\r\n"))
        return;
    // "GET /a.exe HTTP/1.1" yields "/a.exe". The recorded target keeps its query, while the route
    // lookup uses the path alone.
    const QByteArray target = buffer.split(' ').value(1);
    buffer.clear();
    requests_ << QString::fromLatin1(target);
    const QString path = QUrl(QString::fromLatin1(target)).path();
    const Route route = routes_.value(path, Route{404, "Not Found", "missing"});
    if (route.stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " " + route.reason + "\r\n";
    for (const auto &[name, value] : route.headers)
        head += name + ": " + value + "\r\n";
    if (route.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (route.send_length)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (route.chunked) {
        QByteArray body;
        for (qsizetype at = 0; at < route.body.size(); at += 4096) {
            const QByteArray piece = route.body.mid(at, 4096);
            // Chunk sizes are hexadecimal: 10000 bytes go out as 1000, 1000 and 710.
            body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        socket->write(head + body + "0\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    if (route.trickle_ms > 0) {
        socket->write(head);
        // A child of the socket, so it cannot tick after the socket is gone.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = route.body] {
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(route.trickle_ms);
        return;
    }
    if (route.pause_after >= 0) {
        // The head already announces the full length unless that is turned off, so the client
        // keeps waiting for the rest.
        socket->write(head + route.body.left(route.pause_after));
        paused_ = socket;
        paused_rest_ = route.body.mid(route.pause_after);
        return;
    }
    socket->write(head + route.body);
    socket->disconnectFromHost();
}

void LoopbackServer::resume() {
    if (!paused_)
        return;
    paused_->write(paused_rest_);
    paused_->disconnectFromHost();
}

}  // namespace test_support
