/*
 * Passes one deck path between two processes of the same user as a single line over a Unix socket,
 * answered by a short receipt. On the receiving side Listen opens the socket, Accept takes
 * connections from the event loop, Read gathers bytes until the line is whole, and deckArrived
 * reports the path. A connection lives in peers_ until Drop moves it to dropped_, from where it is
 * freed one event loop turn later. Send is the other end: it blocks its caller, retrying the
 * connection and awaiting the receipt until its deadline.
 */
#include "platform/deck_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brisolo {

namespace {

// Counts the path without its newline, so a whole message may have 4097 bytes.
constexpr qsizetype kMaxMessage = 4096;
constexpr int kPeerTimeoutMs = 2000;
constexpr char kReceipt[] = "ok\n";

// The kernel supplies these credentials, so the peer cannot claim another user id. A failed query
// counts as a stranger.
bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// False when the path does not fit an AF_UNIX address.
bool UnixAddress(const QString& socketPath, sockaddr_un* addr) {
    const QByteArray native = QFile::encodeName(socketPath);
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    // The strict bound leaves room for the terminating zero, which the cleared struct already
    // holds. With the 108 bytes of sun_path on Linux, a name of 107 bytes fits and one of 108 does
    // not.
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, native.constData(), static_cast<size_t>(native.size()));
    return true;
}

// Waits for the socket to become ready for `events`; false at the deadline or on an error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        // The remaining time is worked out anew on each pass, so interruptions by signals do not
        // stretch the wait. It is held at zero or above because poll takes a negative timeout as
        // no limit.
        pollfd p{fd, events, 0};
        const int rc =
            ::poll(&p, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        // A hang-up counts as ready too: the caller's next recv then returns the remaining bytes
        // or the end of the stream.
        if (rc > 0) return (p.revents & events) != 0 || (p.revents & POLLHUP) != 0;
        if (rc == 0 || errno != EINTR) return false;
    }
}

}  // namespace

// One connected peer of the same user, read until its line is complete.
struct DeckHandover::Peer {
    int fd = -1;
    QByteArray data;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QTimer> timeout;
    ~Peer() {
        // The notifier must go before the descriptor is closed, or it would watch a number that
        // the system may hand out again.
        readable.reset();
        if (fd >= 0) ::close(fd);
    }
};

DeckHandover::DeckHandover(QObject* parent) : QObject(parent) {}

DeckHandover::~DeckHandover() {
    peers_.clear();
    dropped_.clear();
    // An object that never listened stops here, so it does not unlink a socket that belongs to
    // another process.
    if (listener_ < 0) return;
    delete incoming_;
    ::close(listener_);
    ::unlink(QFile::encodeName(socketPath_).constData());
}

QString DeckHandover::SocketPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) return {};
    struct stat st {};
    const QByteArray native = QFile::encodeName(dir);
    // Anyone who could write into the folder could put a socket of their own in our place.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir + "/brisolo-deck.socket";
}

bool DeckHandover::Listen(const QString& socketPath) {
    sockaddr_un addr;
    // One object listens once; a second call is refused and leaves the first socket as it is.
    if (listener_ >= 0 || !UnixAddress(socketPath, &addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket left by a run that ended without removing it; the guard says no one owns it.
    ::unlink(addr.sun_path);
    // Created private: no moment in which another user could connect.
    const mode_t oldMask = ::umask(077);
    // The mask applies to the whole process, so it is put back right after bind, before the result
    // is looked at.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    // When a later step fails, the socket file made by bind is removed as well. A failed bind has
    // made none, so nothing is unlinked then.
    if (!bound || ::chmod(addr.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        if (bound) ::unlink(addr.sun_path);
        ::close(fd);
        return false;
    }
    // The members are set only after every step has succeeded; the destructor relies on this to
    // know that the socket is its own.
    listener_ = fd;
    socketPath_ = socketPath;
    incoming_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &DeckHandover::Accept);
    return true;
}

// Both ends apply this check: Send before connecting and Read on what arrived. Refusing control
// characters also keeps a newline out of the path, where it would end the message early.
bool DeckHandover::IsAcceptablePath(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxMessage || bytes.front() != '/') return false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call. The conversion runs when the result is stored in `text`, so hasError must be asked
    // after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !text.isEmpty() && !utf8.hasError();
}

void DeckHandover::Accept() {
    // One notification may stand for several waiting connections, so they are taken until accept4
    // has no more; the non-blocking listener then fails with EAGAIN and ends the loop.
    while (true) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before a Peer exists, so nothing from another user is ever read.
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        // The callbacks below keep this raw pointer. It stays valid while peers_ grows, since only
        // the unique_ptr moves and not the Peer itself.
        Peer* p = peer.get();
        p->fd = fd;
        p->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(p->readable.get(), &QSocketNotifier::activated, this, [this, p] { Read(p); });
        // A peer that sends nothing useful is not waited for.
        p->timeout = std::make_unique<QTimer>();
        p->timeout->setSingleShot(true);
        connect(p->timeout.get(), &QTimer::timeout, this, [this, p] { Drop(p); });
        p->timeout->start(kPeerTimeoutMs);
        peers_.push_back(std::move(peer));
    }
}

void DeckHandover::Read(Peer* p) {
    char buf[1024];
    while (true) {
        const ssize_t n = ::recv(p->fd, buf, sizeof buf, 0);
        if (n > 0) {
            p->data.append(buf, n);
            if (p->data.size() > kMaxMessage + 1) return Drop(p);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more for now. An incomplete line stays in p->data until the next notification.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The peer hung up or failed before its line was whole.
        if (!p->data.contains('\n')) return Drop(p);
        // A sender may close right after its newline; a line that is already whole is still
        // examined.
        break;
    }
    const qsizetype end = p->data.indexOf('\n');
    if (end < 0) return;
    const QByteArray path = p->data.left(end);
    // One line and nothing after it.
    if (p->data.size() != end + 1 || !IsAcceptablePath(path)) return Drop(p);
    (void)::send(p->fd, kReceipt, sizeof kReceipt - 1, MSG_NOSIGNAL);
    // The peer is dropped before the signal goes out, so whatever the receivers do, this
    // connection is already finished. The path is a copy of its own and does not depend on the
    // peer.
    Drop(p);
    emit deckArrived(QString::fromUtf8(path));
}

void DeckHandover::Drop(Peer* p) {
    auto it =
        std::find_if(peers_.begin(), peers_.end(), [p](const auto& q) { return q.get() == p; });
    // A peer that was dropped before is no longer in peers_, so a second call does nothing.
    if (it == peers_.end()) return;
    // Silenced before the shutdown, which would make the socket readable and call Read again.
    p->readable->setEnabled(false);
    p->timeout->stop();
    ::shutdown(p->fd, SHUT_RDWR);
    // Freed on the next turn: this may run inside one of the peer's own notifications.
    dropped_.push_back(std::move(*it));
    peers_.erase(it);
    QTimer::singleShot(0, this, [this] { dropped_.clear(); });
}

bool DeckHandover::Send(const QString& deckPath, const QString& socketPath, int timeoutMs) {
    const QByteArray message = deckPath.toUtf8() + '\n';
    sockaddr_un addr;
    // Chopping off the newline leaves exactly the bytes that Read will check on the other side.
    if (!UnixAddress(socketPath, &addr) || !IsAcceptablePath(message.chopped(1))) return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // Each attempt takes a fresh socket, since one whose connect failed cannot be relied on
        // for another try.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            bool sent = true;
            // send may accept only part of the message, so `done` marks where the next call goes
            // on.
            for (qsizetype done = 0; sent && done < message.size();) {
                const ssize_t n = ::send(fd, message.constData() + done,
                                         static_cast<size_t>(message.size() - done), MSG_NOSIGNAL);
                if (n > 0)
                    done += n;
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    sent = false;
            }
            QByteArray answer;
            char buf[16];
            // The receipt may come in pieces. sizeof counts the closing zero, so the loop waits
            // for 3 bytes, "ok\n".
            while (sent && answer.size() < qsizetype(sizeof kReceipt - 1) &&
                   WaitFor(fd, POLLIN, deadline)) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    answer.append(buf, n);
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    break;
            }
            ::close(fd);
            // Once connected there is no second attempt, even without a receipt, so the same path
            // is not delivered twice.
            return answer.startsWith(kReceipt);
        }
        ::close(fd);
        // Tested after the attempt, so even a timeout of 0 tries once. The default of 3000 ms
        // allows about 30 tries, 100 ms apart.
        if (deadline.hasExpired()) return false;
        // The running program may not be listening yet.
        QThread::msleep(100);
    }
}

}  // namespace brisolo
