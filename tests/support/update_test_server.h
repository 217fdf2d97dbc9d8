#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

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

// A server on a thread of its own that answers one request with a head and then body bytes
// as fast as the client takes them, up to bodyBytes: a hostile server, whose pace does not
// depend on the client's event loop. sent() counts the body bytes the system took from it.
class FloodServer {
  public:
    enum class Framing { Length, Chunked, UntilClose };

    // announced: the Content-Length sent with Framing::Length, whatever bodyBytes is.
    FloodServer(Framing framing, quint64 bodyBytes, quint64 announced)
        : framing_(framing), bodyBytes_(bodyBytes), announced_(announced) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~FloodServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    bool listening() const { return port_ != 0; }
    QString Url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    quint64 sent() const { return sent_; }

  private:
    // Waits for fd to be ready as asked; false once the server is stopping.
    bool Ready(int fd, short events) const {
        while (!stop_) {
            pollfd p{fd, events, 0};
            if (::poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            if (!Ready(fd, POLLOUT)) return false;
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    void Run() {
        if (!Ready(listener_, POLLIN)) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && Ready(client, POLLIN)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, n);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (framing_ == Framing::Length)
            head += "Content-Length: " + QByteArray::number(announced_) + "\r\n";
        if (framing_ == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        bool open = SendAll(client, head.constData(), head.size());
        const QByteArray block(64 * 1024, 'f');
        while (open && sent_ < bodyBytes_) {
            const size_t size = static_cast<size_t>(
                std::min<quint64>(static_cast<quint64>(block.size()), bodyBytes_ - sent_));
            if (framing_ == Framing::Chunked) {
                const QByteArray size16 = QByteArray::number(qulonglong(size), 16) + "\r\n";
                open = SendAll(client, size16.constData(), size16.size());
            }
            open = open && SendAll(client, block.constData(), size);
            if (open) sent_ += size;
            if (framing_ == Framing::Chunked) open = open && SendAll(client, "\r\n", 2);
        }
        if (open && framing_ == Framing::Chunked) SendAll(client, "0\r\n\r\n", 5);
        ::shutdown(client, SHUT_WR);
        // The client reads to the end (or aborts) before the connection goes.
        while (Ready(client, POLLIN) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
    }

    Framing framing_;
    quint64 bodyBytes_;
    quint64 announced_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<quint64> sent_{0};
    std::thread thread_;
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
