#pragma once

#include <string>

namespace brisolo {

// True for an existing ordinary, non-hidden file; folders, hidden files and every failure
// are false.
bool FileExists(const std::string& path);
// True for an existing file or folder.
bool PathExists(const std::string& path);
// Creates a folder and its parents; false when that is not possible.
bool MakeFolder(const std::string& path);

}  // namespace brisolo
