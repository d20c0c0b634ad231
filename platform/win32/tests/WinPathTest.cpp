/*
 * Checks that Windows paths, with backslashes and in any case, reach the right files on a disk
 * that tells case apart. Each test works in a fresh temporary folder, which is also the current
 * directory at its start, so relative names stay inside it. Lookups go through a cache of folder
 * listings; many tests therefore look a name up first, change the folder behind the cache, and
 * then ask again. Changes come from plain file calls, from other processes and from moves of the
 * current directory. What counts is the spelling found on disk and, for writes, which file got the
 * bytes.
 */
#include "platform/win32/AtomicFile.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/FileCopy.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include "testing/OtherProgram.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Strips the temporary folder from a resolved path, so that expected values can be written as
// constants. It works on the text alone and therefore also serves paths that don't exist.
std::string Relative(const TempDir& dir, const std::string& path)
{
    return fs::path(path).lexically_relative(dir.Path()).string();
}

// Writes the file as the editor's savers do.
void Save(const char* path, const char* bytes)
{
    AtomicFile file;
    // A failed ASSERT here leaves only Save; the test that called it goes on to its own checks.
    ASSERT_TRUE(file.Open(path)) << path;
    file.Write(bytes, std::strlen(bytes));
    ASSERT_TRUE(file.Commit()) << path;
}

} // namespace

TEST(WinPath, ResolvesEachComponentWithoutRegardToCase)
{
    TempDir dir;
    fs::create_directories("textures/rock");
    WriteFileBytes("textures/rock/stone.tga", "x");
    struct Case {
        const char* path;
        const char* resolved;
        bool exists;
        bool parentExists;
    } cases[] = {
        {".\\Textures\\Rock\\Stone.TGA", "textures/rock/stone.tga", true, true},
        {"TEXTURES/rock\\STONE.tga", "textures/rock/stone.tga", true, true},
        {"textures\\.\\Rock\\..\\ROCK\\stone.tga", "textures/rock/stone.tga", true, true},
        {"missing\\..\\Textures\\Rock\\Stone.TGA", "textures/rock/stone.tga", true, true},
        {"Textures\\Rock\\New.TGA", "textures/rock/New.TGA", false, true},
        {"Textures\\Sand\\New.TGA", "textures/Sand/New.TGA", false, false},
        {"Textures\\Rock\\", "textures/rock", true, true},
    };
    // Components that exist take the disk's spelling and the rest keep the given one: in
    // Textures\Sand\New.TGA only textures is found, so Sand and New.TGA stay as they are and even
    // the parent is missing. A component followed by .. is dropped without having to exist, as in
    // missing\..\Textures, which a plain POSIX open would refuse.
    for (const Case& c : cases) {
        ResolvedPath r = ResolvePath(c.path);
        EXPECT_EQ(Relative(dir, r.path), c.resolved) << c.path;
        EXPECT_EQ(r.exists, c.exists) << c.path;
        EXPECT_EQ(r.parentExists, c.parentExists) << c.path;
    }
    EXPECT_EQ(ResolvePath("").path, "");
}

TEST(WinPath, PrefersTheExactNameThenTheSmallestFoldedMatch)
{
    TempDir dir;
    WriteFileBytes("Readme", "a");
    WriteFileBytes("README", "b");
    WriteFileBytes("readMe", "c");
    EXPECT_EQ(ResolvePath("Readme").name, "Readme");
    EXPECT_EQ(ResolvePath("readMe").name, "readMe");
    // No name matches exactly, so byte order decides: capitals sort before small letters, which
    // puts README before Readme and readMe.
    EXPECT_EQ(ResolvePath("readme").name, "README");
    EXPECT_EQ(ResolvePath("rEADME").name, "README");
}

TEST(WinPath, AbsolutePathsAndParentsAboveTheCurrentDirectory)
{
    TempDir dir;
    fs::create_directories("a/B");
    WriteFileBytes("a/B/f.txt", "x");
    fs::current_path("a/B");
    // The climb from a/B leads two levels up, and the way down again corrects A\b to a/B.
    EXPECT_EQ(ResolvePath("..\\..\\A\\b\\F.TXT").path, (dir.Path() / "a/B/f.txt").string());
    EXPECT_EQ(ResolvePath((dir.Path() / "A/b/F.txt").string()).path, (dir.Path() / "a/B/f.txt").string());
}

TEST(WinPath, FindsFilesMadeAfterTheListingWasCached)
{
    TempDir dir;
    WriteFileBytes("first.txt", "1");
    // This lookup has the folder listed; Second.txt is then made without telling the cache, so the
    // next lookup has to miss and list again.
    EXPECT_TRUE(ResolvePath("FIRST.txt").exists);
    WriteFileBytes("Second.txt", "2");
    ResolvedPath second = ResolvePath("second.TXT");
    EXPECT_TRUE(second.exists);
    EXPECT_EQ(second.name, "Second.txt");
}

TEST(DirectoryCache, ScanListsSortedWithoutRegardToCase)
{
    TempDir dir;
    for (const char* name : {"b.wav", "A_x", "Ab", "a.WAV", "c"})
        WriteFileBytes(name, "");
    fs::create_directory("Sub");
    std::vector<DirectoryCache::Entry> entries;
    ASSERT_TRUE(GetDirectoryCache().Scan(dir.Path().string(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name + (e.isDirectory ? "/" : ""));
    // The order shows that names compare in small letters: '_' (0x5F) comes before 'b' (0x62), so
    // A_x precedes Ab. Compared in capitals, 'B' (0x42) would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"a.WAV", "A_x", "Ab", "b.wav", "c", "Sub/"}));
    EXPECT_FALSE(GetDirectoryCache().Scan((dir.Path() / "none").string(), entries));
}


// Whatever order the files were made in (the order some disks list them in),
// the exact spelling of a name wins, then the smallest in byte order.
TEST(WinPath, TheSameSpellingWinsWhateverOrderTheFilesWereMadeIn)
{
    TempDir dir;
    std::vector<std::string> names = {"readMe", "README", "Readme", "readme.txt"};
    for (std::size_t turn = 0; turn < names.size(); ++turn) {
        const fs::path made = "order" + std::to_string(turn);
        fs::create_directory(made);
        for (const std::string& name : names)
            WriteFileBytes(made / name, name);
        const std::string at = made.string() + "\\";
        EXPECT_EQ(ResolvePath(at + "readme").name, "README") << made;
        EXPECT_EQ(ResolvePath(at + "REAdme").name, "README") << made;
        EXPECT_EQ(ResolvePath(at + "Readme").name, "Readme") << made;
        EXPECT_EQ(ResolvePath(at + "readMe").name, "readMe") << made;
        EXPECT_EQ(ResolvePath(at + "README.TXT").name, "readme.txt") << made;
        // Each of the four names is made first in one turn, and each turn has its own folder, so
        // no earlier listing can answer.
        std::rotate(names.begin(), names.begin() + 1, names.end());
    }
}

// A folder changed by another program after the layer listed it: a lookup
// that misses lists it again, an open that fails looks again, and a search
// lists what is there now, in order.
TEST(WinPath, AFolderChangedAfterItWasListed)
{
    struct Case {
        const char* change;
        std::function<void()> make;
        const char* open;
        const char* opened; // the bytes read, null when the open must fail
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"a file added", [] { WriteFileBytes("New.tga", "new"); }, "NEW.TGA", "new", {"b.txt", "New.tga", "Stone.tga"}},
        {"the file removed", [] { fs::remove("Stone.tga"); }, "stone.tga", nullptr, {"b.txt"}},
        {"renamed in another case", [] { fs::rename("Stone.tga", "STONE.TGA"); }, "stone.tga", "stone",
         {"b.txt", "STONE.TGA"}},
        {"removed and made in another case",
         [] {
             fs::remove("Stone.tga");
             WriteFileBytes("stone.TGA", "again");
         },
         "Stone.tga", "again", {"b.txt", "stone.TGA"}},
        {"a second spelling beside it", [] { WriteFileBytes("stone.tga", "second"); }, "STONE.TGA", "stone",
         {"b.txt", "Stone.tga", "stone.tga"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes("Stone.tga", "stone");
        WriteFileBytes("b.txt", "b");
        // Both lookups fill the cache with the state before the change; without them, the calls
        // after it would meet no stale listing.
        ASSERT_TRUE(WinFile::OpenForReading("stone.TGA").IsOpen()) << c.change;
        ASSERT_TRUE(ResolvePath("B.TXT").exists) << c.change;
        c.make();

        WinFile file = WinFile::OpenForReading(c.open);
        ASSERT_EQ(file.IsOpen(), c.opened != nullptr) << c.change;
        if (c.opened) {
            // The bytes tell which file was opened: with Stone.tga and stone.tga side by side,
            // STONE.TGA matches neither exactly and takes Stone.tga, so "stone" is read, not
            // "second".
            std::string bytes(16, '\0');
            bytes.resize(file.Read(bytes.data(), bytes.size()));
            EXPECT_EQ(bytes, c.opened) << c.change;
        }
        DirectorySearch search;
        ASSERT_TRUE(search.Start("*")) << c.change;
        std::vector<std::string> listed;
        while (const DirectoryCache::Entry* entry = search.Next())
            listed.push_back(entry->name);
        EXPECT_EQ(listed, c.listed) << c.change;
        // A listed name is an exact spelling, so it must resolve to itself even beside one that
        // differs only in case.
        for (const std::string& name : c.listed)
            EXPECT_EQ(ResolvePath(name).name, name) << c.change;
    }
}

// Relative paths resolve against the directory the process is in, whichever
// call moved it there; also into a folder made where a removed one was.
TEST(WinPath, RelativePathsFollowTheCurrentDirectoryHoweverItChanges)
{
    struct Way {
        const char* how;
        std::function<bool(const fs::path&)> enter;
    };
    const Way ways[] = {
        {"std::filesystem",
         [](const fs::path& p) {
             std::error_code error;
             fs::current_path(p, error);
             return !error;
         }},
        {"SetCurrentDirectoryA", [](const fs::path& p) { return SetCurrentDirectoryA(WindowsForm(p).c_str()) != 0; }},
        {"chdir", [](const fs::path& p) { return chdir(p.c_str()) == 0; }},
        {"fchdir",
         [](const fs::path& p) {
             // Moves by descriptor, so no path passes through the call that changes directory. The
             // descriptor can be closed at once: the process keeps its own hold on its current
             // directory.
             const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             const bool entered = fd >= 0 && fchdir(fd) == 0;
             if (fd >= 0)
                 close(fd);
             return entered;
         }},
    };
    for (const Way& way : ways) {
        TempDir dir;
        // The two folders hold the same names in different case, so an answer from the wrong
        // listing shows as a wrong spelling, such as two/Sub/notes.txt instead of
        // two/SUB/NOTES.txt.
        fs::create_directories("one/Sub");
        fs::create_directories("two/SUB");
        WriteFileBytes("one/Sub/notes.txt", "1");
        WriteFileBytes("two/SUB/NOTES.txt", "2");
        const struct {
            const char* folder;
            const char* notes;
        } steps[] = {{"one", "one/Sub/notes.txt"}, {"two", "two/SUB/NOTES.txt"}, {"one", "one/Sub/notes.txt"}};
        // Coming back to one in the third step checks that its listing is still told apart from
        // that of two.
        for (const auto& step : steps) {
            ASSERT_TRUE(way.enter(dir.Path() / step.folder)) << way.how;
            EXPECT_EQ(ResolvePath(".\\sub\\Notes.TXT").path, (dir.Path() / step.notes).string()) << way.how;
            EXPECT_EQ(ResolvePath("..\\" + std::string(step.folder)).path, (dir.Path() / step.folder).string())
                << way.how;
        }

        // The folder left behind is removed and another made, which the
        // system may give the removed one's identity.
        ASSERT_TRUE(way.enter(dir.Path()));
        // Has the layer look into the folder about to vanish. Its Sub and notes.txt are spelled
        // otherwise than the sub and Notes.txt of three, so a stale answer would be seen below.
        EXPECT_TRUE(ResolvePath("one\\sub").exists) << way.how;
        fs::remove_all("one");
        fs::create_directories("three/sub");
        WriteFileBytes("three/sub/Notes.txt", "3");
        ASSERT_TRUE(way.enter(dir.Path() / "three")) << way.how;
        EXPECT_EQ(ResolvePath("SUB\\notes.txt").path, (dir.Path() / "three/sub/Notes.txt").string()) << way.how;
    }
}

// A folder listed by this program, then changed by another one: every call
// that writes a file, or asks about one before a write or in a dialog, finds
// the name as the disk has it now, not as the listing had it.
TEST(WinPath, WritesAndQuestionsConfirmTheNamesAnotherProgramChanged)
{
    struct Case {
        const char* what;
        std::vector<std::string> change; // the other program and its arguments
        std::function<void()> call;      // runs the call and judges it
    };
    // Judges a write by the regular files left in Models: had it made a second file beside the
    // renamed one, there would be two names. The Sub folder is not counted.
    const auto onlySpelling = [](const char* name) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("Models"))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{name});
    };
    const Case cases[] = {
        {"a write in the new case replaces the renamed file", {"mv", "Models/ren.msh", "Models/REN.MSH"},
         [&] {
             Save("Models\\REN.MSH", "new");
             onlySpelling("REN.MSH");
             EXPECT_EQ(ReadFileBytes("Models/REN.MSH"), "new");
         }},
        {"a write in the old case replaces the renamed file", {"mv", "Models/ren.msh", "Models/REN.MSH"},
         [&] {
             // The old spelling is gone from the disk, so the write falls to REN.MSH, whose
             // spelling stays.
             Save("Models\\ren.msh", "new");
             onlySpelling("REN.MSH");
         }},
        {"a write in the case of a spelling made beside it", {"cp", "Models/ren.msh", "Models/REN.MSH"},
         [] {
             // Here both spellings exist, so the exact one is written and the other keeps its
             // bytes.
             Save("Models\\REN.MSH", "new");
             EXPECT_EQ(ReadFileBytes("Models/REN.MSH"), "new");
             EXPECT_EQ(ReadFileBytes("Models/ren.msh"), "old");
         }},
        {"a text names the file as the disk has it now", {"mv", "Models/ren.msh", "Models/REN.MSH"},
         [] { EXPECT_EQ(PathAsOnDisk("models\\ren.msh"), "Models\\REN.MSH"); }},
        {"the question whether it is read-only", {"mv", "Models/ren.msh", "Models/REN.MSH"},
         [] {
             // Leaves mode 0400, which has no write bit for anyone; the attribute is then asked
             // for under the name the disk no longer has.
             fs::permissions("Models/REN.MSH", fs::perms::owner_read);
             EXPECT_EQ(GetFileAttributesA("Models\\ren.msh"), FILE_ATTRIBUTE_READONLY);
         }},
        {"made read-only", {"mv", "Models/ren.msh", "Models/REN.MSH"},
         [] {
             EXPECT_TRUE(SetFileAttributesA("Models\\ren.msh", FILE_ATTRIBUTE_READONLY));
             EXPECT_EQ(FileModeBits("Models/REN.MSH") & 0222, 0u);
         }},
        {"a folder removed is made again", {"rmdir", "Models/Sub"},
         [] {
             // The earlier lookup found Sub, and a call that still believed it would fail as if
             // the folder were there.
             EXPECT_TRUE(CreateDirectoryA("Models\\Sub", nullptr));
             EXPECT_TRUE(fs::is_directory("Models/Sub"));
         }},
        {"a renamed folder becomes the current directory", {"mv", "Models", "MODELS"},
         [] {
             ASSERT_TRUE(SetCurrentDirectoryA("models"));
             EXPECT_EQ(fs::current_path().filename(), "MODELS");
         }},
    };
    for (const Case& c : cases) {
        // The checks inside the calls carry no message of their own, so the trace names the case
        // that failed.
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directories("Models/Sub");
        WriteFileBytes("Models/ren.msh", "old");
        // Both names are looked up before the change; otherwise a case would not show whether the
        // calls look past an old listing.
        ASSERT_TRUE(ResolvePath("Models\\ren.msh").exists);
        ASSERT_TRUE(ResolvePath("Models\\Sub").exists);
        ASSERT_EQ(RunOtherProgram(c.change), "");
        c.call();
    }
}

// The working folder moved by another program, and another folder made
// where it was: what is written or asked about with a relative name is the
// process's own folder's.
TEST(WinPath, AWorkingFolderMovedByAnotherProgramStaysTheOneWrittenTo)
{
    struct Case {
        const char* what;
        std::function<void()> call; // in the moved folder; runs the call and judges it
    };
    const Case cases[] = {
        {"the folder itself", [] { EXPECT_EQ(fs::path(ResolvePathOnDisk(".").path).filename(), "moved"); }},
        {"a write",
         [] {
             Save("notes.txt", "new");
             EXPECT_EQ(ReadFileBytes("../moved/notes.txt"), "new");
             EXPECT_EQ(ReadFileBytes("../game/notes.txt"), "theirs");
         }},
        {"the question whether a file exists",
         [] {
             // mine.txt went along with the moved folder and theirs.txt exists only in the new
             // game, so the pair shows which folder was asked.
             EXPECT_NE(GetFileAttributesA("mine.txt"), INVALID_FILE_ATTRIBUTES);
             EXPECT_EQ(GetFileAttributesA("theirs.txt"), INVALID_FILE_ATTRIBUTES);
         }},
        {"a folder made",
         [] {
             EXPECT_TRUE(CreateDirectoryA("Sub", nullptr));
             EXPECT_TRUE(fs::is_directory("../moved/Sub"));
             EXPECT_FALSE(fs::exists("../game/Sub"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory("game");
        WriteFileBytes("game/notes.txt", "mine");
        WriteFileBytes("game/mine.txt", "mine");
        // The process holds the folder itself, not its name, so after the move it is in moved
        // although it entered game.
        fs::current_path("game");
        ASSERT_TRUE(ResolvePath("notes.txt").exists);
        const std::string game = (dir.Path() / "game").string();
        const std::string moved = (dir.Path() / "moved").string();
        // The shell takes the first argument after the script as $0 and the second as $1, here the
        // old and the new place. Both are absolute, so they hold whatever directory the shell
        // starts in.
        ASSERT_EQ(RunOtherProgram({"sh", "-c",
                                   "mv \"$0\" \"$1\" && mkdir \"$0\" && printf theirs > \"$0/notes.txt\" && "
                                   "printf theirs > \"$0/theirs.txt\"",
                                   game, moved}),
                  "");
        c.call();
    }
}
