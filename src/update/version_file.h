#pragma once

#include <string>

namespace brisolo {

// The first line of a version file: up to the first carriage return (with or without a
// following line feed) or the end of the text. A lone line feed belongs to the line.
std::string FirstLine(const std::string& content);

}  // namespace brisolo
