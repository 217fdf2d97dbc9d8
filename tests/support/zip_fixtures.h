/*
 * Builds small ZIP archives through libarchive and reads, writes and lists files on disk so that
 * results can be compared. WriteZip emits its members in the order given, while the byte and tree
 * helpers work on plain paths and share no state with it.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace brisolo::zipfixtures {

// The type picks which fields count: data is used for AE_IFREG only and linkTarget for AE_IFLNK
// only.
struct Member {
    Member(std::string n, std::string d, unsigned t = AE_IFREG, std::string link = {})
        : name(std::move(n)), data(std::move(d)), type(t), linkTarget(std::move(link)) {}
    std::string name;
    std::string data;
    unsigned type;
    std::string linkTarget;
};

// Writes a ZIP archive with libarchive's writer; stored or deflated members.
inline void WriteZip(const std::string& path, const std::vector<Member>& members,
                     bool deflate = true) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, deflate ? "zip:compression=deflate" : "zip:compression=store");
    archive_write_open_filename(a, path.c_str());
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, m.type == AE_IFDIR ? 0755 : 0644);
        if (m.type == AE_IFLNK) archive_entry_set_symlink(e, m.linkTarget.c_str());
        // The size must be set before the header call, which takes the entry as it stands.
        archive_entry_set_size(e, m.type == AE_IFREG ? static_cast<la_int64_t>(m.data.size()) : 0);
        archive_write_header(a, e);
        if (m.type == AE_IFREG && !m.data.empty())
            archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The {} is the end-of-stream iterator; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names of everything below a folder, relative to it, sorted.
inline std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        out.push_back(std::filesystem::relative(e.path(), folder).string());
    // Directory iteration has no fixed order; sorting lets tests compare with a literal list.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace brisolo::zipfixtures
