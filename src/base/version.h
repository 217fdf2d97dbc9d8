#pragma once

namespace brisolo {

// One constant for the window title and the update comparison.
inline constexpr const char* kProgramVersion = BRISOLO_VERSION;
inline constexpr const char* kAppName = "Brisolo";

}  // namespace brisolo
