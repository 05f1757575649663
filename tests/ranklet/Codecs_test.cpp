/*
 * Checks the hashing and text helpers against known results and general properties. MD5 is
 * compared with published digests and with itself when fed in pieces, Base64 with short texts of
 * each padding length, and the markup escaping with one mixed sentence. The rotate-and-xor hash
 * has no fixed expected values here beyond its seed; it is tested for reacting to changed bytes.
 */
#include "ranklet/Md5.h"
#include "ranklet/RotXorHash.h"
#include "ranklet/TextCodecs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumo {
namespace {

std::string Md5Hex(const std::string& text)
{
    const Md5::Digest digest = Md5::Of(text);
    return HexEncode(digest.data(), digest.size());
}

TEST(Md5, MatchesTheRfc1321TestSuite)
{
    // The lengths matter: 62 characters leave no room in a 64-byte block for the padding and
    // length, and 80 characters fill more than one block.
    const std::pair<const char*, const char*> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Md5Hex(text), digest) << '"' << text << '"';
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate)
{
    const std::string text(1000, 'x');
    Md5 md5;
    // 27 pieces of 37 and a last one of 1 character. As 37 does not divide 64, the pieces keep
    // ending at different places inside a block.
    for (size_t at = 0; at < text.size(); at += 37)
        md5.Update(text.substr(at, 37));
    EXPECT_EQ(md5.Final(), Md5::Of(text));
}

TEST(Base64, EncodesWithPaddingAndNoLineBreaks)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size()), encoded);
    // 300 bytes encode to 400 characters, well past the 76 at which MIME encoders break lines.
    const std::string long_(300, 'a');
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(long_.data()), long_.size()).find('\n'), std::string::npos);
}

TEST(Escaping, ReplacesTheFourMarkupCharacters)
{
    std::string out;
    // The ampersands that the replacements bring in must not be escaped again, or the quotes would
    // become &amp;quot;.
    AppendEscaped(out, "Tom & \"Jerry\" <3 >");
    EXPECT_EQ(out, "Tom &amp; &quot;Jerry&quot; &lt;3 &gt;");
}

TEST(RotXorHash, ChangesWithAnySingleByte)
{
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const uint32_t base = RotXorHash(bytes.data(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (uint8_t flip : {uint8_t{1}, uint8_t{0x80}, uint8_t{0xFF}}) {
            // Flips the lowest bit, the highest bit or the whole byte. The same xor afterwards
            // restores it, so each hash differs from the base input in one byte.
            bytes[i] ^= flip;
            EXPECT_NE(RotXorHash(bytes.data(), bytes.size()), base) << "byte " << i;
            bytes[i] ^= flip;
        }
    }
    // Empty input returns the seed unchanged, and a null pointer is accepted with length 0.
    EXPECT_EQ(RotXorHash(nullptr, 0), kRotXorHashSeed);
    EXPECT_EQ(RotXorHash(std::string_view("abc")), RotXorHash(reinterpret_cast<const uint8_t*>("abc"), 3));
}

}  // namespace
}  // namespace Lumo
