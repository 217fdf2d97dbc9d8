#include "platform/deck_handover.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisolo {

namespace {

constexpr qsizetype kMaxMessage = 4096;
constexpr int kPeerTimeoutMs = 2000;
constexpr char kReceipt[] = "ok\n";

bool PeerIsThisUser(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::getuid();
}

}  // namespace

DeckHandover::DeckHandover(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &DeckHandover::Accept);
}

DeckHandover::~DeckHandover() = default;

QString DeckHandover::SocketPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) return {};
    struct stat st{};
    const QByteArray native = QFile::encodeName(dir);
    // Anyone who could write into the folder could put a socket of their own in our place.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir + "/brisolo-deck.socket";
}

bool DeckHandover::Listen(const QString& socketPath) {
    if (socketPath.isEmpty()) return false;
    QLocalServer::removeServer(socketPath);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath)) return false;
    return ::chmod(QFile::encodeName(server_.fullServerName()).constData(), 0600) == 0;
}

bool DeckHandover::IsAcceptablePath(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxMessage || bytes.front() != '/') return false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !text.isEmpty() && !utf8.hasError();
}

void DeckHandover::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // A peer that sends nothing useful is not waited for.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->peek(kMaxMessage + 2);
            const qsizetype end = data.indexOf('\n');
            if (end < 0) {
                if (data.size() > kMaxMessage) socket->abort();
                return;
            }
            const QByteArray path = data.left(end);
            if (data.size() != end + 1 || !IsAcceptablePath(path)) {
                socket->abort();
                return;
            }
            socket->readAll();
            socket->write(kReceipt);
            socket->flush();
            socket->disconnectFromServer();
            emit deckArrived(QString::fromUtf8(path));
        });
    }
}

bool DeckHandover::Send(const QString& deckPath, const QString& socketPath, int timeoutMs) {
    const QByteArray message = deckPath.toUtf8() + '\n';
    if (socketPath.isEmpty() || !IsAcceptablePath(message.chopped(1))) return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(message);
            if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
            QByteArray answer;
            while (answer.size() < qsizetype(sizeof kReceipt - 1) &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                answer += socket.readAll();
            return answer.startsWith(kReceipt);
        }
        if (deadline.hasExpired()) return false;
        // The running program may not be listening yet.
        QThread::msleep(100);
    }
}

}  // namespace brisolo
