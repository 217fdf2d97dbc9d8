/*
 * Hands a deck's path to a listening DeckHandover over a Unix stream socket and checks what the
 * server announces and answers. Both ends live in one process: the server works only while this
 * thread's event loop turns, so a blocking peer runs in a second thread and WhileServing joins the
 * two. The peer is either DeckHandover::Send or a raw client that can send malformed bytes, and
 * Arrivals collects the paths the server's signal carries. A server has to listen before its peer
 * connects, and tests use different socket names so that none meets another's leftovers.
 */
#include "platform/deck_handover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace brisolo {
namespace {

// Runs the event loop (the server's side) until the other thread's work is done.
template <class Work>
void WhileServing(Work work) {
    // Shared by both threads: the peer sets it last, after its results are written.
    std::atomic<bool> done{false};
    std::thread peer([&] {
        work();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The ten seconds bound only the serving. A peer still blocked after that is waited for in
    // join, with no events handled meanwhile.
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    peer.join();
    // Let the server read what came last.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

sockaddr_un UnixAddress(const QString& socketPath) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Cuts a path longer than sun_path instead of overrunning it, and still ends it with a zero
    // byte.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s",
                  QFile::encodeName(socketPath).constData());
    return addr;
}

// A peer that is not the program: connects, sends bytes, and says what came back.
std::string SendRaw(const QString& socketPath, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = UnixAddress(socketPath);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Bounds each recv. A closed connection gives 0 and a timeout gives -1, and both end the
        // loop, so an empty answer means that no byte came back.
        timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[64];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

// The paths a server announced.
struct Arrivals {
    explicit Arrivals(DeckHandover& server) {
        // No receiver object ends this connection and the lambda keeps this, so an Arrivals must
        // stay in place and the server must announce nothing after it is gone.
        QObject::connect(&server, &DeckHandover::deckArrived,
                         [this](const QString& path) { paths.push_back(path); });
    }
    std::vector<QString> paths;
};

// The program's own way of handing over, run against the server in this thread.
bool HandOver(const QString& path, const QString& socket) {
    bool sent = false;
    // Reading sent afterwards is free of a race because WhileServing has joined the writing
    // thread.
    WhileServing([&] { sent = DeckHandover::Send(path, socket); });
    return sent;
}

QString SocketIn(const char* name) {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/" + name;
}

TEST(DeckHandover, APathReachesTheRunningProgramWhichConfirmsIt) {
    const QString socket = SocketIn("handover-path.socket");
    DeckHandover server;
    ASSERT_TRUE(server.Listen(socket));
    Arrivals arrived(server);
    EXPECT_TRUE(HandOver("/home/u/Sätze/Vögel 1.dia", socket));
    ASSERT_EQ(arrived.paths.size(), 1u);
    EXPECT_EQ(arrived.paths.at(0), QString("/home/u/Sätze/Vögel 1.dia"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Connecting to a Unix socket takes write permission on its file, so this mode keeps other
    // users out.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST(DeckHandover, AnythingButOneAbsolutePathIsDroppedUnanswered) {
    const QString socket = SocketIn("handover-junk.socket");
    DeckHandover server;
    ASSERT_TRUE(server.Listen(socket));
    Arrivals arrived(server);
    // The hex escape in the control character case ends before the i, which is no hex digit. The
    // last case is 5001 bytes long.
    const std::string cases[] = {
        "Tiere.dia\n",                      // relative
        "/a/Tiere.dia\n/b/Vögel.dia\n",     // more than one path
        std::string("/a/T\x01iere.dia\n"),  // control character
        "/a/\xff\xfe.dia\n",                // not UTF-8
        "\n",                               // empty
        "/" + std::string(5000, 'a'),       // too long, no end of line
    };
    for (const std::string& junk : cases) {
        // A start value other than the expected one, so that a SendRaw that never ran would show.
        std::string answer = "?";
        WhileServing([&] { answer = SendRaw(socket, junk); });
        EXPECT_EQ(answer, "") << junk.substr(0, 40);
    }
    EXPECT_TRUE(arrived.paths.empty());

    // The server still serves a proper peer afterwards.
    std::string answer;
    WhileServing([&] { answer = SendRaw(socket, "/a/Tiere.dia\n"); });
    EXPECT_EQ(answer, "ok\n");
    EXPECT_EQ(arrived.paths.size(), 1u);
}

TEST(DeckHandover, ASocketLeftByACrashedRunIsReplaced) {
    const QString socket = SocketIn("handover-stale.socket");
    {
        // Bound and closed without removing it, as a killed program leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = UnixAddress(socket);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    // Called straight from this thread: nobody listens yet, so no event loop has to turn.
    EXPECT_FALSE(DeckHandover::Send("/a/Tiere.dia", socket, 300));
    DeckHandover server;
    // Binding to a name that still exists fails, so success here means that Listen got the dead
    // file out of the way.
    ASSERT_TRUE(server.Listen(socket));
    Arrivals arrived(server);
    EXPECT_TRUE(HandOver("/a/Tiere.dia", socket));
    EXPECT_EQ(arrived.paths.size(), 1u);
}

TEST(DeckHandover, NoRunningProgramMeansNoHandover) {
    EXPECT_FALSE(DeckHandover::Send("/a/Tiere.dia", SocketIn("nobody.socket"), 300));
    EXPECT_FALSE(DeckHandover::Send("/a/Tiere.dia", QString(), 300));
}

TEST(DeckHandover, TheSocketLivesInThePrivateRuntimeFolder) {
    EXPECT_EQ(
        DeckHandover::SocketPath(),
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/brisolo-deck.socket");
}

}  // namespace
}  // namespace brisolo
