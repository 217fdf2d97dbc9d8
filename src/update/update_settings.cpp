/*
 * Reads the update server and the key text from the settings store. The server setting is cut down
 * to its authority for the URLs, and the probe's host is then taken from that by dropping port and
 * brackets. The key text is only trimmed here, not decoded.
 */
#include "update/update_settings.h"

#include "base/settings_keys.h"

namespace brisolo {

namespace {
std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}
}  // namespace

UpdateServer ParseUpdateServer(const std::string& setting) {
    std::string authority = Trimmed(setting);
    // Has to come before the cut at the first slash, which would otherwise leave just "http:".
    if (authority.rfind("http://", 0) == 0) authority.erase(0, 7);
    // Anything after the authority (a path someone typed) would break the fixed URLs.
    if (auto slash = authority.find('/'); slash != std::string::npos) authority.resize(slash);

    std::string host = authority;
    if (!host.empty() && host.front() == '[') {
        // A bracketed IPv6 literal: the port follows the closing bracket.
        auto close = host.find(']');
        // "[::1]:8080" gives the host "::1", while the authority keeps brackets and port. Without
        // a closing bracket, all that follows the opening one is the host.
        host = close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        host.resize(colon);
    }
    return {host, authority};
}

UpdateServer ReadUpdateServer(SettingsStore& store) {
    std::string value = store.Read(keys::kEinstellung, keys::kUpdateHost, kDefaultUpdateHost);
    // A stored value of nothing but blanks counts as not set.
    if (Trimmed(value).empty()) value = kDefaultUpdateHost;
    return ParseUpdateServer(value);
}

std::string ReadUpdateKeyText(SettingsStore& store) {
    return Trimmed(store.Read(keys::kEinstellung, keys::kUpdateKey, ""));
}

}  // namespace brisolo
