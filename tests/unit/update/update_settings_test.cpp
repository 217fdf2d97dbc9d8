/*
 * Pins down how the update settings are read. The server address is split into a host to probe and
 * an authority for URLs, with a default when nothing useful is stored. Keys and signatures are
 * decoded from text into bytes of an exact length, and anything else has to give an empty result.
 */
#include "update/update_settings.h"

#include <gtest/gtest.h>

#include "base/settings_keys.h"
#include "support/base_fakes.h"
#include "update/key_text.h"

namespace brisolo {
namespace {

TEST(UpdateServerSetting, SplitsHostAndPort) {
    struct Case {
        const char* setting;
        const char* probe;
        const char* authority;
    };
    // The port stays in authority but not in probeHost, and a scheme, a path and outer blanks are
    // dropped from both. The IPv6 case loses its brackets only in probeHost, since a URL needs
    // them to tell the address from the port.
    const Case cases[] = {
        {"www.brisolo.de", "www.brisolo.de", "www.brisolo.de"},
        {"127.0.0.1:8080", "127.0.0.1", "127.0.0.1:8080"},
        {"http://localhost:81", "localhost", "localhost:81"},
        {"  localhost  ", "localhost", "localhost"},
        {"localhost:81/brisolo/", "localhost", "localhost:81"},
        {"[::1]:8080", "::1", "[::1]:8080"},
    };
    for (const Case& c : cases) {
        const UpdateServer s = ParseUpdateServer(c.setting);
        EXPECT_EQ(s.probeHost, c.probe) << c.setting;
        EXPECT_EQ(s.authority, c.authority) << c.setting;
    }
}

TEST(UpdateServerSetting, DefaultsWhenUnsetOrBlank) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadUpdateServer(store).authority, kDefaultUpdateHost);
    EXPECT_EQ(ReadUpdateKeyText(store), "");
    store.Write(keys::kEinstellung, keys::kUpdateHost, " ");
    EXPECT_EQ(ReadUpdateServer(store).authority, kDefaultUpdateHost);
    store.Write(keys::kEinstellung, keys::kUpdateHost, "example.org:9");
    EXPECT_EQ(ReadUpdateServer(store).authority, "example.org:9");
}

TEST(KeyText, DecodesHexAndBase64OfTheRightLength) {
    std::vector<uint8_t> bytes;
    // Gives 3, 11, 19 up to 251, so each byte differs and a swapped or lost one shows.
    for (int i = 0; i < 32; ++i) bytes.push_back(static_cast<uint8_t>(i * 8 + 3));
    const std::string hex = "030b131b232b333b434b535b636b737b838b939ba3abb3bbc3cbd3dbe3ebf3fb";
    std::string upper = hex;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    const std::string b64 = "AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8/s=";
    for (const std::string& text : {hex, upper, b64, " " + b64 + "\n", hex + "\r\n"}) {
        auto decoded = DecodeKeyText(text, 32);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, bytes) << text;
    }
}

TEST(KeyText, RefusesAnythingElse) {
    const std::string hex = "030b131b232b333b434b535b636b737b838b939ba3abb3bbc3cbd3dbe3ebf3fb";
    // The first cases are no bytes, 31 and 33. In the stray-bits case the last group 8/t= carries
    // 18 bits for 2 bytes, and t (45) sets one of the two bits left over, where s (44) leaves them
    // zero.
    for (const std::string& text :
         {std::string(), hex.substr(2), hex + "00", "zz" + hex.substr(2),
          std::string("AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8/s"),       // padding missing
          std::string("AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8/t="),      // stray low bits
          std::string("AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8*s="),      // not base64
          std::string("AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8/sAAA=="),  // 34 bytes
          std::string("0b13 1b23")}) {
        EXPECT_FALSE(DecodeKeyText(text, 32)) << text;
    }
}

TEST(KeyText, SignatureFileIsRawBytesOrText) {
    std::string raw(64, '\0');
    // Runs from 255 down to 192, so no byte is an ASCII character and the raw form can't be read
    // as hex or base64 text.
    for (int i = 0; i < 64; ++i) raw[i] = static_cast<char>(255 - i);
    const auto fromRaw = DecodeSignatureFile(raw);
    ASSERT_TRUE(fromRaw);
    EXPECT_EQ(fromRaw->size(), 64u);
    EXPECT_EQ((*fromRaw)[0], 255);
    std::string hex;
    for (unsigned char ch : raw) {
        static const char* digits = "0123456789abcdef";
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    EXPECT_EQ(DecodeSignatureFile(hex + "\n"), fromRaw);
    EXPECT_FALSE(DecodeSignatureFile(raw.substr(0, 63)));
    EXPECT_FALSE(DecodeSignatureFile(raw + "x"));
}

}  // namespace
}  // namespace brisolo
