#include "platform/thread_placement.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisolo {
namespace {

cpu_set_t Allowed(pthread_t thread) {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(thread, sizeof set, &set), 0);
    return set;
}

// A thread that waits until it is told to end, so that its processors can be read meanwhile.
class Waiting {
  public:
    Waiting()
        : thread([this] {
              std::unique_lock lock(mutex);
              done.wait(lock, [this] { return end; });
          }) {}
    ~Waiting() {
        {
            std::lock_guard lock(mutex);
            end = true;
        }
        done.notify_one();
        thread.join();
    }
    std::mutex mutex;
    std::condition_variable done;
    bool end = false;
    std::thread thread;
};

TEST(ThreadPlacement, AThreadKeptOffAProcessorRunsOnAllTheOthersAndBackOnAllOfThem) {
    const cpu_set_t mine = Allowed(pthread_self());
    const int cpu = CurrentCpu();
    ASSERT_GE(cpu, 0);
    ASSERT_TRUE(CPU_ISSET(cpu, &mine));
    Waiting other;

    ASSERT_TRUE(KeepThreadOffCpu(other.thread, cpu));
    cpu_set_t expected = mine;
    // With a single processor to run on, the thread keeps it rather than none.
    if (CPU_COUNT(&mine) > 1) CPU_CLR(cpu, &expected);
    cpu_set_t got = Allowed(other.thread.native_handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &expected));

    ASSERT_TRUE(KeepThreadOffCpu(other.thread, -1));
    got = Allowed(other.thread.native_handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &mine));

    // A processor the caller may not use anyway changes nothing.
    ASSERT_TRUE(KeepThreadOffCpu(other.thread, CPU_SETSIZE + 5));
    got = Allowed(other.thread.native_handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &mine));
}

}  // namespace
}  // namespace brisolo
