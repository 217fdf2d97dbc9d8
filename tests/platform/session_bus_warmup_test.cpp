#include "platform/session_bus_warmup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisolo {
namespace {

struct PlatformCase {
    std::vector<std::string> args;
    const char* variable;
    bool desktop;
};

// The windows go where Qt would put them: the argument before the variable, the variable's
// first choice before its fallbacks, X11 when nothing names a platform.
TEST(SessionBusWarmup, ConnectsEarlyOnlyForADesktopPlatform) {
    const PlatformCase cases[] = {
        {{"brisolo"}, nullptr, true},
        {{"brisolo"}, "", true},
        {{"brisolo"}, "xcb", true},
        {{"brisolo"}, "wayland", true},
        {{"brisolo"}, "wayland-egl;xcb", true},
        {{"brisolo"}, "offscreen", false},
        {{"brisolo"}, "minimal", false},
        {{"brisolo"}, "offscreen;xcb", false},
        {{"brisolo", "-platform", "offscreen"}, "xcb", false},
        {{"brisolo", "--platform", "minimal"}, nullptr, false},
        {{"brisolo", "-platform", "xcb"}, "offscreen", true},
        {{"brisolo", "deck.dia", "-platform"}, "offscreen", false},
        {{"brisolo", "offscreen"}, nullptr, true},
    };
    for (const PlatformCase& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::string described;
        for (const std::string& a : c.args) described += a + " ";
        described += c.variable ? c.variable : "(unset)";
        EXPECT_EQ(ShowsOnDesktop(static_cast<int>(c.args.size()), argv.data(), c.variable),
                  c.desktop)
            << described;
    }
}

}  // namespace
}  // namespace brisolo
