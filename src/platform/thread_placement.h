#pragma once

#include <thread>

namespace brisolo {

// The processor the calling thread runs on at this moment; -1 where the system cannot tell.
int CurrentCpu();

// Lets `thread` run on the processors the calling thread may use, except `cpu`. With -1, or
// where that would leave none, on all of them. False when the system refuses.
bool KeepThreadOffCpu(std::thread& thread, int cpu);

}  // namespace brisolo
