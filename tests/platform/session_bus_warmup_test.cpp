/*
 * Checks two yes-or-no decisions with tables of inputs: whether a command line and a platform
 * variable lead to a desktop platform, and whether the session bus would be looked up through the
 * display. Both functions take the values as arguments, so the tests leave the process environment
 * alone. The second also looks at the file system, for which real folders with a socket, a plain
 * file and nothing are set up.
 */
#include "platform/session_bus_warmup.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

namespace brisolo {
namespace {

struct PlatformCase {
    std::vector<std::string> args;
    // Null stands for an unset variable; an empty one is expected to count the same.
    const char* variable;
    bool desktop;
};

// The windows go where Qt would put them: the argument before the variable, the variable's
// first choice before its fallbacks, X11 when nothing names a platform.
TEST(SessionBusWarmup, ConnectsEarlyOnlyForADesktopPlatform) {
    // In a list such as offscreen;xcb the first entry decides. A -platform at the very end has no
    // value, so the variable counts again, and a bare offscreen is just another argument.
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
        // The pointers refer to the strings in c.args, which outlive the call; the cast only fits
        // them to main's argument type.
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        // Closes the list as main's argv is closed, and is not part of the count.
        argv.push_back(nullptr);
        std::string described;
        for (const std::string& a : c.args) described += a + " ";
        described += c.variable ? c.variable : "(unset)";
        EXPECT_EQ(ShowsOnDesktop(static_cast<int>(c.args.size()), argv.data(), c.variable),
                  c.desktop)
            << described;
    }
}

// libdbus finds a bus by its address or by the runtime folder's socket; only without both does
// it ask the display. A plain file of that name is no bus.
TEST(SessionBusWarmup, ConnectsEarlyOnlyWhenTheBusIsLookedUpThroughTheDisplay) {
    QTemporaryDir withSocket, withFile, empty;
    ASSERT_TRUE(withSocket.isValid() && withFile.isValid() && empty.isValid());
    const std::string socketPath = withSocket.filePath("bus").toStdString();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, which leaves room for the zero byte that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket file. Nothing listens on it, so the expected answer cannot depend
    // on a connection.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QFile file(withFile.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // These strings own the text that the cases point to, so they must live as long as the table.
    const std::string socketFolder = withSocket.path().toStdString();
    const std::string fileFolder = withFile.path().toStdString();
    const std::string emptyFolder = empty.path().toStdString();
    struct BusCase {
        const char* address;
        const char* runtime;
        bool throughDisplay;
    };
    // A given address settles the matter even with an empty runtime folder, while an empty address
    // counts as none.
    const BusCase cases[] = {
        {"unix:path=/run/user/1000/bus", nullptr, false},
        {"unix:path=/run/user/1000/bus", emptyFolder.c_str(), false},
        {nullptr, socketFolder.c_str(), false},
        {"", socketFolder.c_str(), false},
        {nullptr, fileFolder.c_str(), true},
        {nullptr, emptyFolder.c_str(), true},
        {"", "", true},
        {nullptr, nullptr, true},
    };
    for (const BusCase& c : cases)
        EXPECT_EQ(SessionBusLookedUpThroughDisplay(c.address, c.runtime), c.throughDisplay)
            << (c.address ? c.address : "(unset)") << " / " << (c.runtime ? c.runtime : "(unset)");
    close(fd);
}

}  // namespace
}  // namespace brisolo
