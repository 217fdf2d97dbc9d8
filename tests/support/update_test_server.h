#pragma once

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace brisolo::update_test {

// A tiny HTTP/1.1 server on 127.0.0.1 for the download tests: fixed answers per path,
// one request per connection, a count of the requests it has seen. It lives only as long
// as the test that made it.
class LocalHttpServer : public QObject {
  public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool sendLength = true;  // false: the body ends when the connection closes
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
            head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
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
