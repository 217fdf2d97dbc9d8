/*
 * Cuts a text before its first carriage return; npos keeps everything.
 */
#include "update/version_file.h"

namespace brisolo {

std::string FirstLine(const std::string& content) { return content.substr(0, content.find('\r')); }

}  // namespace brisolo
