/*
 * Checks which archive member paths MemberPathParts refuses with nullopt and how it splits the
 * others, dropping empty and "." parts.
 */
#include "deck/member_path.h"

#include <gtest/gtest.h>

namespace brisolo {
namespace {

using Parts = std::vector<std::string>;

TEST(MemberPath, PathsThatLeaveTheFolderHaveNoParts) {
    for (const char* path :
         {"", "/", "/etc/passwd", "..", "../x", "a/../../x", "a/..", ".", "./", "//"})
        EXPECT_EQ(MemberPathParts(path), std::nullopt) << path;
}

TEST(MemberPath, OtherPathsSplitIntoTheirParts) {
    EXPECT_EQ(MemberPathParts("000001__Frage.jpg"), (Parts{"000001__Frage.jpg"}));
    EXPECT_EQ(MemberPathParts("a/b/"), (Parts{"a", "b"}));
    EXPECT_EQ(MemberPathParts("./a//b"), (Parts{"a", "b"}));
    // Dots within a longer name are ordinary characters, so these parts pass.
    EXPECT_EQ(MemberPathParts("..a/b.."), (Parts{"..a", "b.."}));
}

}  // namespace
}  // namespace brisolo
