/*
 * Keeps a new thread off its creator's processor by copying the creator's affinity mask, clearing
 * that one bit and setting the result on the thread.
 */
#include "platform/thread_placement.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace brisolo {

int CurrentCpu() { return sched_getcpu(); }

bool KeepThreadOffCpu(std::thread& thread, int cpu) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    // The last processor stays: an empty mask would be refused.
    if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &allowed) && CPU_COUNT(&allowed) > 1)
        CPU_CLR(cpu, &allowed);
    return pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed) == 0;
}

std::thread StartThreadBeside(std::function<void()> work) {
    std::thread thread(std::move(work));
    KeepThreadOffCpu(thread, CurrentCpu());
    return thread;
}

}  // namespace brisolo
