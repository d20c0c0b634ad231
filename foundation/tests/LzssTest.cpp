/*
 * Checks the LZSS codec in both directions: decoding against hand-made streams and a plain
 * ring-buffer decoder, encoding by round trips and size limits. A stream is made of groups, each a
 * flag byte followed by up to eight items, which are literal bytes or two-byte references into a
 * ring of recent output. StreamWriter builds such streams item by item and counts the output they
 * stand for. The comparison helpers then cut the stream and the destination at many places and
 * require both decoders to agree on count and bytes.
 */
#include "foundation/Lzss.h"

#include "testing/LzssRingDecoder.h"

#include <functional>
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
    // Decode returns the number of bytes written; the buffer is trimmed to it so that unused room
    // does not count as output.
    out.resize(Lzss::Decode(out, stream));
    return std::string(out.begin(), out.end());
}

Bytes Encoded(const Bytes& source)
{
    auto codec = std::make_unique<Lzss>();
    // Encode refuses a destination below this worst-case size, however well the data would pack.
    Bytes out(Lzss::MaxEncodedSize(source.size()));
    out.resize(codec->Encode(out, source));
    return out;
}

// Distinct bytes, so that a byte copied from the wrong place shows.
Bytes Varied(std::size_t n, int seed = 0)
{
    Bytes bytes(n);
    // 37 is odd, so the values repeat only after 256 bytes; a wrong distance below that always
    // gives a different byte.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + static_cast<int>(i) * 37);
    return bytes;
}

// Writes a stream item by item, eight items behind each flag byte.
class StreamWriter {
public:
    StreamWriter& Literals(const Bytes& bytes)
    {
        for (std::uint8_t b : bytes) {
            // The item is announced first because AddItem may have to append a new flag byte,
            // which must stand before the item's own bytes.
            AddItem(true);
            stream_.push_back(b);
            ++output_;
        }
        return *this;
    }

    StreamWriter& Reference(int position, int length)
    {
        AddItem(false);
        stream_.push_back(static_cast<std::uint8_t>(position & 0xFF));
        // The second byte holds the position's upper four bits and the length less 3. Position
        // 4078 (0xFEE) with length 8 becomes 0xEE, 0xF5. Lengths outside 3 to 18 do not fit the
        // low four bits.
        stream_.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (length - Lzss::kThreshold - 1)));
        output_ += static_cast<std::size_t>(length);
        return *this;
    }

    // The bytes `distance` back from the next output byte; past the start,
    // the initial ring.
    StreamWriter& Copy(int distance, int length)
    {
        // Output byte n lands at kStartPosition + n in the ring, so after "abc" a distance of 3
        // gives 4078 again. The mask also wraps negative sums: at the start, a distance of 4096
        // gives -18, which becomes 4078.
        return Reference((Lzss::kStartPosition + static_cast<int>(output_) - distance) & (Lzss::kRingSize - 1),
                         length);
    }

    const Bytes& Stream() const { return stream_; }
    std::size_t Output() const { return output_; }

private:
    // Opens a new flag byte once eight items are in, then marks the item, lowest bit first. A
    // reference leaves its bit at 0.
    void AddItem(bool literal)
    {
        if (items_ == 8) {
            flagAt_ = stream_.size();
            stream_.push_back(0);
            items_ = 0;
        }
        if (literal)
            stream_[flagAt_] |= static_cast<std::uint8_t>(1 << items_);
        ++items_;
    }

    Bytes stream_;
    std::size_t output_ = 0;
    // An index and not a pointer, since stream_ may move as it grows.
    std::size_t flagAt_ = 0;
    // Starts as if a group were full, so that the first item opens a flag byte.
    int items_ = 8;
};

// Both decoders into buffers with a guard band: the same count, the same
// bytes, and nothing written past the count.
bool DecodesLikeTheRing(std::span<const std::uint8_t> stream, std::size_t capacity)
{
    const std::size_t guard = 64;
    Bytes fast(capacity + guard, 0xA5), plain(capacity + guard, 0xA5);
    std::size_t a = Lzss::Decode({fast.data(), capacity}, stream);
    std::size_t b = RingDecode({plain.data(), capacity}, stream);
    // The whole buffers are compared, guard included, so bytes after the returned count must match
    // too.
    return a == b && fast == plain;
}

// Cuts the stream after every byte from `fromByte` on, and the destination
// at every size from `fromSize` to one past the whole output.
void ExpectDecodesLikeTheRingWhereverCut(const StreamWriter& writer, std::size_t fromByte, std::size_t fromSize)
{
    const Bytes& stream = writer.Stream();
    // 40 bytes more than the full output, so in the first loop only the end of the stream can stop
    // the decoders.
    const std::size_t room = writer.Output() + 40;
    for (std::size_t n = fromByte; n <= stream.size(); ++n)
        if (!DecodesLikeTheRing({stream.data(), n}, room)) {
            ADD_FAILURE() << "stream cut to " << n << " of " << stream.size() << " bytes";
            break;
        }
    // The last size is one more than the output, to cover a destination that is not filled.
    for (std::size_t capacity = fromSize; capacity <= writer.Output() + 1; ++capacity)
        if (!DecodesLikeTheRing(stream, capacity)) {
            ADD_FAILURE() << "destination of " << capacity << " for " << writer.Output() << " bytes";
            break;
        }
}

} // namespace

// In the overlapping case 0xF5 asks for 8 bytes from where "xy" begins, so the copy reads bytes it
// has just written and gives ten in all. A reference at the very start reads the ring's initial
// contents, here five blanks.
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
    // 0xFF asks for 18 bytes with room for only two, so the copy must stop in the middle of the
    // reference.
    EXPECT_EQ(Decoded({0x07, 'a', 'b', 'c', 0xEE, 0xFF}, 5), "abcab");
    EXPECT_EQ(Decoded(Of("\xFF" "abcdefgh"), 0), "");
}

// Each case's items come at the start of the block, after a few hundred
// literals, and after more output than the ring holds; then either the
// stream ends or more literals follow.
TEST(LzssDecode, AgreesWithTheRingDecoderWhereverTheStreamOrDestinationEnds)
{
    struct Case {
        const char* what;
        std::function<void(StreamWriter&)> write;
    } cases[] = {
        {"one byte back", [](StreamWriter& w) { w.Literals(Varied(1)).Copy(1, 18).Copy(1, 5); }},
        {"two bytes back", [](StreamWriter& w) { w.Literals(Varied(2)).Copy(2, 18); }},
        {"three bytes back, twice", [](StreamWriter& w) { w.Literals(Varied(3)).Copy(3, 18).Copy(3, 18); }},
        {"seven bytes back", [](StreamWriter& w) { w.Literals(Varied(7)).Copy(7, 18).Copy(7, 9); }},
        {"eight bytes back", [](StreamWriter& w) { w.Literals(Varied(8)).Copy(8, 18).Copy(8, 9); }},
        {"nine bytes back", [](StreamWriter& w) { w.Literals(Varied(9)).Copy(9, 18); }},
        {"fifteen bytes back", [](StreamWriter& w) { w.Literals(Varied(15)).Copy(15, 18).Copy(15, 16); }},
        {"sixteen bytes back", [](StreamWriter& w) { w.Literals(Varied(16)).Copy(16, 18).Copy(16, 17); }},
        {"seventeen bytes back", [](StreamWriter& w) { w.Literals(Varied(17)).Copy(17, 18); }},
        {"every length far back",
         [](StreamWriter& w) {
             w.Literals(Varied(40));
             // All lengths are shorter than the distance of 40, so no copy overlaps its own
             // output.
             for (int length = 3; length <= Lzss::kMaxMatch; ++length)
                 w.Copy(40, length);
         }},
        {"literal runs of every length between references",
         [](StreamWriter& w) {
             // Run 0 adds no item, so the first reference opens the case. Without a lead it
             // reaches back past the start of the output.
             for (int run = 0; run <= 9; ++run)
                 w.Literals(Varied(static_cast<std::size_t>(run), run)).Copy(21, 4);
         }},
        {"eight references in a group",
         [](StreamWriter& w) {
             // Without a lead the eight literals fill the first group, and the eight references
             // then share a single flag byte of 0.
             w.Literals(Varied(8)).Copy(5, 3).Copy(30, 18).Copy(2, 7).Copy(99, 4);
             w.Copy(1, 18).Copy(64, 16).Copy(17, 17).Copy(3, 3);
         }},
        {"eight of the longest references, after 17 to 24 literals",
         [](StreamWriter& w) {
             // Eight references of 18 bytes make 144 bytes of output from 16 bytes of stream, so
             // output runs far ahead of input.
             for (std::size_t literals = 17; literals <= 24; ++literals) {
                 w.Literals(Varied(literals)).Copy(17, 18).Copy(1, 18).Copy(9, 18).Copy(16, 18);
                 w.Copy(3, 18).Copy(40, 18).Copy(8, 18).Copy(17, 18);
             }
         }},
        {"the farthest distance", [](StreamWriter& w) { w.Copy(Lzss::kRingSize, 18).Copy(Lzss::kRingSize - 1, 18); }},
        {"into the zeros and over the ring's end",
         [](StreamWriter& w) { w.Reference(4090, 18).Reference(Lzss::kStartPosition - 2, 5); }},
        {"from before the output into it", [](StreamWriter& w) { w.Literals(Varied(5)).Copy(8, 18).Copy(30, 18); }},
    };
    enum class Lead { None, Literals, PastTheRing };
    auto writeLead = [](StreamWriter& w, Lead lead) {
        // 300 literals leave the last group half full, so the case's items begin at the fifth flag
        // bit instead of the first.
        if (lead != Lead::None)
            w.Literals(Varied(300, 11));
        // A distance of 297 stays within the 300 literals already written. The copies go on until
        // early output has been overwritten in the ring.
        if (lead == Lead::PastTheRing)
            while (w.Output() < Lzss::kRingSize + 100)
                w.Copy(297, 18);
    };
    for (const Case& c : cases)
        for (Lead lead : {Lead::None, Lead::Literals, Lead::PastTheRing})
            for (bool tail : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << ", lead " << static_cast<int>(lead) << ", tail " << tail);
                StreamWriter w;
                writeLead(w, lead);
                // Cuts start where the lead ends; cutting inside it would repeat the same checks
                // for every case.
                const std::size_t leadBytes = w.Stream().size(), leadOutput = w.Output();
                c.write(w);
                if (tail)
                    w.Literals(Varied(80, 5));
                ExpectDecodesLikeTheRingWhereverCut(w, leadBytes, leadOutput);
            }
}

TEST(LzssDecode, DamagedStreamsDecodeLikeTheRingDecoder)
{
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        Bytes stream(random() % 700);
        for (auto& b : stream)
            b = static_cast<std::uint8_t>(random());
        // Odd rounds have room for any result: 699 bytes of stream decode to about 5900 at most.
        // Even rounds often end at the destination instead.
        std::size_t capacity = round % 2 ? 16384 : random() % 1200;
        EXPECT_TRUE(DecodesLikeTheRing(stream, capacity)) << "round " << round;
    }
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
    // Run lengths cycle from 1 to 40, so some are too short for a reference and others need more
    // than one.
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
        // The 16 spare bytes let a decode that runs too long show as a wrong size instead of being
        // cut to fit.
        Bytes back(c.source.size() + 16);
        back.resize(Lzss::Decode(back, stream));
        EXPECT_EQ(back, c.source) << c.what;
    }
    // 20000 blanks take at least 1112 references, about 2363 bytes with flags. The limit of 2500
    // therefore demands the longest match nearly everywhere.
    EXPECT_LT(Encoded(Bytes(20000, ' ')).size(), 20000u / 8);
    EXPECT_LT(Encoded(text).size(), text.size() / 4);
}

TEST(LzssEncode, RefusesATooSmallDestination)
{
    auto codec = std::make_unique<Lzss>();
    Bytes source(100, 'a');
    // 100 equal bytes would pack into about 14, yet one byte below the worst case is refused: the
    // check goes by MaxEncodedSize, not by the actual result.
    Bytes out(Lzss::MaxEncodedSize(100) - 1);
    EXPECT_EQ(codec->Encode(out, source), 0u);
}
