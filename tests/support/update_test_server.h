#pragma once

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace brisolo::update_test {

// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests: fixed answers per path,
// one request per connection, a count of the requests it has seen. It lives only as long
// as the test that made it.
class LocalHttpServer : public QObject {
  public:
    struct Answer {
        Answer(int status = 200, QByteArray body = {}, bool sendLength = true)
            : status(status), body(std::move(body)), sendLength(sendLength) {}
        static Answer Redirect(QByteArray to) {
            Answer a(302);
            a.location = std::move(to);
            return a;
        }
        // Sends the head and the first bytes of the body, then nothing, holding on.
        static Answer Stall(QByteArray body, int after) {
            Answer a(200, std::move(body));
            a.stallAfter = after;
            return a;
        }
        // Sends the head, then one byte of the body every everyMs milliseconds.
        static Answer Trickle(QByteArray body, int everyMs) {
            Answer a(200, std::move(body));
            a.trickleMs = everyMs;
            return a;
        }
        int status;
        QByteArray body;
        bool sendLength;  // false: the body ends when the connection closes
        QByteArray location;
        int stallAfter = -1;
        int trickleMs = 0;
    };

    LocalHttpServer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) Serve(s);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QString Url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    void Set(const QByteArray& path, Answer answer) { answers_[path] = std::move(answer); }
    int Hits(const QByteArray& path) const { return hits_.value(path); }

  private:
    void Serve(QTcpSocket* socket) {
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray path = requestLine.size() > 1 ? requestLine[1] : QByteArray("/");
            hits_[path] += 1;
            const Answer answer = answers_.value(path, Answer{404, "<html>Not Found</html>"});
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
            if (answer.sendLength) {
                head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            }
            if (!answer.location.isEmpty()) head += "Location: " + answer.location + "\r\n";
            head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
            if (answer.stallAfter >= 0) {
                socket->write(head + answer.body.left(answer.stallAfter));
                return;
            }
            if (answer.trickleMs > 0) {
                socket->write(head);
                auto* drip = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = answer.body] {
                    if (*sent == body.size()) {
                        drip->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(body.mid((*sent)++, 1));
                });
                drip->start(answer.trickleMs);
                return;
            }
            socket->write(head + answer.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    QHash<QByteArray, int> hits_;
};

// Runs the event loop until done() holds or the time is up; false on time-out.
template <class Done>
bool SpinUntil(Done done, int timeoutMs = 10000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done()) loop.exec();
    return done();
}

// The download component is a widget: it needs a QApplication (offscreen in tests).
inline bool HaveWidgetApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace brisolo::update_test
