/*
 * Exercises the chunk file reader and writer from both ends: written files are compared with
 * expected bytes or read back, and files built by MakeChunkFileBytes are opened whole, damaged or
 * cut short. In the file a 25-byte header is followed by the element data, then a directory with
 * the names and one record per chunk, and last the directory's offset. A writer begins a chunk,
 * adds elements and writes the directory, which is when the file appears under its name. A reader
 * finds a chunk first and then reads its elements by index or in turn.
 */
#include "foundation/ChunkFile.h"

#include "foundation/NameTable.h"
#include "foundation/PackArchive.h"
#include "foundation/PackFileSystem.h"
#include "platform/win32/StringCompare.h"
#include "testing/ChunkFileFixture.h"
#include "testing/FileSizeLimit.h"
#include "testing/PackArchiveWriter.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Bytes from hex pairs; blanks are ignored.
std::string Hex(std::string_view hex)
{
    // Each pair is consumed in one step, so a blank may stand between pairs but not inside one: "0
    // 1" would give the two bytes 0 and 1.
    std::string out;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        if (hex[i] == ' ')
            continue;
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        ++i;
    }
    return out;
}

// The magic text has 21 characters and the version is a 4-byte little-endian 1, so the chunk data
// starts at offset 25.
const std::string kHeader = std::string("<Brakmoor Chunk File>") + Hex("01000000");

std::string ReadElementText(ChunkFile& file, int i)
{
    // The buffer has exactly the element's size. A failed read is reported with EXPECT, because
    // ASSERT returns without a value and cannot be used in a function that returns a string.
    std::string out(file.GetElementSize(i), '\0');
    EXPECT_TRUE(file.ReadElement(i, out.data(), out.size()));
    return out;
}

void Add(ChunkFile& file, std::string_view bytes)
{
    file.AddElement(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

class ChunkFileTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so this object lives exactly as long as
    // one test.
    TempDir dir;
};

TEST_F(ChunkFileTest, EmptyFileIsExactly49Bytes)
{
    {
        ChunkFile out("empty.chk", kChunkFileWrite);
        ASSERT_EQ(out.GetMode(), kChunkFileWrite);
        EXPECT_FALSE(std::filesystem::exists("empty.chk")) << "nothing stands before the save";
        EXPECT_TRUE(out.WriteDirectory());
        EXPECT_FALSE(out.WriteDirectory()) << "once only";
        EXPECT_FALSE(out.BeginChunk("late", 1));
    }
    // The 49 bytes are 25 for the header, 12 for tag, name bytes and name count, 8 for chunk-table
    // bytes and chunk count, and 4 for the directory offset, 0x19 = 25.
    EXPECT_EQ(ReadFileBytes("empty.chk"), kHeader + Hex("DC4DD4CD 00000000 00000000  00000000 00000000  19000000"));

    ChunkFile in("empty.chk", kChunkFileRead);
    ASSERT_EQ(in.GetMode(), kChunkFileRead);
    EXPECT_EQ(in.CountChunks("a", -1), 0);
    EXPECT_FALSE(in.FindChunk(nullptr, -1, kIterateAll));
    EXPECT_EQ(in.GetElementCount(), 0);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(ChunkFileTest, OneChunkOfTwoFourByteElementsIsExactly87Bytes)
{
    {
        ChunkFile out("one.chk", kChunkFileWrite);
        EXPECT_TRUE(out.BeginChunk("a", 5));
        Add(out, Hex("01020304"));
        Add(out, Hex("05060708"));
        EXPECT_TRUE(out.EndChunk());
        EXPECT_FALSE(out.EndChunk()) << "no chunk open";
    } // the destructor writes the directory
    // 25 header + 8 data + 12 directory head + 2 name + 8 table head + 28 record + 4 directory
    // offset = 87. The record has name index 0, id 5, the flag word, data offset 25, element count
    // 2 and, in its last word, the common element size 4. The final 0x21 = 33 is where the data
    // ends.
    std::string expected = kHeader + Hex("01020304 05060708") +
                           Hex("DC4DD4CD 02000000 01000000") + std::string("a", 2) +
                           Hex("1C000000 01000000") +
                           Hex("00000000 05000000 00000000 19000000 02000000 00000000 04000000") + Hex("21000000");
    ASSERT_EQ(expected.size(), 87u);
    EXPECT_EQ(ReadFileBytes("one.chk"), expected);
}

TEST_F(ChunkFileTest, FixedAndVariableElementSizes)
{
    {
        ChunkFile out("sizes.chk", kChunkFileWrite);
        out.BeginChunk("fixed", -1);
        for (char c : {'a', 'b', 'c'})
            Add(out, std::string(12, c));
        out.BeginChunk("variable", 7); // ends "fixed"
        // The first and last elements have the same size, so a writer that compared just those two
        // would take the chunk for a fixed-size one.
        Add(out, std::string(12, 'x'));
        Add(out, std::string(8, 'y'));
        Add(out, std::string(12, 'z'));
        out.BeginChunk("empty", 0);
        EXPECT_TRUE(out.WriteDirectory()) << "ends the open chunk";
    }
    std::string bytes = ReadFileBytes("sizes.chk");
    // The last four bytes give the directory offset. The directory head takes 12 bytes and its
    // word at +4 counts the name bytes, so this sum is the start of the chunk table.
    std::uint32_t table = GetU32(bytes, bytes.size() - 4) + 12 + GetU32(bytes, GetU32(bytes, bytes.size() - 4) + 4);
    // A record is 24 bytes followed by sizes: one for a fixed-size chunk, one per element for a
    // variable one, so 24 + 3 * 4 = 36. The empty chunk still carries one size, 0.
    EXPECT_EQ(GetU32(bytes, table), 28u + 36u + 28u);
    std::size_t fixed = table + 8, variable = fixed + 28, empty = variable + 36;
    EXPECT_EQ(bytes[fixed + 11], 0);
    EXPECT_EQ(GetU32(bytes, fixed + 24), 12u);
    EXPECT_EQ(bytes[variable + 11], 1);
    EXPECT_EQ(GetU32(bytes, variable + 4), 7u);
    // Here 36 is the data of the fixed chunk, 3 * 12 bytes behind the header, and not the record
    // size that happens to be the same number.
    EXPECT_EQ(GetU32(bytes, variable + 12), 25u + 36u);
    EXPECT_EQ(GetU32(bytes, variable + 24), 12u);
    EXPECT_EQ(GetU32(bytes, variable + 28), 8u);
    EXPECT_EQ(GetU32(bytes, variable + 32), 12u);
    EXPECT_EQ(bytes[empty + 11], 0);
    EXPECT_EQ(GetU32(bytes, empty + 16), 0u);
    EXPECT_EQ(GetU32(bytes, empty + 24), 0u);

    ChunkFile in("sizes.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("variable", -1, kIterateSameName));
    EXPECT_EQ(in.GetChunkId(), 7);
    EXPECT_EQ(in.GetElementCount(), 3);
    EXPECT_EQ(ReadElementText(in, 2), std::string(12, 'z')) << "starts 20 bytes into the chunk";
    EXPECT_EQ(ReadElementText(in, 1), std::string(8, 'y'));
    ASSERT_TRUE(in.FindChunk("fixed", -1, kIterateSameName));
    EXPECT_EQ(ReadElementText(in, 1), std::string(12, 'b'));
    ASSERT_TRUE(in.FindChunk("empty", 0, kIterateSameName));
    EXPECT_EQ(in.GetElementCount(), 0);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(ChunkFileTest, NamesAreSharedAndLookedUpByByteSum)
{
    {
        ChunkFile out("names.chk", kChunkFileWrite);
        // The writer folds names that differ in case alone: "System" shares the entry of "system",
        // so four chunks leave three names.
        for (const char* name : {"system", "System", "name", "aB"}) {
            out.BeginChunk(name, -1);
            out.EndChunk();
        }
    }
    std::string bytes = ReadFileBytes("names.chk");
    std::uint32_t directory = GetU32(bytes, bytes.size() - 4);
    EXPECT_EQ(GetU32(bytes, directory + 8), 3u);
    EXPECT_EQ(bytes.substr(directory + 12, GetU32(bytes, directory + 4)), std::string("system\0name\0aB\0", 15));

    ChunkFile in("names.chk", kChunkFileRead);
    // A lookup needs an equal byte sum as well as a match that ignores case. "Ab" finds "aB"
    // because 65 + 98 = 97 + 66 = 163, while "ab" sums to 195 and "System" sums to 32 less than
    // the stored "system".
    struct Case {
        const char* name;
        int count;
    } cases[] = {{"system", 2}, {"SYSTEM", 0}, {"System", 0}, {"name", 1}, {"Ab", 1}, {"ab", 0}, {"names", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(in.CountChunks(c.name, -1), c.count) << c.name;
    ASSERT_TRUE(in.FindChunk("system", -1, kIterateSameName));
    ASSERT_TRUE(in.FindNextChunk());
    EXPECT_STREQ(in.GetChunkName(), "system") << "the first form is kept";
    EXPECT_EQ(HashChunkName("aB"), HashChunkName("Ab"));
    int length = 0;
    // The literal is split because A is a hex digit and would otherwise join the escape before it.
    // The byte 0xFF counts as -1, so characters are summed as signed values, and the length leaves
    // out the NUL.
    EXPECT_EQ(HashChunkName("\xFF" "A", &length), -1 + 65);
    EXPECT_EQ(length, 2);
}

TEST_F(ChunkFileTest, IterationModes)
{
    WriteFileBytes("psf.chk", MakeChunkFileBytes({
                                  {"EmitterProperties", 0, {"e0"}},
                                  {"Other", 1, {"o"}},
                                  {"EmitterProperties", 1, {"e1"}},
                                  {"EmitterProperties", 2, {"e2"}},
                                  {"EmitterProperties", 1, {"e1b"}},
                              }));
    ChunkFile in("psf.chk", kChunkFileRead);
    ASSERT_EQ(in.GetMode(), kChunkFileRead);
    EXPECT_EQ(in.CountChunks("EmitterProperties", -1), 4);
    EXPECT_EQ(in.CountChunks("emitterproperties", -1), 0);
    EXPECT_EQ(in.CountChunks("EmitterProperties", 1), 2);
    EXPECT_EQ(in.GetTotalDataSize("EmitterProperties", -1), 9u);

    // Walks from the first match and notes element 0 of each chunk reached, so the returned texts
    // show which chunks were visited and in what order.
    auto visit = [&](const char* name, std::int32_t id, int mode) {
        std::vector<std::string> seen;
        for (bool found = in.FindChunk(name, id, mode); found; found = in.FindNextChunk())
            seen.push_back(ReadElementText(in, 0));
        return seen;
    };
    using Seen = std::vector<std::string>;
    // The id picks the starting chunk and the mode decides what follows: the walk begins at e1,
    // leaves out e0 before it and goes on by name alone, so e2 is included.
    EXPECT_EQ(visit("EmitterProperties", 1, kIterateSameName), (Seen{"e1", "e2", "e1b"}));
    EXPECT_EQ(visit("EmitterProperties", 1, kIterateSameNameAndId), (Seen{"e1", "e1b"}));
    // An id of -1 matches any id, both when finding the first chunk and when going on.
    EXPECT_EQ(visit("EmitterProperties", -1, kIterateSameNameAndId), (Seen{"e0", "e1", "e2", "e1b"}));
    // No chunk has id 5; with a null name the id plays no part and the walk starts at the first
    // chunk.
    EXPECT_EQ(visit(nullptr, 5, kIterateAll), (Seen{"e0", "o", "e1", "e2", "e1b"}));
    EXPECT_EQ(in.GetChunkName(), nullptr) << "past the last chunk in mode 3";
    EXPECT_EQ(visit("Other", -1, kIterateNone), (Seen{"o"}));

    ASSERT_TRUE(in.FindChunk("EmitterProperties", 2, kIterateSameNameAndId));
    EXPECT_FALSE(in.FindNextChunk());
    EXPECT_EQ(in.GetChunkId(), 2) << "a failed search keeps the current chunk";
    // In read mode EndChunk drops the current chunk, so the element count falls to 0 and the walk
    // cannot go on.
    EXPECT_TRUE(in.EndChunk());
    EXPECT_EQ(in.GetElementCount(), 0);
    EXPECT_FALSE(in.FindNextChunk());

    int index = -7;
    // The last argument is the index to search from: starting at 3, the next match with id 1 is
    // chunk 4. A miss returns null and leaves index alone, and a null name gives chunk 0 whatever
    // the id and the start.
    EXPECT_EQ(in.FindChunkFrom(&index, "EmitterProperties", 1, 3)->id, 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(in.FindChunkFrom(&index, "Other", -1, 2), nullptr);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(in.FindChunkFrom(&index, nullptr, 9, 3)->id, 0);
    EXPECT_EQ(index, 0);
}

TEST_F(ChunkFileTest, SizesOfFixedVariableAndEmptyChunksStayApart)
{
    // Chunks of one name mix the layouts: "a" has a fixed-size, an empty and a variable chunk,
    // which total 6 + 0 + 6 = 12. Sizes taken from a neighbouring record would show as a wrong
    // list.
    WriteFileBytes("mixed.chk", MakeChunkFileBytes({
                                    {"a", 1, {"xy", "xy", "xy"}},
                                    {"b", 1, {"1", "22", "333"}},
                                    {"a", 2, {}},
                                    {"a", 3, {"4444", "", "55"}},
                                    {"b", 2, {"666666"}},
                                }));
    ChunkFile in("mixed.chk", kChunkFileRead);
    ASSERT_EQ(in.GetMode(), kChunkFileRead);
    struct Case {
        const char* name;
        std::int32_t id;
        std::vector<std::uint32_t> sizes;
        std::uint64_t total;
    } cases[] = {
        {"a", 1, {2, 2, 2}, 6}, {"b", 1, {1, 2, 3}, 6}, {"a", 2, {}, 0}, {"a", 3, {4, 0, 2}, 6}, {"b", 2, {6}, 6},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(in.FindChunk(c.name, c.id, kIterateSameNameAndId)) << c.name << c.id;
        std::vector<std::uint32_t> sizes;
        for (int i = 0; i < in.GetElementCount(); ++i)
            sizes.push_back(in.GetElementSize(i));
        EXPECT_EQ(sizes, c.sizes) << c.name << c.id;
        EXPECT_EQ(in.GetTotalDataSize(c.name, c.id), c.total) << c.name << c.id;
    }
    EXPECT_EQ(in.GetTotalDataSize("a", -1), 12u);
    EXPECT_EQ(in.GetTotalDataSize("b", -1), 12u);
    ASSERT_TRUE(in.FindChunk("a", 3, kIterateSameNameAndId));
    // The element starts 4 + 0 bytes into the chunk; the empty element before it takes up an index
    // but no data.
    EXPECT_EQ(ReadElementText(in, 2), "55");
}

TEST_F(ChunkFileTest, ElementReadsRespectTheBuffer)
{
    WriteFileBytes("e.chk", MakeChunkFileBytes({{"c", -1, {"abcd", "", "xy"}}}));
    ChunkFile in("e.chk", kChunkFileRead);
    char buffer[6];
    EXPECT_FALSE(in.ReadElement(0, buffer, sizeof buffer)) << "no current chunk";
    EXPECT_EQ(in.ReadElementAlloc(0, nullptr), nullptr);
    ASSERT_TRUE(in.FindChunk("c", -1, kIterateSameName));

    EXPECT_TRUE(in.ReadElement(0, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer, 6), std::string("abcd\0\0", 6)) << "the rest is zeroed";
    EXPECT_TRUE(in.ReadElement(0, buffer, 2));
    // The c is left over from the read before: with a capacity of 2, the third byte must not be
    // touched.
    EXPECT_EQ(std::string(buffer, 3), "abc") << "at most the capacity is copied";
    EXPECT_TRUE(in.ReadElement(1, buffer, 0));
    for (int bad : {-1, 3})
        EXPECT_FALSE(in.ReadElement(bad, buffer, sizeof buffer)) << bad;
    EXPECT_EQ(in.GetElementSize(3), 0u);

    std::uint32_t size = 99;
    auto data = in.ReadElementAlloc(2, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), 2), "xy");
    // Null comes back both for an empty element and for a bad index. The size tells them apart: it
    // becomes 0 for the empty element and keeps its 99 for the bad index.
    EXPECT_EQ(in.ReadElementAlloc(1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(in.ReadElementAlloc(3, &size), nullptr);
    EXPECT_EQ(size, 99u);

    std::vector<std::string> walked;
    // The walk starts at element 0 although elements were already read by index, so indexed reads
    // must not move the position of the next element.
    while (!in.AtEnd()) {
        std::string element(in.GetNextElementSize(), '\0');
        ASSERT_TRUE(in.ReadNextElement(element.data(), element.size()));
        walked.push_back(element);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"abcd", "", "xy"}));
    EXPECT_FALSE(in.ReadNextElement(buffer, sizeof buffer));
    // Finding the chunk again puts the walk back to its start; skipping "abcd" then leaves the
    // empty element next.
    in.FindChunk("c", -1, kIterateSameName);
    in.SkipElement();
    EXPECT_EQ(in.GetNextElementSize(), 0u);
}

TEST_F(ChunkFileTest, ElementsReadInAnyOrderAndSize)
{
    std::vector<std::string> elements;
    for (std::size_t size : {200000, 7, 200000, 300000, 1, 70000})
        elements.push_back(std::string(size, static_cast<char>('a' + elements.size())));
    WriteFileBytes("big.chk", MakeChunkFileBytes({{"small", 1, {"s1", "s2"}}, {"big", 2, elements}}));
    ChunkFile in("big.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("big", -1, kIterateSameName));
    // The order jumps both ways and repeats 5 and 3. Each element is filled with its own letter,
    // so bytes kept from an earlier read and used for the wrong element would show.
    for (int i : {5, 0, 3, 1, 4, 2, 5, 3})
        EXPECT_EQ(ReadElementText(in, i), elements[i]) << i;
    ASSERT_TRUE(in.FindChunk("small", -1, kIterateSameName));
    EXPECT_EQ(ReadElementText(in, 1), "s2");
}

TEST_F(ChunkFileTest, ShortReadFailsAndZeroesTheBuffer)
{
    WriteFileBytes("short.chk", MakeChunkFileBytes({{"c", -1, {std::string(8, 'x')}}}));
    ChunkFile in("short.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("c", -1, kIterateSameName));
    // The data spans offsets 25 to 33, so the cut leaves 5 of the 8 bytes; the directory was read
    // on opening. The buffer must end up zero throughout, including where those 5 bytes would have
    // gone.
    std::filesystem::resize_file("short.chk", 30);
    char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(in.ReadElement(0, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    std::uint32_t size = 99;
    EXPECT_EQ(in.ReadElementAlloc(0, &size), nullptr);
    EXPECT_EQ(size, 99u);
}

// Where a chunk file is read from: the disk, or the single entry of a pack
// archive, whose data then starts at offset 0 of the archive.
struct ChunkFileSource {
    const char* name;
    bool inPack;
    // Passed on to the archive writer for the entry; the disk source does not use it.
    std::uint16_t packFlags;
};
const ChunkFileSource kSources[] = {
    {"disk", false, 0},
    {"stored pack entry", true, 0},
    {"compressed pack entry", true, kPackEntryCompressed},
};

// Writes the bytes as "w.chk"; in the pack case as the entry of a mounted "w.pak".
void PlaceChunkFile(const ChunkFileSource& source, const std::string& bytes)
{
    if (!source.inPack) {
        WriteFileBytes("w.chk", bytes);
        return;
    }
    std::filesystem::remove("w.chk"); // a disk file would be read first
    WriteFileBytes("w.pak", MakePackArchive({{"w.chk", bytes, source.packFlags}}));
    // ASSERT needs a function that returns void, and a failure ends just this helper and not the
    // test. The callers notice it when they check GetMode.
    ASSERT_EQ(MountPack("w.pak", 0), kMountOk);
}

class ChunkFileSourceTest : public ::testing::Test {
protected:
    // Runs before dir is destroyed, and also when an ASSERT leaves a test before it reaches the
    // unmount at the end of its loop.
    void TearDown() override { UnmountAllPacks(); }
    TempDir dir;
};

// Element i of chunk c filled from its own number, so that a byte read from
// the wrong place shows.
std::string PatternElement(int number, std::size_t size)
{
    std::string element(size, '\0');
    // The period 251 is prime, so the pattern does not line up with buffer sizes that are powers
    // of two, and elements with neighbouring numbers start 31 apart. The cast keeps the low 8
    // bits: element 2 starts with 62, and its byte 250 is 312 - 256 = 56.
    for (std::size_t i = 0; i < size; ++i)
        element[i] = static_cast<char>(number * 31 + static_cast<int>(i % 251));
    return element;
}

// `count` chunks named prefix + their number, each with elements of `sizes`,
// all numbered in turn.
std::vector<FixtureChunk> PatternChunks(const char* prefix, int count, std::span<const std::size_t> sizes)
{
    std::vector<FixtureChunk> chunks;
    int number = 0;
    for (int c = 0; c < count; ++c) {
        // The reference holds until the next emplace_back, so it is taken anew for each chunk.
        // number runs on across chunks: with 10 sizes, element 2 of chunk 3 gets number 32.
        FixtureChunk& chunk = chunks.emplace_back(FixtureChunk{prefix + std::to_string(c), c, {}});
        for (std::size_t size : sizes)
            chunk.elements.push_back(PatternElement(number++, size));
    }
    return chunks;
}

TEST_F(ChunkFileSourceTest, ElementsAcrossReadAheadWindowsReadBack)
{
    // Over five read-ahead windows of elements of many sizes, so that elements
    // straddle the end of every window, on both sides of the in-place size.
    const std::size_t sizes[] = {1, 4093, 13, 65535, 65536, 7, 100003, 257, 0, 31};
    const std::size_t chunkBytes = std::accumulate(std::begin(sizes), std::end(sizes), std::size_t{0});
    // The sizes add up to 235,476 bytes per chunk. The division rounds down and the + 1 makes up
    // for it, so the data is longer than five windows.
    const int chunkCount = static_cast<int>(5 * kChunkReadAheadSize / chunkBytes) + 1;
    const std::vector<FixtureChunk> chunks = PatternChunks("c", chunkCount, sizes);
    for (const ChunkFileSource& source : kSources) {
        PlaceChunkFile(source, MakeChunkFileBytes(chunks));
        // Declared inside the loop, so the reader is destroyed before the next pass removes or
        // replaces the file it reads.
        ChunkFile in("w.chk", kChunkFileRead);
        ASSERT_EQ(in.GetMode(), kChunkFileRead) << source.name;
        int c = 0;
        for (bool found = in.FindChunk(nullptr, -1, kIterateAll); found; found = in.FindNextChunk(), ++c) {
            for (const std::string& expected : chunks[c].elements) {
                std::string element(in.GetNextElementSize(), '\0');
                ASSERT_TRUE(in.ReadNextElement(element.data(), element.size())) << source.name;
                // The comparison is passed as a bool because EXPECT_EQ would print both strings on
                // a failure, up to 100,003 bytes each.
                EXPECT_TRUE(element == expected) << source.name << ", chunk " << c << ", " << expected.size() << " bytes";
            }
        }
        EXPECT_EQ(c, chunkCount) << source.name;
        // Chunk 3 exists while chunkCount is at least 4, which takes a window of 141,286 bytes or
        // more. With a smaller window this search fails, before chunks[3] is touched.
        ASSERT_TRUE(in.FindChunk("c3", -1, kIterateSameName));
        for (int i = static_cast<int>(std::size(sizes)) - 1; i >= 0; --i)
            EXPECT_TRUE(ReadElementText(in, i) == chunks[3].elements[i]) << source.name << ", backwards " << i;
        UnmountAllPacks();
    }
}

// Reading ahead for a small element stops at the chunk's next element that
// is read straight into its buffer, so that none of its bytes is read twice:
// it comes from the file when it is read, and a change made in between shows.
TEST_F(ChunkFileSourceTest, ReadingAheadStopsBeforeElementsReadInPlace)
{
    const std::size_t sizes[] = {12, 100000, 64, 200000, 7};
    const std::vector<FixtureChunk> chunks = PatternChunks("c", 1, sizes);
    const std::vector<std::string>& elements = chunks[0].elements;
    const std::string bytes = MakeChunkFileBytes(chunks);
    WriteFileBytes("w.chk", bytes);
    ChunkFile in("w.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("c0", -1, kIterateSameName));
    for (int i : {1, 3}) {
        EXPECT_TRUE(ReadElementText(in, i - 1) == elements[i - 1]);
        const std::string changed(sizes[i], 'z');
        std::fstream file("w.chk", std::ios::in | std::ios::out | std::ios::binary);
        // bytes still holds the original content, so the pattern's position in it is the file
        // offset, 25 + 12 = 37 for element 1. The replacement has the same length, which keeps the
        // directory valid.
        file.seekp(static_cast<std::streamoff>(bytes.find(elements[i])));
        file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
        // Closing flushes the change to the file, so that it is there before the reader asks for
        // the element.
        file.close();
        EXPECT_TRUE(ReadElementText(in, i) == changed) << "element " << i;
    }
    EXPECT_TRUE(ReadElementText(in, 4) == elements[4]);
}

TEST_F(ChunkFileSourceTest, TruncatedLastElementFailsAlone)
{
    std::vector<FixtureChunk> chunks(2);
    chunks[0].name = "big";
    chunks[1].name = "small";
    for (int i = 0; i < 50; ++i)
        chunks[0].elements.push_back(PatternElement(i, 3000));
    for (int i = 0; i < 100; ++i)
        chunks[1].elements.push_back(PatternElement(50 + i, 37));
    // The data ends at 25 + 150,000 + 3,700 = 153,725. The last element starts at 153,688, so the
    // cut below leaves 32 of its 37 bytes and also removes the directory, which the reader must
    // have taken in on opening.
    const std::uint32_t dataEnd = kChunkFileHeaderSize + 50 * 3000 + 100 * 37;
    // Stored entries only: a compressed block cut short loses every element in it.
    for (const ChunkFileSource& source : {kSources[0], kSources[1]}) {
        PlaceChunkFile(source, MakeChunkFileBytes(chunks));
        ChunkFile in("w.chk", kChunkFileRead);
        ASSERT_EQ(in.GetMode(), kChunkFileRead) << source.name;
        // Cuts 5 bytes off the last element, after the directory was read.
        std::filesystem::resize_file(source.inPack ? "w.pak" : "w.chk", dataEnd - 5);

        ASSERT_TRUE(in.FindChunk("big", -1, kIterateSameName));
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(ReadElementText(in, i) == chunks[0].elements[i]) << source.name << ", big " << i;
        ASSERT_TRUE(in.FindChunk("small", -1, kIterateSameName));
        for (int i = 0; i < 99; ++i)
            EXPECT_TRUE(ReadElementText(in, i) == chunks[1].elements[i]) << source.name << ", small " << i;
        std::string last(37, 'x');
        EXPECT_FALSE(in.ReadElement(99, last.data(), last.size())) << source.name;
        EXPECT_EQ(last, std::string(37, '\0')) << source.name;
        // The failed read must not leave a state behind that spoils the intact elements before it.
        EXPECT_TRUE(ReadElementText(in, 98) == chunks[1].elements[98]) << source.name << ", after the failure";
        UnmountAllPacks();
    }
}

std::string ViewElementText(ChunkFile& file, int i)
{
    std::span<const std::uint8_t> bytes;
    EXPECT_TRUE(file.ViewElement(i, bytes)) << "element " << i;
    // The bytes are copied out at once, because the view points into the reader's window and a
    // later read may move that window.
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(ChunkFileSourceTest, ViewedElementsAcrossWindowsMatchTheFile)
{
    // Elements straddle the window's end; one a seventh larger than the
    // window widens it, and small ones after it are still viewed in the
    // wider window.
    const std::size_t window = kChunkReadAheadSize;
    // The first two elements take 5 + (window - 3) = window + 2 bytes, so the second ends 2 bytes
    // beyond a window that starts with the chunk's data.
    const std::size_t sizes[] = {5, window - 3, window + window / 7, 9, 65536, 0, 4093};
    const std::vector<FixtureChunk> chunks = PatternChunks("v", 3, sizes);
    for (const ChunkFileSource& source : kSources) {
        PlaceChunkFile(source, MakeChunkFileBytes(chunks));
        ChunkFile in("w.chk", kChunkFileRead);
        ASSERT_EQ(in.GetMode(), kChunkFileRead) << source.name;
        int c = 0;
        std::span<const std::uint8_t> bytes;
        for (bool found = in.FindChunk(nullptr, -1, kIterateAll); found; found = in.FindNextChunk(), ++c) {
            for (const std::string& expected : chunks[c].elements) {
                ASSERT_TRUE(in.ViewNextElement(bytes)) << source.name;
                EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == expected)
                    << source.name << ", chunk " << c << ", " << expected.size() << " bytes";
            }
            // The span still holds the last element when this call is made. It must be emptied on
            // failure, so that a caller cannot go on with the old view.
            EXPECT_FALSE(in.ViewNextElement(bytes)) << source.name << ", past the last element";
            EXPECT_TRUE(bytes.empty()) << source.name;
        }
        EXPECT_EQ(c, 3) << source.name;
        // Views and copies mixed, backwards: each read may move the window.
        ASSERT_TRUE(in.FindChunk("v1", -1, kIterateSameName));
        for (int i = static_cast<int>(std::size(sizes)) - 1; i >= 0; --i) {
            EXPECT_TRUE(ViewElementText(in, i) == chunks[1].elements[i]) << source.name << ", view " << i;
            EXPECT_TRUE(ReadElementText(in, i) == chunks[1].elements[i]) << source.name << ", read " << i;
        }
        UnmountAllPacks();
    }
}

TEST_F(ChunkFileSourceTest, TruncatedLastElementIsNotViewed)
{
    std::vector<FixtureChunk> chunks(1);
    chunks[0].name = "small";
    for (int i = 0; i < 100; ++i)
        chunks[0].elements.push_back(PatternElement(i, 37));
    // The data ends at 25 + 3,700 = 3,725. With 5 bytes gone the last element has 32 of its 37
    // left, and a view of it must be refused, not shortened.
    const std::uint32_t dataEnd = kChunkFileHeaderSize + 100 * 37;
    for (const ChunkFileSource& source : {kSources[0], kSources[1]}) {
        PlaceChunkFile(source, MakeChunkFileBytes(chunks));
        ChunkFile in("w.chk", kChunkFileRead);
        ASSERT_EQ(in.GetMode(), kChunkFileRead) << source.name;
        // One offset suits both files, because the data of the stored entry begins where the
        // archive begins and so lies at the same place as on disk.
        std::filesystem::resize_file(source.inPack ? "w.pak" : "w.chk", dataEnd - 5);

        ASSERT_TRUE(in.FindChunk("small", -1, kIterateSameName));
        for (int i = 0; i < 99; ++i)
            EXPECT_TRUE(ViewElementText(in, i) == chunks[0].elements[i]) << source.name << ", small " << i;
        std::span<const std::uint8_t> bytes;
        EXPECT_FALSE(in.ViewElement(99, bytes)) << source.name;
        EXPECT_TRUE(bytes.empty()) << source.name;
        EXPECT_FALSE(in.ViewElement(100, bytes)) << source.name << ", past the count";
        EXPECT_TRUE(ViewElementText(in, 98) == chunks[0].elements[98]) << source.name << ", after the failure";
        UnmountAllPacks();
    }
}

TEST_F(ChunkFileTest, VersionIsNotChecked)
{
    std::string bytes = MakeChunkFileBytes({{"c", 3, {"x"}}});
    // Offset 21 is the version, right behind the magic text. It changes from 1 to 7 and the file
    // must still open.
    PutU32(bytes, 21, 7);
    WriteFileBytes("v.chk", bytes);
    ChunkFile in("v.chk", kChunkFileRead);
    EXPECT_EQ(in.GetMode(), kChunkFileRead);
    EXPECT_EQ(in.CountChunks("c", 3), 1);
}

TEST_F(ChunkFileTest, EveryTruncationIsRefused)
{
    std::string bytes = MakeChunkFileBytes({{"a", 1, {"12", "345"}}, {"b", 2, {"6789"}}});
    // Goes through each proper prefix, down to no bytes at all. Even a cut of one byte shifts the
    // end of the file, so its last four bytes are no longer the directory offset that was written.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WriteFileBytes("t.chk", bytes.substr(0, n));
        // The reader is a temporary that is gone at the end of this statement, so the next pass
        // can write t.chk again.
        EXPECT_EQ(ChunkFile("t.chk", kChunkFileRead).GetMode(), kChunkFileClosed) << n << " bytes";
    }
    WriteFileBytes("t.chk", bytes);
    EXPECT_EQ(ChunkFile("t.chk", kChunkFileRead).GetMode(), kChunkFileRead);
}

TEST_F(ChunkFileTest, CorruptDirectoriesAreRefused)
{
    auto opens = [](const std::string& bytes) {
        WriteFileBytes("bad.chk", bytes);
        return ChunkFile("bad.chk", kChunkFileRead).GetMode() == kChunkFileRead;
    };
    // One chunk "ab" with two 4-byte elements at 25: directory at 33, names
    // at 45, chunk table head at 48, the record at 56, its size at 80.
    const std::string good = MakeChunkFileBytes({{"ab", 0, {"1234", "5678"}}});
    // The offsets in the table below hold for this layout alone, so it is confirmed before
    // anything is damaged.
    ASSERT_EQ(GetU32(good, good.size() - 4), 33u);
    ASSERT_TRUE(opens(good));
    // Each case overwrites one 32-bit field and leaves the rest as it was. The data has 8 bytes,
    // from 25 to the directory at 33: from offset 26 it would end at 34, 3 elements of 4 need 12
    // bytes, and 2 of 5 need 10. The flag is the top byte of the word at 64, so 0x02000000 stores
    // 2 in byte 67. With flag 1, two elements need 8 bytes of sizes where the record has 4.
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"directory offset past the end", good.size() - 4, 1000},
        {"directory offset inside the header", good.size() - 4, 3},
        {"tag", 33, 0xCDD44DDD},
        {"name bytes past the end", 37, 500},
        {"name count beyond the names", 41, 2},
        {"chunk-table bytes past the end", 48, 60},
        {"chunk count beyond the table", 52, 2},
        {"name index", 56, 1},
        {"variable-size flag 2", 64, 0x02000000},
        {"data offset inside the header", 68, 24},
        {"data past the directory", 68, 26},
        {"element count past the data", 72, 3},
        {"element size past the data", 80, 5},
        {"variable sizes beyond the table", 64, 0x01000000},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        PutU32(bytes, c.offset, c.value);
        EXPECT_FALSE(opens(bytes)) << c.what;
    }
    std::string bytes = good;
    bytes[1] = 'b';
    EXPECT_FALSE(opens(bytes)) << "the magic text is compared with its case";
    bytes = good;
    // The name "ab" stands at 45 and 46 and its NUL at 47, the last of the 3 name bytes.
    bytes[47] = 'c';
    EXPECT_FALSE(opens(bytes)) << "name without its NUL";

    // "ab" with elements of 4 and 3 bytes: the size list is the last 8 bytes before the trailing offset.
    const std::string variable = MakeChunkFileBytes({{"ab", 0, {"1234", "567"}}});
    bytes = variable;
    // This turns the last size from 3 into 4, so the sizes claim 4 + 4 = 8 bytes where the data
    // has 7.
    PutU32(bytes, bytes.size() - 8, 4);
    EXPECT_FALSE(opens(bytes)) << "variable sizes past the data";
    bytes = variable;
    // From the directory start the sum steps over its head (12), the name with its NUL (3) and the
    // table head (8) to byte 11 of the record, the flag. Its valid values are 0 and 1, even when
    // the size list would fit.
    bytes[GetU32(bytes, bytes.size() - 4) + 12 + 3 + 8 + 11] = 2;
    EXPECT_FALSE(opens(bytes)) << "flag 2 with a full size list";

    EXPECT_EQ(ChunkFile("missing.chk", kChunkFileRead).GetMode(), kChunkFileClosed);
    EXPECT_EQ(ChunkFile("bad.chk", 3).GetMode(), kChunkFileClosed);
}

TEST_F(ChunkFileTest, UnfinishedOrFailedSavesKeepThePreviousFile)
{
    WriteFileBytes("keep.chk", "previous");
    {
        ChunkFile out("keep.chk", kChunkFileWrite);
        out.BeginChunk("a", 1);
        Add(out, "data");
        // Close without WriteDirectory gives the save up, unlike the destructor of a writer that
        // is still open, which writes the directory itself.
        out.Close();
        EXPECT_EQ(out.GetMode(), kChunkFileClosed);
        EXPECT_FALSE(out.BeginChunk("b", 1));
    }
    EXPECT_EQ(ReadFileBytes("keep.chk"), "previous");
    {
        ChunkFile out("keep.chk", kChunkFileWrite);
        out.BeginChunk("a", 1);
        Add(out, std::string(100, 'x'));
        {
            // Header and data need 125 bytes, so the chunk cannot be written. The limit is lifted
            // again before WriteDirectory, which must fail all the same: one lost chunk spoils the
            // whole save.
            FileSizeLimit limit(50);
            EXPECT_FALSE(out.EndChunk());
        }
        EXPECT_FALSE(out.WriteDirectory());
    }
    EXPECT_EQ(ReadFileBytes("keep.chk"), "previous");
    // Counted before folder.chk is created, so the one entry is keep.chk itself.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator("."), {}).size(), 1u)
        << "no temporary file is left";

    std::filesystem::create_directory("folder.chk");
    EXPECT_EQ(ChunkFile("folder.chk", kChunkFileWrite).GetMode(), kChunkFileClosed);
}

// A save that fails keeps the system's reason of its first failure, for the
// box and the log line that tell it; one that succeeds has none.
TEST_F(ChunkFileTest, AFailedSaveKeepsTheSystemsReason)
{
    WriteFileBytes("locked.chk", "old");
    std::filesystem::permissions("locked.chk", std::filesystem::perms(0444));
    std::filesystem::create_directory("folder.chk");
    const struct {
        const char* path;
        std::size_t fileSizeLimit; // 0: none
        int error;                 // 0: saved
    } cases[] = {
        {"missing\\x.chk", 0, ENOENT},
        {"locked.chk", 0, EACCES},
        {"folder.chk", 0, EACCES},
        {"full.chk", 50, EFBIG},
        {"saved.chk", 0, 0},
    };
    for (const auto& c : cases) {
        ChunkFile out(c.path, kChunkFileWrite);
        out.BeginChunk("a", 1);
        Add(out, std::string(100, 'x'));
        {
            // The limit lasts as long as its object, so the object is made just for the cases that
            // have one and ends with this block.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit)
                limit.emplace(c.fileSizeLimit);
            out.EndChunk();
        }
        // For full.chk the limit is gone by now, so the reason reported below must have been kept
        // from the EndChunk that failed.
        EXPECT_EQ(out.WriteDirectory(), c.error == 0) << c.path;
        EXPECT_EQ(out.GetWriteFailure(), c.error ? std::strerror(c.error) : "") << c.path;
    }
}

TEST_F(ChunkFileTest, WrittenFileReadsBack)
{
    {
        ChunkFile out("Round.CHK", kChunkFileWrite);
        for (int id = 0; id < 50; ++id) {
            out.BeginChunk(id % 2 ? "Odd" : "Even", id);
            // A chunk gets id % 5 + 1 elements of growing size. For id 7 they are "a", "bb" and
            // "ccc"; when id is divisible by 3 the first one is empty, and chunk 0 holds nothing
            // but one empty element.
            for (int e = 0; e <= id % 5; ++e)
                Add(out, std::string(static_cast<std::size_t>(e + id % 3), static_cast<char>('a' + e)));
            out.EndChunk();
        }
        EXPECT_TRUE(out.WriteDirectory());
    }
    // The name is spelled in another case than the one it was written with, and the file must
    // still be found.
    ChunkFile in("round.chk", kChunkFileRead);
    ASSERT_EQ(in.GetMode(), kChunkFileRead);
    EXPECT_EQ(in.CountChunks("Odd", -1), 25);
    int id = 0;
    for (bool found = in.FindChunk(nullptr, -1, kIterateAll); found; found = in.FindNextChunk(), ++id) {
        ASSERT_EQ(in.GetChunkId(), id);
        ASSERT_EQ(in.GetElementCount(), id % 5 + 1);
        for (int e = 0; e <= id % 5; ++e)
            ASSERT_EQ(ReadElementText(in, e), std::string(static_cast<std::size_t>(e + id % 3), static_cast<char>('a' + e)));
    }
    EXPECT_EQ(id, 50);
}

TEST_F(ChunkFileTest, NameTableWritesSortedStringBlock)
{
    NameTable table(113, _stricmp, HashName);
    // The names are added out of order. The offsets checked below follow the sorted block, in
    // which each name takes 2 bytes with its NUL.
    NameHandle b = table.AddName("b"), a = table.AddName("A"), c = table.AddName("c");
    {
        ChunkFile out("strings.chk", kChunkFileWrite);
        out.BeginChunk("Strings", -1);
        EXPECT_TRUE(table.WriteStrings(out));
        EXPECT_TRUE(table.OffsetsCurrent());
    }
    EXPECT_EQ(table.GetStringOffset(a), 0);
    EXPECT_EQ(table.GetStringOffset(b), 2);
    EXPECT_EQ(table.GetStringOffset(c), 4);
    ChunkFile in("strings.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("Strings", -1, kIterateSameName));
    EXPECT_EQ(ReadElementText(in, 0), std::string("A\0b\0c\0", 6));
}

TEST_F(ChunkFileTest, NameTableRefusesOffsetsPast16Bits)
{
    NameTable table(113, _stricmp, HashName);
    // 4,096 names of 16 bytes with their NUL: the last one starts at 65,520.
    for (int i = 0; i < 4096; ++i)
        table.AddName(("name" + std::to_string(10000000000 + i)).c_str());
    // Adding a name again must return the entry already there: a 4,097th entry would push the last
    // name to 65,536 and make the first write below fail. The numbers keep 11 digits throughout,
    // so 4 + 11 characters and the NUL give 16 bytes for each name.
    ASSERT_EQ(table.GetRecord(table.AddName("name10000000000"))->byteLength, 16u);
    ChunkFile out("s.chk", kChunkFileWrite);
    out.BeginChunk("Strings", -1);
    EXPECT_TRUE(table.WriteStrings(out));
    // This name sorts behind the others, after 4,096 * 16 bytes, while the largest offset that 16
    // bits can hold is 65,535.
    NameHandle late = table.AddName("zzzz");
    EXPECT_FALSE(table.WriteStrings(out)) << "zzzz would start at 65,536";
    EXPECT_FALSE(table.OffsetsCurrent());
    EXPECT_EQ(table.GetStringOffset(late), 0);
    out.EndChunk();
    ChunkFile check("s.chk", kChunkFileRead);
    EXPECT_EQ(check.GetMode(), kChunkFileClosed) << "not saved yet";
    EXPECT_TRUE(out.WriteDirectory());
    ChunkFile in("s.chk", kChunkFileRead);
    ASSERT_TRUE(in.FindChunk("Strings", -1, kIterateSameName));
    // The refused write must not have added anything, so the chunk holds the first block alone,
    // 4,096 * 16 = 65,536 bytes.
    EXPECT_EQ(in.GetElementCount(), 1);
    EXPECT_EQ(in.GetElementSize(0), 65536u);
}

} // namespace
