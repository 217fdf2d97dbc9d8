/*
 * Holds the authoring tool and the program's own loader to the same verdict on a set of archives.
 * A Python script crafts the set in a temporary folder; each archive then goes through
 * LibarchiveZip in this process and through the tool's check command in a shell, whose printed
 * text is searched for the refusal sentence.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip_archive.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;

// Returns what the command prints on standard output, or an empty string if no pipe could be
// opened. The exit status is dropped, so callers judge by the text alone.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Keeps the shell from splitting or expanding s, which must not contain a single quote itself.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The authoring tool's check and the program's loader give one verdict on every crafted
// archive, whatever the tool's locale.
TEST(ToolAndProgram, AgreeOnEveryCraftedArchiveWhetherItLoads) {
    char tmpl[] = "/tmp/brisolo-agree-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    const std::string set = root + "/set";
    const std::string make =
        "python3 " + Quoted(BRISOLO_CRAFT_SCRIPT) + " " + Quoted(set) + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::vector<std::string> archives;
    for (const auto& e : fs::directory_iterator(set)) archives.push_back(e.path().string());
    // A directory iterator gives no fixed order; sorting makes failures appear in the same order
    // on each run.
    std::sort(archives.begin(), archives.end());
    ASSERT_FALSE(archives.empty());

    int loads = 0, refused = 0;
    LibarchiveZip zip;
    for (const std::string& archive : archives) {
        const std::string name = fs::path(archive).filename().string();
        const std::string staging = root + "/staging";
        // A new folder per archive, so that nothing extracted from one can influence the verdict
        // on the next.
        fs::create_directories(staging);
        const ZipResult program = zip.ExtractChecked(archive, staging, {});
        fs::remove_all(staging);

        const std::string said =
            Output("LC_ALL=C LANG=C QT_QPA_PLATFORM=offscreen " + Quoted(BRISOLO_DIA_TOOL) +
                   " check " + Quoted(archive) + " 2>&1");
        const bool toolRefuses =
            said.find("Brisolo lädt diese Diaserie nicht.") != std::string::npos;
        // Only loading or not is compared: any verdict but Ok counts as a refusal, whatever its
        // reason.
        EXPECT_EQ(toolRefuses, program.verdict != ZipVerdict::Ok)
            << name << ": the program's verdict is " << static_cast<int>(program.verdict)
            << ", the tool said:\n"
            << said;
        // What reaches the terminal holds no escape sequence from a member name.
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << name;
        if (name.ends_with("-gut-leer.dia") || name.ends_with("-gut-leer-kommentar.dia")) {
            EXPECT_NE(said.find(" ist leer: "), std::string::npos) << name << ":\n" << said;
        }
        (program.verdict == ZipVerdict::Ok ? loads : refused)++;
    }
    // The set is only a test if it holds both kinds.
    EXPECT_GT(loads, 20);
    EXPECT_GT(refused, 40);
    fs::remove_all(root);
}

}  // namespace
}  // namespace brisolo
