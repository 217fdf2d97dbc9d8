#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "update/update_ports.h"

namespace brisolo {

// One ICMP echo (32 bytes of "A", TTL 255, TOS 0); name lookup and reply together wait
// at most 2000 ms. The round-trip time in milliseconds of a good reply, at least 1;
// 0 for every failure.
// A leading "http://" (exactly so) is ignored. Blocks the calling thread.
int32_t PingHost(const std::string& host);

// PingHost on a thread of its own per echo, the answer queued back to the thread that
// asked, so the windows go on while the echo is out. An answer that comes after the probe
// is gone is dropped.
class IcmpProbe final : public ReachabilityProbe {
  public:
    IcmpProbe();
    ~IcmpProbe() override;
    IcmpProbe(const IcmpProbe&) = delete;
    IcmpProbe& operator=(const IcmpProbe&) = delete;

    void BeginPing(const std::string& host, std::function<void(int32_t)> answer) override;

  private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    QObject receiver_;
};

}  // namespace brisolo
