/*
 * Checks and splits a member path in one pass over the text, without touching the file system.
 */
#include "deck/member_path.h"

namespace brisolo {

std::optional<std::vector<std::string>> MemberPathParts(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::vector<std::string> parts;
    size_t from = 0;
    // The <= also visits an empty last part: "a//b/" yields "a", "", "b", "" and returns a and b.
    while (from <= path.size()) {
        size_t to = path.find('/', from);
        if (to == std::string_view::npos) to = path.size();
        const std::string_view part = path.substr(from, to - from);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        from = to + 1;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

}  // namespace brisolo
