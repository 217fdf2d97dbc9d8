#pragma once

#include <map>
#include <string>

#include "show/sound.h"

namespace brisolo {

// The platform's music stream: tracks are loaded under handles and at most one of them plays.
class MusicStream {
  public:
    virtual ~MusicStream() = default;
    // Decodes the file into a track; 0 when it cannot be played (or there is no audio device).
    virtual int Load(const std::string& path) = 0;
    // Starts the track from its beginning, replacing any track that plays.
    virtual bool PlayFromStart(int track) = 0;
    // Silences the track if it is the one playing; a track that does not play stays silent.
    virtual void Stop(int track) = 0;
    // Releases the track, silencing it first if it plays.
    virtual void Free(int track) = 0;
};

// No audio device: nothing loads, so every open fails quietly and nothing ever plays.
class NullMusicStream : public MusicStream {
  public:
    int Load(const std::string&) override { return 0; }
    bool PlayFromStart(int) override { return false; }
    void Stop(int) override {}
    void Free(int) override {}
};

// The answers of MciCommandDevice::Send other than 0.
namespace mcierr {
inline constexpr int kMissingCommand = 1;
inline constexpr int kUnrecognizedCommand = 2;
inline constexpr int kUnknownAlias = 3;
inline constexpr int kBadParameter = 4;  // a keyword or value the command does not take
inline constexpr int kAliasInUse = 5;
inline constexpr int kUnsupportedType = 6;
inline constexpr int kCannotOpen = 7;  // missing, undecodable, or no audio device
inline constexpr int kCannotPlay = 8;
}  // namespace mcierr

// An MCI-style text interface over a music stream. It understands
//   open <path> [type MPEGVideo] alias <name>    play <name> [from 0]
//   stop <name>                                  close <name>
// Keywords and names ignore letter case. The open command is read from its right end, so a
// path may hold blanks (or even the words "type" and "alias") and still names one file;
// a path in double quotes is taken without the quotes.
class MciCommandDevice : public MciDevice {
  public:
    explicit MciCommandDevice(MusicStream& stream) : stream_(stream) {}
    ~MciCommandDevice() override;

    int Send(const std::string& command) override;
    // There are no short names here: the path itself, or "" when nothing exists there.
    std::string ShortPath(const std::string& path) override;

    bool IsOpen(const std::string& alias) const;

  private:
    int Open(const std::string& rest);
    int Play(const std::string& rest);
    int StopOrClose(const std::string& rest, bool close);

    MusicStream& stream_;
    std::map<std::string, int> tracks_;  // lower-cased alias -> track handle
};

}  // namespace brisolo
