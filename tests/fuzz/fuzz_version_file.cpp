// Any bytes as the downloaded version file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "update/version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string line = brisolo::FirstLine(content);
    // The line is where the text begins and holds no carriage return.
    if (content.compare(0, line.size(), line) != 0 || line.find('\r') != std::string::npos)
        std::abort();
    return 0;
}
