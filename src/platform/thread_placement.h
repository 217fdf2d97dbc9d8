#pragma once

#include <functional>
#include <thread>

namespace brisolo {

// The processor the calling thread runs on at this moment; -1 where the system cannot tell.
int CurrentCpu();

// Lets `thread` run on the processors the calling thread may use, except `cpu`. With -1, or
// where that would leave none, on all of them. False when the system refuses.
bool KeepThreadOffCpu(std::thread& thread, int cpu);

// Starts `work` on a thread kept off the calling thread's processor, so that the two run side
// by side: a new thread is queued on its creator's processor and, beside a creator that keeps
// working, waits there until the creator blocks or its time slice ends, milliseconds later,
// while other processors idle.
std::thread StartThreadBeside(std::function<void()> work);

}  // namespace brisolo
