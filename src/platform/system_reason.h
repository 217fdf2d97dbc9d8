#pragma once

#include <string>

namespace brisolo {

// The system's reason for a failed write, in the program's language: strerror speaks the
// user's locale, which is often English, and the reason ends up inside a German sentence.
std::string ReasonText(int error);

// Why nothing can be written into this folder just now, found by trying: the error of the
// first step that fails (making the folder, a file in it, its bytes), 0 when all succeed.
int WriteErrorIn(const std::string& folder);

}  // namespace brisolo
