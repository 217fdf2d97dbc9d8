/*
 * Carries out MCI-style text commands on a music stream. Send splits off the verb and hands the
 * rest to Open, Play or StopOrClose, which look up the lower-cased alias in tracks_. A handle
 * enters that map on a successful open and is freed on close or at destruction. The answer is 0 or
 * one of the mcierr codes.
 */
#include "show/mci_device.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

namespace brisolo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// ("play", "MyAlias from 0") from "play MyAlias from 0".
std::pair<std::string, std::string> SplitFirst(const std::string& s) {
    const std::string t = Trim(s);
    size_t blank = 0;
    while (blank < t.size() && !IsBlank(t[blank])) ++blank;
    return {t.substr(0, blank), Trim(t.substr(blank))};
}

// ("open /a b", "c.mp3") from "open /a b c.mp3": the last word and what stands before it.
std::pair<std::string, std::string> SplitLast(const std::string& s) {
    const std::string t = Trim(s);
    size_t start = t.size();
    while (start > 0 && !IsBlank(t[start - 1])) --start;
    // A single word leaves the first part empty, and empty text gives two empty parts, which match
    // no keyword and so end the loop in Open.
    return {Trim(t.substr(0, start)), t.substr(start)};
}

}  // namespace

// Frees the tracks still open, so the stream must outlive this device.
MciCommandDevice::~MciCommandDevice() {
    for (const auto& [alias, track] : tracks_) stream_.Free(track);
}

int MciCommandDevice::Send(const std::string& command) {
    const auto [verb, rest] = SplitFirst(command);
    const std::string v = Lower(verb);
    if (v.empty()) return mcierr::kMissingCommand;
    if (v == "open") return Open(rest);
    if (v == "play") return Play(rest);
    if (v == "stop") return StopOrClose(rest, false);
    if (v == "close") return StopOrClose(rest, true);
    return mcierr::kUnrecognizedCommand;
}

int MciCommandDevice::Open(const std::string& rest) {
    // The clauses are taken off the right end; whatever remains is the path, blanks and all.
    std::string element = rest;
    std::optional<std::string> alias;
    std::optional<std::string> type;
    // From "/a b.mp3 type MPEGVideo alias X" the first round takes the alias and the second the
    // type, leaving "/a b.mp3". The clauses may come in either order, but a repeated keyword stays
    // part of the path.
    for (int clause = 0; clause < 2; ++clause) {
        const auto [beforeValue, value] = SplitLast(element);
        const auto [beforeKeyword, keyword] = SplitLast(beforeValue);
        const std::string k = Lower(keyword);
        if (k == "alias" && !alias) {
            alias = value;
        } else if (k == "type" && !type) {
            type = value;
        } else {
            break;
        }
        element = beforeKeyword;
    }
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (element.size() >= 2 && element.front() == '"' && element.back() == '"') {
        element = element.substr(1, element.size() - 2);
    }
    if (!alias || element.empty()) return mcierr::kBadParameter;
    if (type && Lower(*type) != "mpegvideo") return mcierr::kUnsupportedType;
    const std::string name = Lower(*alias);
    // Checked before loading, so a duplicate alias neither loads a track that would have to be
    // freed again nor overwrites the handle in use.
    if (tracks_.count(name)) return mcierr::kAliasInUse;
    const int track = stream_.Load(element);
    if (track == 0) return mcierr::kCannotOpen;
    tracks_[name] = track;
    return 0;
}

int MciCommandDevice::Play(const std::string& rest) {
    const auto [alias, args] = SplitFirst(rest);
    const auto it = tracks_.find(Lower(alias));
    if (it == tracks_.end()) return mcierr::kUnknownAlias;
    if (!args.empty()) {
        // Only a start from the beginning is offered: the program never seeks.
        const auto [keyword, position] = SplitFirst(args);
        // "from 0" and "from 000" pass. "from 10" fails, and so does "from 0 5", because the
        // position then holds a blank and a 5.
        if (Lower(keyword) != "from" || position.empty() ||
            position.find_first_not_of('0') != std::string::npos) {
            return mcierr::kBadParameter;
        }
    }
    return stream_.PlayFromStart(it->second) ? 0 : mcierr::kCannotPlay;
}

int MciCommandDevice::StopOrClose(const std::string& rest, bool close) {
    const auto [alias, args] = SplitFirst(rest);
    const auto it = tracks_.find(Lower(alias));
    if (it == tracks_.end()) return mcierr::kUnknownAlias;
    if (!args.empty()) return mcierr::kBadParameter;
    if (close) {
        // The handle is read before erase makes the iterator invalid. A plain stop keeps the
        // entry, so the alias can be played again without a new open.
        stream_.Free(it->second);
        tracks_.erase(it);
    } else {
        stream_.Stop(it->second);
    }
    return 0;
}

std::string MciCommandDevice::ShortPath(const std::string& path) {
    std::error_code ec;
    // With an error code passed in, a failing lookup yields false instead of throwing, so it gives
    // "" just like a missing file.
    if (path.empty() || !std::filesystem::exists(path, ec)) return "";
    return path;
}

bool MciCommandDevice::IsOpen(const std::string& alias) const {
    return tracks_.count(Lower(alias)) != 0;
}

}  // namespace brisolo
