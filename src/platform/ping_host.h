#pragma once

#include <cstdint>
#include <string>

#include "update/update_ports.h"

namespace brisolo {

// One ICMP echo (32 bytes of "A", TTL 255, TOS 0); name lookup and reply together wait
// at most 2000 ms. The round-trip time in milliseconds of a good reply, at least 1;
// 0 for every failure.
// A leading "http://" (exactly so) is ignored. Blocks the calling thread.
int32_t PingHost(const std::string& host);

class IcmpProbe final : public ReachabilityProbe {
  public:
    int32_t PingHost(const std::string& host) override;
};

}  // namespace brisolo
