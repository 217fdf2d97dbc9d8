#include "platform/ping_host.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "platform/logging.h"

namespace brisolo {

namespace {

constexpr int kTimeoutMs = 2000;
constexpr int kPayloadBytes = 32;
constexpr int kEchoRequest = 8;
constexpr int kEchoReply = 0;

uint16_t Checksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += (data[i] << 8) | data[i + 1];
    if (length % 2) sum += data[length - 1] << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The lookup runs on a thread of its own so that a hanging name server cannot keep the
// user-interface thread past the probe's deadline; a late answer is simply dropped.
bool Resolve(const std::string& name, std::chrono::steady_clock::time_point deadline,
             in_addr& out) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool found = false;
        in_addr address{};
    };
    auto lookup = std::make_shared<Lookup>();
    auto resolve = [lookup, name] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* result = nullptr;
        const bool found = getaddrinfo(name.c_str(), nullptr, &hints, &result) == 0 && result;
        in_addr address{};
        if (found) address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
        if (result) freeaddrinfo(result);
        std::lock_guard lock(lookup->mutex);
        lookup->finished = true;
        lookup->found = found;
        lookup->address = address;
        lookup->done.notify_all();
    };
    try {
        std::thread(std::move(resolve)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) return false;
    out = lookup->address;
    return lookup->found;
}

}  // namespace

int32_t PingHost(const std::string& host) {
    std::string name = host;
    if (name.rfind("http://", 0) == 0) name.erase(0, 7);
    if (name.empty()) return 0;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
    in_addr address{};
    if (!Resolve(name, deadline, address)) return 0;

    // An unprivileged ping socket where the system allows it; a raw socket otherwise.
    bool raw = false;
    Socket sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    Socket rawSock(sock.fd() < 0 ? socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP) : -1);
    const int fd = sock.fd() >= 0 ? sock.fd() : rawSock.fd();
    if (fd < 0) return 0;
    raw = fd == rawSock.fd();

    const int ttl = 255, tos = 0;
    setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos);

    // Fresh numbers per probe, so a late reply to an earlier probe is never taken for ours.
    std::random_device entropy;
    const uint16_t identifier = static_cast<uint16_t>(entropy());
    const uint16_t sequence = static_cast<uint16_t>(entropy());

    uint8_t packet[8 + kPayloadBytes] = {};
    packet[0] = kEchoRequest;
    packet[4] = identifier >> 8;
    packet[5] = identifier & 0xFF;
    packet[6] = sequence >> 8;
    packet[7] = sequence & 0xFF;
    std::memset(packet + 8, 'A', kPayloadBytes);
    const uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = sum >> 8;
    packet[3] = sum & 0xFF;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = address;

    const auto sent = Clock::now();
    if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(sizeof packet)) {
        return 0;
    }
    // On a ping socket the kernel puts its own identifier in; it sends back only our replies.
    uint8_t buffer[1500];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return 0;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        const auto received = Clock::now();
        if (n <= 0) continue;
        size_t offset = 0;
        if (raw) {
            // A raw socket sees every ICMP packet with its IP header, our own request included.
            offset = static_cast<size_t>(buffer[0] & 0x0F) * 4;
            if (from.sin_addr.s_addr != address.s_addr) continue;
        }
        if (static_cast<size_t>(n) < offset + 8) continue;
        const uint8_t* icmp = buffer + offset;
        const uint16_t gotId = static_cast<uint16_t>((icmp[4] << 8) | icmp[5]);
        const uint16_t gotSeq = static_cast<uint16_t>((icmp[6] << 8) | icmp[7]);
        if (icmp[0] != kEchoReply || gotSeq != sequence) continue;
        if (raw && gotId != identifier) continue;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(received - sent).count();
        // A near server answers within the millisecond; it is reachable all the same.
        return ms < 1 ? 1 : static_cast<int32_t>(ms);
    }
}

// The worker posts under the lock, and the probe clears the receiver under it before the
// receiver goes, so no answer is ever posted to an object that is being destroyed.
struct IcmpProbe::Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

IcmpProbe::IcmpProbe() : mailbox_(std::make_shared<Mailbox>()) { mailbox_->receiver = &receiver_; }

IcmpProbe::~IcmpProbe() {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->receiver = nullptr;
}

void IcmpProbe::BeginPing(const std::string& host, std::function<void(int32_t)> answer) {
    auto work = [mailbox = mailbox_, host, answer]() {
        const int32_t roundTrip = PingHost(host);
        qCDebug(lcUpdate) << "probe" << host.c_str()
                          << (roundTrip > 0 ? "answered in" : "no answer") << roundTrip;
        std::lock_guard lock(mailbox->mutex);
        if (!mailbox->receiver) return;
        QMetaObject::invokeMethod(
            mailbox->receiver, [answer, roundTrip] { answer(roundTrip); }, Qt::QueuedConnection);
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the host counts as silent, and the answer still comes later.
        QMetaObject::invokeMethod(
            &receiver_, [answer] { answer(0); }, Qt::QueuedConnection);
    }
}

}  // namespace brisolo
