// Any bytes as a deck archive: the survey, the check and the checked extraction into a
// fresh folder must neither crash nor write outside that folder.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/zip_archive.h"

namespace fs = std::filesystem;

namespace {

const std::string& WorkFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/brisolo-fuzz-archive-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& work = WorkFolder();
    const std::string archive = work + "/input.dia";
    if (FILE* f = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // A small pretend disk keeps a bomb from filling the real one.
    brisolo::LibarchiveZip zip([](const std::string&) { return uint64_t{4} << 20; });
    std::vector<brisolo::DeckEntry> entries;
    const auto checked = zip.Inspect(archive, entries);

    const std::string target = work + "/out/Diatemp";
    fs::create_directories(target);
    const auto extracted = zip.ExtractChecked(archive, target, {});
    // The check cannot see the disk; on anything else the two readings must agree.
    if (extracted.verdict != brisolo::ZipVerdict::NoSpace &&
        (checked.verdict == brisolo::ZipVerdict::Ok) !=
            (extracted.verdict == brisolo::ZipVerdict::Ok))
        std::abort();
    // Nothing may land beside the target.
    for (const auto& e : fs::directory_iterator(work + "/out"))
        if (e.path().filename() != "Diatemp") std::abort();
    for (const auto& e : fs::directory_iterator(work))
        if (e.path().filename() != "out" && e.path().filename() != "input.dia") std::abort();
    fs::remove_all(work + "/out");
    return 0;
}
