#include "foundation/Lzss.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::string Decoded(const Bytes& stream, std::size_t capacity = 64)
{
    Bytes out(capacity);
    out.resize(Lzss::Decode(out, stream));
    return std::string(out.begin(), out.end());
}

Bytes Encoded(const Bytes& source)
{
    auto codec = std::make_unique<Lzss>();
    Bytes out(Lzss::MaxEncodedSize(source.size()));
    out.resize(codec->Encode(out, source));
    return out;
}

} // namespace

TEST(LzssDecode, LiteralsReferencesAndThePrefilledRing)
{
    struct Case {
        const char* what;
        Bytes stream;
        std::string expected;
    } cases[] = {
        {"eight literals", Of("\xFF" "abcdefgh"), "abcdefgh"},
        {"reference to 4078 after abc", {0x07, 'a', 'b', 'c', 0xEE, 0xF0}, "abcabc"},
        {"overlapping reference repeats", {0x03, 'x', 'y', 0xEE, 0xF5}, "xyxyxyxyxy"},
        {"reference at the start reads blanks", {0x00, 0x00, 0x02}, "     "},
        {"second flag byte", Of("\xFF" "abcdefgh" "\x01" "i"), "abcdefghi"},
        {"empty stream", {}, ""},
        {"flags without items", {0xFF}, ""},
        {"half a reference is dropped", {0x01, 'a', 0x00}, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(c.stream), c.expected) << c.what;
}

TEST(LzssDecode, NeverWritesPastTheDestination)
{
    EXPECT_EQ(Decoded(Of("\xFF" "abcdefgh"), 3), "abc");
    EXPECT_EQ(Decoded({0x07, 'a', 'b', 'c', 0xEE, 0xFF}, 5), "abcab");
    EXPECT_EQ(Decoded(Of("\xFF" "abcdefgh"), 0), "");
}

TEST(LzssEncode, RoundTrips)
{
    std::mt19937 random(7);
    auto randomBytes = [&](std::size_t n) {
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    };
    Bytes text;
    while (text.size() < 50000)
        for (char c : std::string("#Basic\r\n\tKEY = 1;\r\nTexture = .\\Textures\\Rock\\Stone.tga\r\n"))
            text.push_back(static_cast<std::uint8_t>(c));
    Bytes runs;
    for (int i = 0; i < 300; ++i)
        runs.insert(runs.end(), static_cast<std::size_t>(i % 40 + 1), static_cast<std::uint8_t>(i));
    struct Case {
        const char* what;
        Bytes source;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"all blanks", Bytes(20000, ' ')},
        {"runs", runs},
        {"random", randomBytes(40000)},
        {"text", text},
        {"exactly one block", randomBytes(16384)},
        {"one block and a byte", randomBytes(16385)},
        {"zeros", Bytes(16384, 0)},
    };
    for (const Case& c : cases) {
        Bytes stream = Encoded(c.source);
        EXPECT_LE(stream.size(), Lzss::MaxEncodedSize(c.source.size())) << c.what;
        Bytes back(c.source.size() + 16);
        back.resize(Lzss::Decode(back, stream));
        EXPECT_EQ(back, c.source) << c.what;
    }
    EXPECT_LT(Encoded(Bytes(20000, ' ')).size(), 20000u / 8);
    EXPECT_LT(Encoded(text).size(), text.size() / 4);
}

TEST(LzssEncode, RefusesATooSmallDestination)
{
    auto codec = std::make_unique<Lzss>();
    Bytes source(100, 'a');
    Bytes out(Lzss::MaxEncodedSize(100) - 1);
    EXPECT_EQ(codec->Encode(out, source), 0u);
}
