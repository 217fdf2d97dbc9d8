/*
 * Sends real ICMP echoes to the loopback address, first through the blocking PingHost and then
 * through IcmpProbe, which returns at once and delivers its answers through the event loop. Each
 * test is skipped where the process may open no ICMP socket. An answer is a time in milliseconds,
 * and 0 means that none came.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/ping_host.h"

namespace brisolo {
namespace {

// Whether this process may send ICMP at all: a ping socket or, as root, a raw socket.
bool CanPing() {
    // Being allowed to create the socket is all that matters here; nothing is sent, and the
    // descriptor is closed again at once.
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            close(fd);
            return true;
        }
    }
    return false;
}

TEST(UpdatePing, LoopbackAnswersAndBadNamesDoNot) {
    if (!CanPing()) GTEST_SKIP() << "neither a ping socket nor a raw socket is allowed here";
    struct Case {
        const char* host;
        bool answers;
    };
    // Names under .invalid are reserved and never resolve, so that case does not depend on the
    // network.
    const Case cases[] = {
        {"127.0.0.1", true},
        {"localhost", true},
        {"http://127.0.0.1", true},
        {"HTTP://127.0.0.1", false},  // only the exact lower-case prefix is removed
        {"no-such-host.invalid", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const int32_t ms = PingHost(c.host);
        if (c.answers) {
            // Loopback answers within the millisecond; that still counts as reachable.
            EXPECT_GE(ms, 1) << c.host;
            EXPECT_LT(ms, 2000) << c.host;
        } else {
            EXPECT_EQ(ms, 0) << c.host;
        }
    }
}

TEST(UpdatePing, ProbesAnswerLaterOnTheAskingThreadEachWithItsOwnReply) {
    if (!CanPing()) GTEST_SKIP() << "no ICMP socket";
    IcmpProbe probe;
    std::vector<int32_t> answers;
    bool onAskingThread = true;
    // All five are started before the event loop runs, so they are outstanding together and none
    // may take another's reply.
    for (int i = 0; i < 5; ++i) {
        probe.BeginPing("127.0.0.1", [&](int32_t ms) {
            answers.push_back(ms);
            // Once false it stays false, so a single answer on a wrong thread is enough to fail
            // the test.
            onAskingThread = onAskingThread && QThread::currentThread() == qApp->thread();
        });
    }
    EXPECT_TRUE(answers.empty()) << "the asking thread does not wait for the echo";
    QElapsedTimer waited;
    waited.start();
    // The time limit turns a lost answer into a failed assertion instead of an endless loop.
    while (answers.size() < 5 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(answers.size(), 5u);
    for (int32_t ms : answers) EXPECT_GT(ms, 0);
    EXPECT_TRUE(onAskingThread);
}

TEST(UpdatePing, AnswerAfterTheProbeIsGoneIsDropped) {
    if (!CanPing()) GTEST_SKIP() << "no ICMP socket";
    // Declared outside the scope of the probe, so a late callback would still find a valid counter
    // and be seen.
    int answers = 0;
    {
        IcmpProbe probe;
        probe.BeginPing("127.0.0.1", [&](int32_t) { ++answers; });
    }
    // Long enough for the loopback echo and its queued answer.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace brisolo
