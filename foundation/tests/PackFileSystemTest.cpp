/*
 * Tests the file system that mounts pack archives and serves their entries by path. The fixture
 * writes sample.pak from SampleFiles before each test; a test typically mounts it, opens an entry
 * by path to get an id, reads or seeks with that id and closes it. Large contents are compared
 * with kBig, which is long enough for reads to cross block borders. Other tests mount several
 * archives to check replacement and the pool of open files, or patch bytes of a good archive and
 * expect a refused mount or a read that stops early.
 */
#include "foundation/PackFileSystem.h"

#include "testing/ChunkFileFixture.h"
#include "testing/PackArchiveWriter.h"
#include "testing/TempDir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

// The same seed gives the same text, since the C++ standard fixes the output of std::mt19937.
// About one piece in four is 64 raw bytes and the rest are text; the last piece may overshoot n
// and is cut by the resize.
std::string RandomText(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < n) {
        // Words and binary runs, so that blocks compress and some do not.
        if (random() % 4 == 0)
            for (int i = 0; i < 64; ++i)
                text.push_back(static_cast<char>(random()));
        else
            text += "vertex " + std::to_string(random() % 1000) + " normal\r\n";
    }
    text.resize(n);
    return text;
}

// Stops when ReadEntry returns 0 or less, so a failed read looks like the end of the entry and
// shows up as missing content.
std::string ReadAll(PackFileSystem& packs, int id, int chunk)
{
    std::string out;
    std::vector<char> buffer(static_cast<std::size_t>(chunk));
    for (int got; (got = packs.ReadEntry(id, buffer.data(), chunk)) > 0;)
        out.append(buffer.data(), static_cast<std::size_t>(got));
    return out;
}

// Checks the id with EXPECT_GE because the ASSERT macros of gtest return without a value, which
// doesn't compile in a function that returns a string.
std::string ReadPath(PackFileSystem& packs, const char* path, int chunk = 4096, int cacheSize = 0)
{
    int id = packs.OpenEntry(path, cacheSize);
    EXPECT_GE(id, 0) << path;
    std::string out = ReadAll(packs, id, chunk);
    packs.CloseEntry(id);
    return out;
}

// Counts the open descriptors of this process through the Linux /proc directory. The iterator's
// own descriptor is counted too, which cancels out when two counts are subtracted.
int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// 50152 bytes: three full blocks of 16384 and a last one of 1000.
const std::string kBig = RandomText(3 * 16384 + 1000, 1);

// The order matters: the tests that patch an archive reach root.txt as entry 0 and dune.tga as
// entry 3. The flags cover stored, compressed and pack-first entries.
std::vector<PackFileSpec> SampleFiles()
{
    return {
        {"root.txt", "at the root", 0},
        {"textures\\rock\\Stone.tga", std::string(100, 's'), 0},
        {"textures\\rock\\moss.TGA", "moss", kPackEntryCompressed},
        {"textures\\sand\\dune.tga", kBig, kPackEntryCompressed},
        {"meshes\\big.msh", kBig, kPackEntryPackFirst},
    };
}

class PackFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes("sample.pak", MakePackArchive(SampleFiles())); }
    // Declared before packs_ and so destroyed after it.
    TempDir dir_;
    PackFileSystem packs_{16};
};

} // namespace

TEST_F(PackFileSystemTest, FindsPathsWithoutRegardToCase)
{
    // The file was written as sample.pak, so on a case-sensitive disk the mount itself has to
    // ignore case.
    ASSERT_EQ(packs_.Mount("Sample.PAK", 0), kMountOk);
    // Starts as true so that the false below shows the call wrote it.
    bool packFirst = true;
    EXPECT_TRUE(packs_.FindEntry("textures\\rock\\stone.tga", &packFirst));
    EXPECT_FALSE(packFirst);
    for (const char* path : {"\\textures\\rock\\Stone.tga", "TEXTURES\\ROCK\\STONE.TGA", "textures\\.\\rock\\Stone.tga",
                             "textures\\sand\\..\\rock\\Stone.tga", "ROOT.txt"})
        EXPECT_TRUE(packs_.FindEntry(path, nullptr)) << path;
    EXPECT_TRUE(packs_.FindEntry("meshes\\big.msh", &packFirst));
    EXPECT_TRUE(packFirst);
    for (const char* path : {"textures\\rock", "stone.tga", "textures\\rock\\stone.tg", "", "rock\\stone.tga"})
        EXPECT_FALSE(packs_.FindEntry(path, nullptr)) << path;
    EXPECT_TRUE(packs_.HasDirectory("Textures\\Rock"));
    EXPECT_TRUE(packs_.HasDirectory("\\textures\\sand"));
    EXPECT_FALSE(packs_.HasDirectory("textures")); // only directories the archive names
    EXPECT_FALSE(packs_.HasDirectory("textures\\stone"));
}

TEST_F(PackFileSystemTest, ReadsStoredAndCompressedEntriesAcrossBlocks)
{
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    EXPECT_EQ(ReadPath(packs_, "root.txt"), "at the root");
    EXPECT_EQ(ReadPath(packs_, "textures\\rock\\moss.tga"), "moss");
    // Tiny reads, one byte less than a block, exactly one, one more, and a buffer bigger than the
    // whole entry. The content must not depend on the chunk or on the cache size, which is 1000 in
    // the second call.
    for (int chunk : {1, 7, 16383, 16384, 16385, 100000}) {
        EXPECT_EQ(ReadPath(packs_, "textures\\sand\\dune.tga", chunk), kBig) << chunk;
        EXPECT_EQ(ReadPath(packs_, "meshes\\big.msh", chunk, 1000), kBig) << chunk;
        EXPECT_EQ(ReadPath(packs_, "meshes\\big.msh", chunk), kBig) << chunk;
    }
    int id = packs_.OpenEntry("textures\\sand\\dune.tga", 0);
    EXPECT_EQ(packs_.GetEntrySize(id), static_cast<int>(kBig.size()));
    // Origin 0 is the start, 1 the current position and 2 the end. The 20 bytes read from 16374
    // cross the block border at 16384 and leave the position at 16394, so going back 10 lands on
    // the border.
    EXPECT_EQ(packs_.SeekEntry(id, 16384 - 10, 0), 16374);
    char buffer[40000];
    ASSERT_EQ(packs_.ReadEntry(id, buffer, 20), 20);
    EXPECT_EQ(std::string(buffer, 20), kBig.substr(16374, 20));
    EXPECT_EQ(packs_.SeekEntry(id, -10, 1), 16384);
    // Bytes 16384 to 46383, which is all of block 1 and part of block 2.
    ASSERT_EQ(packs_.ReadEntry(id, buffer, 30000), 30000);
    EXPECT_EQ(std::string(buffer, 30000), kBig.substr(16384, 30000));
    EXPECT_EQ(packs_.SeekEntry(id, -5, 2), static_cast<int>(kBig.size() - 5));
    EXPECT_EQ(packs_.ReadEntry(id, buffer, 100), 5);
    packs_.CloseEntry(id);
}

TEST_F(PackFileSystemTest, SeeksClampAndClosedIdsAnswerMinusOne)
{
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    int id = packs_.OpenEntry("textures\\rock\\stone.tga", 0);
    ASSERT_GE(id, 0);
    // The entry has 100 bytes, so targets of 150, -400 and 110 clamp to 100, 0 and 100. The
    // unknown origin 3 is refused and leaves the position at the end, where a read gives 0.
    EXPECT_EQ(packs_.SeekEntry(id, 150, 0), 100);
    EXPECT_EQ(packs_.SeekEntry(id, -500, 1), 0);
    EXPECT_EQ(packs_.SeekEntry(id, 10, 2), 100);
    EXPECT_EQ(packs_.SeekEntry(id, 0, 3), -1);
    char c;
    EXPECT_EQ(packs_.ReadEntry(id, &c, 1), 0);
    packs_.CloseEntry(id);
    EXPECT_EQ(packs_.SeekEntry(id, 0, 0), -1);
    EXPECT_EQ(packs_.GetEntrySize(id), -1);
    // Reading a closed id gives 0, the same as at the end of an entry, not -1 like the two calls
    // above.
    EXPECT_EQ(packs_.ReadEntry(id, &c, 1), 0);
    EXPECT_EQ(packs_.OpenEntry("missing.txt", 0), -1);
}

TEST_F(PackFileSystemTest, IdsSkipThoseInUseAndRestartAfterUnmount)
{
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    EXPECT_EQ(packs_.OpenEntry("root.txt", 0), 0);
    EXPECT_EQ(packs_.OpenEntry("root.txt", 0), 1);
    packs_.CloseEntry(0);
    // Id 0 is free again, but numbering goes on from the last id handed out. UnmountAll closes the
    // open ids and starts again at 0.
    EXPECT_EQ(packs_.OpenEntry("root.txt", 0), 2);
    packs_.UnmountAll();
    EXPECT_EQ(packs_.GetEntrySize(1), -1);
    EXPECT_FALSE(packs_.FindEntry("root.txt", nullptr));
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    EXPECT_EQ(packs_.OpenEntry("root.txt", 0), 0);
}

TEST_F(PackFileSystemTest, LaterArchivesReplaceEntriesUnlessFlagged)
{
    WriteFileBytes("a.pak", MakePackArchive({{"data\\x.txt", "from a"}}));
    WriteFileBytes("b.pak", MakePackArchive({{"DATA\\X.TXT", "from b", kPackEntryCompressed}, {"data\\y.txt", "y"}}));
    ASSERT_EQ(packs_.Mount("a.pak", 0), kMountOk);
    // With 1 the archive adds paths that aren't there yet, so x.txt stays that of a.pak while
    // y.txt is new. With 0, as in the mount below, it replaces existing entries, even where the
    // case of the path differs.
    ASSERT_EQ(packs_.Mount("b.pak", 1), kMountOk);
    EXPECT_EQ(ReadPath(packs_, "data\\x.txt"), "from a");
    EXPECT_EQ(ReadPath(packs_, "data\\y.txt"), "y");
    ASSERT_EQ(packs_.Mount("b.pak", 0), kMountOk);
    EXPECT_EQ(ReadPath(packs_, "data\\x.txt"), "from b");
    std::unique_ptr<PackIterator> it;
    ASSERT_TRUE(packs_.ListFiles("data", "*", it));
    EXPECT_EQ(it->name, "x.txt"); // the record keeps its first name
}

TEST_F(PackFileSystemTest, ListsFilesAndDirectoriesByPattern)
{
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    auto list = [&](bool files, const char* directory, const char* pattern) {
        std::unique_ptr<PackIterator> it;
        std::vector<std::string> names;
        // An empty iterator starts the listing and each further call moves it on, until one
        // returns false.
        while (files ? packs_.ListFiles(directory, pattern, it) : packs_.ListDirectories(directory, pattern, it))
            names.push_back(it->name);
        return names;
    };
    using Names = std::vector<std::string>;
    // The order ignores case: by byte value Stone.tga would come before moss.TGA.
    EXPECT_EQ(list(true, "Textures\\Rock", "*.tga"), (Names{"moss.TGA", "Stone.tga"}));
    EXPECT_EQ(list(true, "textures\\rock", "s*"), (Names{"Stone.tga"}));
    EXPECT_EQ(list(true, "", "*"), (Names{"root.txt"}));
    EXPECT_EQ(list(true, "nowhere", "*"), Names{});
    EXPECT_EQ(list(false, "TEXTURES", "*"), (Names{"rock", "sand"}));
    EXPECT_EQ(list(false, "textures", "r*"), (Names{"rock"}));
    // textures is missing because the archive has files in its subdirectories but none directly in
    // it.
    EXPECT_EQ(list(false, "", "*"), (Names{"meshes"}));
    EXPECT_EQ(list(false, "textures\\rock", "*"), Names{});
}

TEST_F(PackFileSystemTest, RawHandleServesStoredEntriesOnly)
{
    ASSERT_EQ(packs_.Mount("sample.pak", 0), kMountOk);
    std::uint32_t size = 0;
    int fd = packs_.OpenRawHandle("Meshes\\Big.msh", &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, kBig.size());
    char buffer[16];
    // The descriptor already stands at the entry's first byte, and closing it is up to the caller.
    EXPECT_EQ(read(fd, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), kBig.substr(0, 16));
    close(fd);
    // The bytes of a compressed entry in the archive aren't its content, so a raw descriptor would
    // be of no use to the caller.
    EXPECT_EQ(packs_.OpenRawHandle("textures\\sand\\dune.tga", &size), -1);
    EXPECT_EQ(packs_.OpenRawHandle("missing", &size), -1);
}

TEST_F(PackFileSystemTest, HandlePoolKeepsFewArchivesOpen)
{
    PackFileSystem packs(2);
    for (int i = 0; i < 4; ++i) {
        WriteFileBytes("p" + std::to_string(i) + ".pak",
                       MakePackArchive({{"f" + std::to_string(i) + ".txt", "content " + std::to_string(i)}}));
        ASSERT_EQ(packs.Mount(("p" + std::to_string(i) + ".pak").c_str(), 0), kMountOk);
    }
    // Taken after the four mounts, so it may already include pooled files. The 21 reads below go
    // round more archives than the pool of 2 holds, and one descriptor left open per reopening
    // would soon pass the limit.
    int before = OpenDescriptors();
    for (int round = 0; round < 3; ++round)
        for (int i : {0, 1, 2, 3, 1, 3, 0})
            EXPECT_EQ(ReadPath(packs, ("f" + std::to_string(i) + ".txt").c_str()), "content " + std::to_string(i));
    EXPECT_LE(OpenDescriptors() - before, 2);
}

TEST_F(PackFileSystemTest, RefusedArchivesAddNothing)
{
    const std::string good = MakePackArchive(SampleFiles());
    const PackArchiveLayout layout = ReadPackArchiveLayout(good);
    const std::size_t dune = layout.entries + 3 * kPackEntrySize; // the compressed 3-block entry
    std::uint32_t duneData = 0;
    std::memcpy(&duneData, good.data() + dune, 4);
    // Each case patches a copy of the good archive. An entry has its data offset at byte 0, its
    // packed size at 4, its content size at 8 and its directory index at 12. The wrapping case
    // guards the block count: rounding 0xFFFFFFF0 up by adding 16383 in 32 bits gives 16367, hence
    // 0 blocks, and an empty block table would seem to fit.
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
        int result;
    } damages[] = {
        {"version 0x1000", [&](std::string& a) { PutU32(a, layout.header + 4, 0x1000); }, kMountBadVersion},
        {"too short", [](std::string& a) { a = a.substr(0, 10); }, kMountUnreadable},
        {"header past the end", [](std::string& a) { PutU32(a, a.size() - 4, static_cast<std::uint32_t>(a.size())); }, kMountUnreadable},
        {"directory count", [&](std::string& a) { PutU32(a, layout.header + 12, 50); }, kMountUnreadable},
        {"file count", [&](std::string& a) { PutU32(a, layout.header + 20, 0x10000000); }, kMountUnreadable},
        {"directory index", [&](std::string& a) { PutU16(a, layout.entries + 12, 9); }, kMountUnreadable},
        {"negative directory index", [&](std::string& a) { PutU16(a, layout.entries + 12, 0xFFFE); }, kMountUnreadable},
        {"data past the end", [&](std::string& a) { PutU32(a, layout.entries + 4, 0xFFFFFF00); }, kMountUnreadable},
        {"stored sizes differ", [&](std::string& a) { PutU32(a, layout.entries + 8, 5); }, kMountUnreadable},
        {"block table too long", [&](std::string& a) { PutU32(a, dune + 8, 0x7FFFFFFF); }, kMountUnreadable},
        {"content size wraps the block count", [&](std::string& a) { PutU32(a, dune + 8, 0xFFFFFFF0); }, kMountUnreadable},
        {"block offset", [&](std::string& a) { PutU32(a, duneData + 8, 0xFFFF0000); }, kMountUnreadable},
        {"file names unterminated", [&](std::string& a) { PutU32(a, layout.header + 16, 3); }, kMountUnreadable},
    };
    WriteFileBytes("other.pak", MakePackArchive({{"kept.txt", "kept"}}));
    for (const Damage& d : damages) {
        // A fresh file system for each case, with a good archive mounted first: a refused mount
        // must leave that one readable.
        PackFileSystem packs(16);
        ASSERT_EQ(packs.Mount("other.pak", 0), kMountOk);
        std::string bad = good;
        d.apply(bad);
        WriteFileBytes("bad.pak", bad);
        EXPECT_EQ(packs.Mount("bad.pak", 0), d.result) << d.what;
        EXPECT_FALSE(packs.FindEntry("root.txt", nullptr)) << d.what;
        EXPECT_FALSE(packs.HasDirectory("textures")) << d.what;
        EXPECT_EQ(ReadPath(packs, "kept.txt"), "kept") << d.what;
    }
    EXPECT_EQ(packs_.Mount("missing.pak", 0), kMountUnreadable);
}

TEST_F(PackFileSystemTest, ABlockThatDecodesShortEndsTheRead)
{
    std::string archive = MakePackArchive(SampleFiles());
    const PackArchiveLayout layout = ReadPackArchiveLayout(archive);
    std::uint32_t duneData = 0;
    std::memcpy(&duneData, archive.data() + layout.entries + 3 * kPackEntrySize, 4);
    // The 16-bit count is at byte 6 of a block record, and skipping one record reaches block 1.
    std::uint16_t count = 0;
    std::memcpy(&count, archive.data() + duneData + kPackBlockRecordSize + 6, 2); // block 1
    // Keeps the subtraction below from going under 0 and wrapping to a large 16-bit count.
    ASSERT_GT(count, 100);
    PutU16(archive, duneData + kPackBlockRecordSize + 6, static_cast<std::uint16_t>(count - 100));
    WriteFileBytes("short.pak", archive);
    // The mount still succeeds; the damage shows when block 1 is decoded.
    ASSERT_EQ(packs_.Mount("short.pak", 0), kMountOk);
    for (int chunk : {1000, 16384, 100000}) {
        std::string got = ReadPath(packs_, "textures\\sand\\dune.tga", chunk);
        // Nothing past block 0 may come out, and what does come must be a true beginning of the
        // content, whatever the chunk size.
        EXPECT_LE(got.size(), 16384u) << chunk;
        EXPECT_EQ(got, kBig.substr(0, got.size())) << chunk;
    }
}
