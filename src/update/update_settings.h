#pragma once

#include <string>

#include "base/settings_store.h"

namespace brisolo {

// Where the vendor's update server is unless the user's store says otherwise.
inline constexpr const char* kDefaultUpdateHost = "www.brisolo.de";

inline constexpr const char* kVersionPath = "/brisolo/brisolo.ver";
inline constexpr const char* kUpdaterPath = "/brisolo/brupd.exe";
inline constexpr const char* kSignatureSuffix = ".sig";

// The update server as configured: one host for the probe and both downloads, the
// downloads optionally on a port of their own ("host:8080").
struct UpdateServer {
    std::string probeHost;  // what the echo goes to: the host without port
    std::string authority;  // host[:port] as it goes into the URLs
};

// "http://" (exactly so) in front of the setting is tolerated; blanks around it too.
UpdateServer ParseUpdateServer(const std::string& setting);

UpdateServer ReadUpdateServer(SettingsStore& store);
// The vendor's Ed25519 public key as stored (hex or base64); empty when none is set.
std::string ReadUpdateKeyText(SettingsStore& store);

}  // namespace brisolo
