#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisolo {

// A member path of a deck archive split at "/" into its parts (empty and "." parts
// dropped), or nothing when it leaves the folder it is unpacked into: an empty or absolute
// path, a ".." part, or no part at all.
std::optional<std::vector<std::string>> MemberPathParts(std::string_view path);

}  // namespace brisolo
