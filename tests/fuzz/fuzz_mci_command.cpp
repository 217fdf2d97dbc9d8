// Any command texts for the MCI-style sound device, one a line, against a stream that
// loads whatever it is given.
#include <cstdint>
#include <set>
#include <string>

#include "show/mci_device.h"

namespace {

class AnyStream final : public brisolo::MusicStream {
  public:
    int Load(const std::string& path) override {
        if (path.empty()) return 0;
        live_.insert(++next_);
        return next_;
    }
    bool PlayFromStart(int track) override { return live_.count(track) != 0; }
    void Stop(int) override {}
    void Free(int track) override { live_.erase(track); }

  private:
    int next_ = 0;
    std::set<int> live_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    AnyStream stream;
    brisolo::MciCommandDevice device(stream);
    size_t from = 0;
    for (size_t at; from <= text.size(); from = at + 1) {
        at = text.find('\n', from);
        if (at == std::string::npos) at = text.size();
        (void)device.Send(text.substr(from, at - from));
    }
    return 0;
}
