#pragma once

#include <string>

namespace brisolo {

// A member name as it may be shown on a terminal or in a message box: control characters
// (C0, DEL, C1) and bytes that are no UTF-8 become \xNN, a backslash becomes \\, so a crafted
// name can neither steer a terminal nor pass for another name. Past maxBytes the name is cut
// at a character boundary and ends in "…".
std::string PrintableName(const std::string& name, size_t maxBytes = std::string::npos);

}  // namespace brisolo
