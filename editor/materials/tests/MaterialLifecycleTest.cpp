#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialBackups.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/uv/ObjectWindow.h"
#include "foundation/LogChannels.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/WinPath.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "testing/FileSizeLimit.h"
#include "testing/MaterialFixture.h"
#include "testing/OtherProgram.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/SmallTmpfs.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"
#include "testing/TempRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::HasSubstr;

const std::string kStone = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.5;",
                                             "\tDIFFUSE_MAP = walls\\stone;", "}"});
const std::string kEdited = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.25;",
                                              "\tDIFFUSE_MAP = walls\\stone;", "}"});

bool Exists(const char* path) { return std::filesystem::exists(path); }

// Without the log files.
std::vector<std::string> NamesInCurrentFolder()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() != ".log")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Another editor run: a child process that does `work` and then stays until
// Stop, as an editor that keeps running.
class OtherEditor {
public:
    explicit OtherEditor(const std::function<void()>& work)
    {
        int ready[2];
        int stop[2];
        if (pipe(ready) != 0 || pipe(stop) != 0)
            return;
        pid_ = fork();
        char byte = 0;
        if (pid_ == 0) {
            close(ready[0]);
            close(stop[1]);
            work();
            (void)!write(ready[1], &byte, 1);
            (void)!read(stop[0], &byte, 1); // until the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(stop[0]);
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
        stop_ = stop[1];
    }
    ~OtherEditor() { Stop(); }
    OtherEditor(const OtherEditor&) = delete;
    OtherEditor& operator=(const OtherEditor&) = delete;

    // The run ends the way a killed one does: nothing is put back.
    void Stop()
    {
        if (stop_ < 0)
            return;
        close(stop_);
        stop_ = -1;
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
};

// Objects whose records were filled from their material files, as a mesh
// opening leaves them.
class MaterialLifecycleTest : public ::testing::Test {
public:
    ~MaterialLifecycleTest() override { core.ReleaseMesh(); }

    // One object per file; objects of the same file share its record.
    void Open(std::initializer_list<const char*> files)
    {
        AllocateSceneObjectTable(static_cast<int>(files.size()));
        for (const char* file : files) {
            SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
            object.flags = kObjectWithMaterialFlags;
            object.runtimeMaterial = MaterialCache::GetOrLoad(file);
            for (int i = 0; i + 1 < SceneObjectTable.count; ++i)
                if (SceneObjectTable.records[i].runtimeMaterial == object.runtimeMaterial)
                    object.material = SceneObjectTable.records[i].material;
            if (!object.material) {
                object.material = new MaterialRecord;
                core.LoadMaterialRecord(*object.material, object.runtimeMaterial);
            }
        }
    }
    MaterialRecord& Record(int i) { return *SceneObjectTable.records[i].material; }

    // disk\stone.mtl holds kStone and its backup cannot be written at the
    // opening, for `reason`: the saved state is kept in memory, told once;
    // then `makeRoom` runs. An edit written through is a change, a Revert
    // puts the saved state back, and so does the release after a No at the
    // close. With `writtenOnceThereIsRoom` the backup file is made as soon as
    // it can be.
    void ExpectTheSavedStateKeptInMemory(const std::string& reason, const std::function<void()>& makeRoom,
                                         bool writtenOnceThereIsRoom)
    {
        core.oneDirectory = 1; // the record's textures are not on disk: no missing-texture boxes after writes
        boxes.Answer(IDOK);
        Open({"disk\\stone.mtl"});
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown().empty() ? std::string() : boxes.Shown()[0].text,
                  "The backups of these materials could not be written; their saved states are kept in memory until "
                  "they can be, so a crash would leave the edits in the material files:\n\"disk\\stone.mtl\" (backup "
                  "\"disk\\stone_bak.mtl\"): " + reason);
        g_objectWindow.currentRow = 0;
        ASSERT_TRUE(core.ReloadCurrentMaterial()); // another fill: not told again
        EXPECT_EQ(boxes.Shown().size(), 1u);

        makeRoom();
        const auto edit = [this] {
            Record(0).ambientIntensity = 0.2f;
            core.materialsChanged = 0;
            core.WriteMaterialFile(&Record(0), nullptr);
            EXPECT_THAT(ReadFileBytes("disk/stone.mtl"), HasSubstr("AMBIENT_INTENSITY = 0.20;"));
            EXPECT_EQ(core.materialsChanged, 1) << "the file differs from its saved state";
        };
        edit();
        if (writtenOnceThereIsRoom) {
            EXPECT_EQ(ReadFileBytes("disk/stone_bak.mtl"), kStone);
        }
        EXPECT_TRUE(RestoreMaterialBackup(Record(0).backup)); // Revert, then the reload
        ASSERT_TRUE(core.ReloadCurrentMaterial());
        EXPECT_EQ(ReadFileBytes("disk/stone.mtl"), kStone);
        EXPECT_FLOAT_EQ(Record(0).ambientIntensity, 0.5f);
        edit();
        core.ReleaseMesh();
        EXPECT_EQ(ReadFileBytes("disk/stone.mtl"), kStone);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        g_objectWindow.currentRow = 1;
    }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    EditorCore core;
};

TEST_F(MaterialLifecycleTest, ReleaseRestoresUnsavedEditsKeepingTheModeAndRemovesTheBackup)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
    WriteFileBytes("stone.mtl", kEdited);
    Record(0).fileBytes = kEdited; // as the editor's write-through leaves it
    ::chmod("stone.mtl", 0640);
    core.materialsChanged = 1;
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_EQ(FileModeBits("stone.mtl"), 0640u);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
    EXPECT_EQ(SceneObjectTable.count, 0);
    EXPECT_EQ(core.materialsChanged, 0);
    EXPECT_EQ(core.undoCounter, -1);
    EXPECT_EQ(core.undoTop, -1);
}

TEST_F(MaterialLifecycleTest, ReleaseKeepsAnEditMadeOutsideAndRemovesTheBackup)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited); // saved in a text editor, never read back
    core.materialsChanged = 1;
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kEdited);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

TEST_F(MaterialLifecycleTest, SavedTextIsTheRecordsAndStaysThroughTheRelease)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    Record(0).ambientIntensity = 0.75f;
    core.materialsChanged = 1;
    EXPECT_TRUE(core.SaveMaterials());
    const std::string saved = ReadFileBytes("stone.mtl");
    EXPECT_THAT(saved, HasSubstr("AMBIENT_INTENSITY = 0.75;"));
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), saved);
    EXPECT_EQ(core.materialsChanged, 0);
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), saved);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

// A read-only file is refused once per object. One that became read-only
// after an edit was written through (a check-in) keeps that edit unsaved:
// Save Materials fails and the materials stay changed. An untouched one
// does not hold the save up. The release keeps either file.
TEST_F(MaterialLifecycleTest, ReadOnlyMaterialIsRefusedPerObjectAndKeptAtRelease)
{
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited, then read-only" : "read-only at opening");
        WriteFileBytes("stone.mtl", kStone);
        if (!edited)
            ::chmod("stone.mtl", 0444);
        Open({"stone.mtl", "stone.mtl"});
        if (edited) {
            WriteFileBytes("stone.mtl", kEdited);
            Record(0).fileBytes = kEdited;
            ::chmod("stone.mtl", 0444);
        }
        EXPECT_FALSE(RestoreMaterialBackup(Record(0).backup));
        core.materialsChanged = 1;
        boxes.Answer(IDOK);
        boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        EXPECT_EQ(core.SaveMaterials(), !edited);
        ASSERT_EQ(boxes.Shown().size(), shown + 2);
        for (std::size_t i = shown; i < boxes.Shown().size(); ++i) {
            EXPECT_EQ(boxes.Shown()[i].text, "Material stone.mtl is read-only. You should check-out it");
            EXPECT_EQ(boxes.Shown()[i].caption, "Dravolinth2000");
        }
        EXPECT_EQ(core.materialsChanged, edited ? 1 : 0);
        EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
        core.ReleaseMesh();
        EXPECT_EQ(ReadFileBytes("stone.mtl"), edited ? kEdited : kStone);
        EXPECT_FALSE(Exists("stone_bak.mtl"));
        ::chmod("stone.mtl", 0644);
        MaterialCache::Clear();
    }
}

TEST_F(MaterialLifecycleTest, RevertCopiesTheBackupOverTheFile)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited);
    EXPECT_TRUE(RestoreMaterialBackup(Record(0).backup));
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
}

TEST_F(MaterialLifecycleTest, ABackupLeftByAnotherSessionIsOffered)
{
    struct Case {
        const char* what;
        std::string backup;
        int answer; // 0: no question
        std::string file;
    };
    const Case cases[] = {
        {"restored", kEdited, IDYES, kEdited},
        {"declined", kEdited, IDNO, kStone},
        {"equal to the file", kStone, 0, kStone},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(n++);
        WriteFileBytes(name + ".mtl", kStone);
        WriteFileBytes(name + "_bak.mtl", c.backup);
        if (c.answer)
            boxes.Answer(c.answer);
        const std::size_t shown = boxes.Shown().size();
        MaterialRecord record;
        core.LoadMaterialRecord(record, MaterialCache::GetOrLoad((name + ".mtl").c_str()));
        ASSERT_EQ(boxes.Shown().size(), shown + (c.answer ? 1 : 0)) << c.what;
        if (c.answer) {
            EXPECT_EQ(boxes.Shown().back().text, "Material \"" + name +
                    ".mtl\" has a backup left by a session that did not end normally. Restore it from \"" + name +
                    "_bak.mtl\"?");
        }
        EXPECT_EQ(ReadFileBytes(name + ".mtl"), c.file) << c.what;
        EXPECT_EQ(ReadFileBytes(name + "_bak.mtl"), c.file) << c.what;
        // the runtime material is the file's
        EXPECT_FLOAT_EQ(MaterialCache::GetOrLoad((name + ".mtl").c_str())->properties.ambientIntensity,
                        c.file == kEdited ? 0.25f : 0.5f)
            << c.what;
    }
}

// The question names the material and its backup as the disk does: when the
// material's name reached its folder in another case, and when another
// program renamed the backup after the folder was listed (the backup on the
// disk is the one offered and kept; no second one is made beside it).
TEST_F(MaterialLifecycleTest, TheBackupQuestionNamesTheFilesAsTheDiskDoes)
{
    struct Case {
        const char* what;
        const char* folder;
        std::vector<std::string> files; // the material, then its backup
        const char* renamedTo;          // the backup's name given by another program; null for none
        const char* loaded;
        std::vector<std::string> after; // the folder's materials, in order
    };
    const Case cases[] = {
        {"the name in another case", "Models", {"Crate.mtl", "Crate_bak.mtl"}, nullptr, "models\\crate.mtl",
         {"Crate.mtl", "Crate_bak.mtl"}},
        {"the backup renamed since the folder was listed", "Props", {"crate.mtl", "crate_bak.mtl"},
         "Crate_bak.mtl", "props\\crate.mtl", {"Crate_bak.mtl", "crate.mtl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = c.folder;
        std::filesystem::create_directory(folder);
        WriteFileBytes(folder / c.files[0], kStone);
        WriteFileBytes(folder / c.files[1], kEdited);
        std::string backup = c.files[1];
        if (c.renamedTo) {
            ASSERT_TRUE(ResolvePath(WindowsForm(folder / backup)).exists);
            ASSERT_EQ(RunOtherProgram({"mv", (folder / backup).string(), (folder / c.renamedTo).string()}), "");
            backup = c.renamedTo;
        }
        boxes.Answer(IDNO);
        const std::size_t shown = boxes.Shown().size();
        MaterialRecord record;
        core.LoadMaterialRecord(record, MaterialCache::GetOrLoad(c.loaded));
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, "Material \"" + WindowsForm(folder / c.files[0]) +
                                                 "\" has a backup left by a session that did not end normally. "
                                                 "Restore it from \"" + WindowsForm(folder / backup) + "\"?");
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".mtl") // not the backup's lock file
                after.push_back(entry.path().filename().string());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, c.after);
    }
}

// A material's name is folded to lower case when it is loaded: each box about
// its file, and the "!.log" line of the one that is made from the same text,
// names the file as the disk does; a name the disk does not have stays as
// written.
TEST_F(MaterialLifecycleTest, TheBoxesAboutAFoldedMaterialNameTheFileAsTheDiskDoes)
{
    enum class Act { kWriteThrough, kSaveMaterials };
    struct Case {
        const char* what;
        const char* material; // as loaded
        Act act;
        bool readOnly; // else the disk is full
        std::string box;
        std::string logged; // the "!.log" file, empty when there is none
    };
    const std::string tooLarge = std::strerror(EFBIG);
    const Case cases[] = {
        {"write-through on a full disk", "models\\crate.mtl", Act::kWriteThrough, false,
         "Material file \"Models\\Crate.mtl\" could not be written: " + tooLarge,
         "\nMaterial file \"Models/Crate.mtl\" could not be written: " + tooLarge + "\n"},
        {"write-through of a new file on a full disk", "models\\new.mtl", Act::kWriteThrough, false,
         "Material file \"Models\\new.mtl\" could not be written: " + tooLarge,
         "\nMaterial file \"Models/new.mtl\" could not be written: " + tooLarge + "\n"},
        {"write-through on a read-only file", "models\\crate.mtl", Act::kWriteThrough, true,
         "Material file \"Models\\Crate.mtl\" is read-only. You should check-out it", ""},
        {"Save Materials on a full disk", "models\\crate.mtl", Act::kSaveMaterials, false,
         "These material files could not be written; their materials stay unsaved:\nModels\\Crate.mtl: " + tooLarge,
         ""},
        {"Save Materials on a read-only file", "models\\crate.mtl", Act::kSaveMaterials, true,
         "Material Models\\Crate.mtl is read-only. You should check-out it", ""},
    };
    constexpr std::size_t kRoom = 128; // for the log line, not for the material's text
    core.oneDirectory = 1; // the record's textures are not on disk: no missing-texture boxes after writes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        std::filesystem::create_directory("Models");
        WriteFileBytes("Models/Crate.mtl", kStone);
        Open({c.material});
        g_objectWindow.currentRow = 0;
        Record(0).ambientIntensity = 0.75f;
        ASSERT_GT(WriteMaterialText(Record(0))->size(), kRoom);
        core.materialsChanged = 1;
        if (c.readOnly)
            ::chmod("Models/Crate.mtl", 0444);
        CloseLogFiles(); // "!.log" opens in this folder
        boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        {
            std::optional<FileSizeLimit> full;
            if (!c.readOnly)
                full.emplace(kRoom);
            if (c.act == Act::kWriteThrough)
                core.WriteMaterialFile(&Record(0), nullptr);
            else
                core.SaveMaterials();
        }
        CloseLogFiles();
        EXPECT_EQ(Exists("!.log") ? ReadFileBytes("!.log") : std::string(), c.logged);
        ::chmod("Models/Crate.mtl", 0644);
        core.ReleaseMesh();
        MaterialCache::Clear();
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.box);
    }
    g_objectWindow.currentRow = 1;
}

TEST_F(MaterialLifecycleTest, ThisRunsOwnBackupRaisesNoQuestion)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited); // an edit, then Reload Material
    core.LoadMaterialRecord(Record(0), SceneObjectTable.records[0].runtimeMaterial);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kEdited);
}

TEST_F(MaterialLifecycleTest, AFailedWriteAtAnyStepLeavesTheMaterialWhole)
{
    struct Case {
        const char* what;
        std::function<void(MaterialLifecycleTest&)> before;
        std::function<void(MaterialLifecycleTest&)> failing;
        std::string file;
        std::string backup; // empty: none
    };
    const Case cases[] = {
        {"fill", [](MaterialLifecycleTest&) {},
            [](MaterialLifecycleTest& t) {
                t.boxes.Answer(IDOK); // the backup kept in memory
                t.Open({"stone.mtl"});
            },
            kStone, ""},
        {"save",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                t.Record(0).ambientIntensity = 0.75f;
            },
            [](MaterialLifecycleTest& t) {
                t.boxes.Answer(IDOK); // the file that was not written
                EXPECT_FALSE(t.core.SaveMaterials());
            },
            kStone, kStone},
        {"revert",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                WriteFileBytes("stone.mtl", kEdited);
            },
            [](MaterialLifecycleTest& t) { RestoreMaterialBackup(t.Record(0).backup); }, kEdited, kStone},
        {"release",
            [](MaterialLifecycleTest& t) {
                t.Open({"stone.mtl"});
                WriteFileBytes("stone.mtl", kEdited);
                t.Record(0).fileBytes = kEdited;
            },
            [](MaterialLifecycleTest& t) { t.core.ReleaseMesh(); }, kEdited, kStone},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("stone_bak.mtl");
        WriteFileBytes("stone.mtl", kStone);
        c.before(*this);
        {
            FileSizeLimit limit(16);
            c.failing(*this);
        }
        EXPECT_EQ(ReadFileBytes("stone.mtl"), c.file) << c.what;
        if (c.backup.empty()) {
            EXPECT_FALSE(Exists("stone_bak.mtl")) << c.what;
        } else {
            EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), c.backup) << c.what;
        }
        core.ReleaseMesh();
        MaterialCache::Clear();
    }
}

// What stands where the backup belongs and is no regular file is read as no
// backup, at once: the material is filled, nothing is offered (the backup is
// kept in memory, as it cannot be written there), and the file stays as it
// was. A folder and what it holds outlive the release.
TEST_F(MaterialLifecycleTest, NoRegularFileInTheBackupsPlaceIsABackup)
{
    const struct {
        const char* what;
        std::function<void()> make;
        bool holdsAFile;
    } cases[] = {
        {"folder",
            [] {
                std::filesystem::create_directory("stone_bak.mtl");
                WriteFileBytes("stone_bak.mtl/kept.txt", "kept");
            },
            true},
        {"fifo", [] { ASSERT_EQ(::mkfifo("stone_bak.mtl", 0600), 0) << std::strerror(errno); }, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("stone_bak.mtl");
        WriteFileBytes("stone.mtl", kStone);
        c.make();
        boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        Open({"stone.mtl"});
        EXPECT_FLOAT_EQ(Record(0).ambientIntensity, 0.5f) << c.what;
        ASSERT_EQ(boxes.Shown().size(), shown + 1) << c.what;
        EXPECT_THAT(boxes.Shown().back().text, HasSubstr("could not be written; their saved states are kept in memory"))
            << c.what;
        core.ReleaseMesh();
        MaterialCache::Clear();
        EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone) << c.what;
        if (c.holdsAFile) {
            EXPECT_EQ(ReadFileBytes("stone_bak.mtl/kept.txt"), "kept") << c.what;
        }
    }
}

// An empty folder where the backup belongs: it stays through it all, and
// so does the saved state, in memory.
TEST_F(MaterialLifecycleTest, ABackupThatCannotBeWrittenForAFolderInItsPlaceIsKeptInMemory)
{
    std::filesystem::create_directories("disk/stone_bak.mtl");
    WriteFileBytes("disk/stone.mtl", kStone);
    ExpectTheSavedStateKeptInMemory(std::strerror(EACCES), [] {}, false);
    EXPECT_TRUE(std::filesystem::is_directory("disk/stone_bak.mtl"));
    EXPECT_TRUE(std::filesystem::is_empty("disk/stone_bak.mtl"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("disk"), {}), 2) << "no lock file left";
}

// A disk that is really full at the opening, and has room again before the
// edit: the backup file is made then.
TEST_F(MaterialLifecycleTest, ABackupThatCannotBeWrittenOnAFullDiskIsKeptInMemoryUntilThereIsRoom)
{
    SmallTmpfs disk(dir.Path() / "disk", 256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "no file system can be mounted here: " << disk.Refusal();
    WriteFileBytes("disk/stone.mtl", kStone);
    disk.Fill();
    ExpectTheSavedStateKeptInMemory(std::strerror(ENOSPC), [&disk] { disk.Free(); }, true);
    EXPECT_FALSE(Exists("disk/stone_bak.mtl"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("disk"), {}), 1) << "no lock file left";
}

// A material file that cannot be written stays unsaved; a backup that cannot
// be written is kept in memory, and the save goes through.
TEST_F(MaterialLifecycleTest, SaveMaterialsTellsWhatItCouldNotWriteAndKeepsOnlyAnUnwrittenFileUnsaved)
{
    const std::string tooLarge = std::strerror(EFBIG);
    struct Case {
        const char* what;
        bool writtenThrough; // the file already holds the edit
        std::string told;
    };
    const Case cases[] = {
        {"the file", false,
         "These material files could not be written; their materials stay unsaved:\nstone.mtl: " + tooLarge},
        {"the backup", true,
         "The backups of these materials could not be written; their saved states are kept in memory until they can "
         "be, so a crash would leave the edits in the material files:\n\"stone.mtl\" (backup \"stone_bak.mtl\"): " +
             tooLarge},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("stone_bak.mtl");
        WriteFileBytes("stone.mtl", kStone);
        Open({"stone.mtl"});
        Record(0).ambientIntensity = 0.75f;
        const std::string text = *WriteMaterialText(Record(0));
        if (c.writtenThrough) {
            WriteFileBytes("stone.mtl", text);
            Record(0).fileBytes = text;
        }
        core.materialsChanged = 1;
        boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        {
            FileSizeLimit full(16);
            EXPECT_EQ(core.SaveMaterials(), c.writtenThrough) << c.what;
        }
        ASSERT_EQ(boxes.Shown().size(), shown + 1) << c.what;
        EXPECT_EQ(boxes.Shown().back().text, c.told) << c.what;
        EXPECT_EQ(boxes.Shown().back().caption, "Dravolinth2000");
        EXPECT_EQ(core.materialsChanged, c.writtenThrough ? 0 : 1) << c.what;
        core.ReleaseMesh();
        EXPECT_EQ(ReadFileBytes("stone.mtl"), c.writtenThrough ? text : kStone)
            << c.what << ": an old backup never goes back over the saved file";
        EXPECT_FALSE(Exists("stone_bak.mtl")) << c.what;
        MaterialCache::Clear();
    }
}

TEST_F(MaterialLifecycleTest, AMaterialThatCouldNotBeSavedKeepsItsLastSavedBackup)
{
    WriteFileBytes("stone.mtl", kStone);
    Open({"stone.mtl"});
    WriteFileBytes("stone.mtl", kEdited); // an earlier edit, written through
    Record(0).fileBytes = kEdited;
    boxes.Answer(IDOK);
    {
        FileSizeLimit full(kEdited.size() + 16); // room for a copy of the file, not for the record's text
        EXPECT_FALSE(core.SaveMaterials());
    }
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kEdited);
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
}

TEST_F(MaterialLifecycleTest, ADeclinedBackupThatCouldNotBeReplacedNeverGoesBack)
{
    WriteFileBytes("stone.mtl", kStone);
    WriteFileBytes("stone_bak.mtl", kEdited); // left by a run that is gone
    boxes.Answer(IDNO);
    boxes.Answer(IDOK); // the backup kept in memory
    {
        FileSizeLimit full(16);
        Open({"stone.mtl"});
    }
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);
    EXPECT_FALSE(Exists("stone_bak.mtl"));
}

TEST_F(MaterialLifecycleTest, ABackupBelongsToTheEditorThatMadeIt)
{
    WriteFileBytes("stone.mtl", kStone);
    OtherEditor other([this] {
        Open({"stone.mtl"});
        WriteFileBytes("stone.mtl", kEdited); // its edit, written through
    });
    boxes.Answer(IDOK);
    Open({"stone.mtl"});
    ASSERT_EQ(boxes.Shown().size(), 1u) << "no question whether to restore";
    EXPECT_EQ(boxes.Shown()[0].text, "These materials are being edited in another editor; their backups belong to "
                                     "that editor, so changes made here cannot be reverted:\n"
                                     "\"stone.mtl\" (backup \"stone_bak.mtl\")");
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    core.LoadMaterialRecord(Record(0), SceneObjectTable.records[0].runtimeMaterial); // Reload Material
    EXPECT_EQ(boxes.Shown().size(), 1u) << "told once";
    EXPECT_FALSE(RestoreMaterialBackup(Record(0).backup)) << "a revert takes nothing from it either";
    Record(0).ambientIntensity = 0.75f;
    EXPECT_TRUE(core.SaveMaterials()) << "its own file is saved; the backup is not its to make";
    const std::string saved = *WriteMaterialText(Record(0));
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), saved);
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone) << "the other editor's backup: neither overwritten nor removed";

    other.Stop(); // its run is gone: the backup it left is stale
    boxes.Answer(IDNO);
    Open({"stone.mtl"});
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_THAT(boxes.Shown()[1].text, HasSubstr("has a backup left by a session that did not end normally"));
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), saved) << "now this run's";
    core.ReleaseMesh();
    EXPECT_EQ(ReadFileBytes("stone.mtl"), saved);
    EXPECT_EQ(NamesInCurrentFolder(), std::vector<std::string>{"stone.mtl"}) << "no backup and no lock file left";
}

// Reload Material, and Revert, which reloads, fill the record again: a backup
// whose editor has gone since is offered then, and after a restore the rows
// and the record are on the material loaded again from the restored file.
TEST_F(MaterialLifecycleTest, ABackupRestoredOnReloadIsTheMaterialOfEveryRow)
{
    core.textureFolder = "Textures"; // the reload checks the record's textures
    WriteDefaultMapTextures("Textures");
    std::filesystem::create_directories("Textures/walls");
    WriteFileBytes("Textures/walls/stone.tga", MakeTgaFile({2, 0, 1, 1, 24, 0x20, "", std::string(3, '\x40')}));
    WriteFileBytes("stone.mtl", kStone);
    OtherEditor other([this] {
        Open({"stone.mtl"});
        WriteFileBytes("stone.mtl", kEdited); // its edit, written through
    });
    boxes.Answer(IDOK); // being edited in another editor
    Open({"stone.mtl", "stone.mtl"});
    other.Stop(); // killed: its backup is stale
    boxes.Answer(IDYES);
    g_objectWindow.currentRow = 1;
    ASSERT_TRUE(core.ReloadCurrentMaterial());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "Material \"stone.mtl\" has a backup left by a session that did not end "
                                     "normally. Restore it from \"stone_bak.mtl\"?");
    EXPECT_EQ(ReadFileBytes("stone.mtl"), kStone);

    const int cached = MaterialCache::GetCount();
    Material* stone = MaterialCache::GetOrLoad("stone.mtl");
    EXPECT_EQ(MaterialCache::GetCount(), cached);
    for (int i = 0; i < SceneObjectTable.count; ++i)
        EXPECT_EQ(SceneObjectTable.records[i].runtimeMaterial, stone) << i;
    EXPECT_FLOAT_EQ(Record(1).ambientIntensity, 0.5f);
    EXPECT_EQ(Record(1).maps[kMapDiffuse].textureHandle, stone->diffuseTexture);

    Record(1).ambientIntensity = 0.75f;
    core.WriteMaterialFile(&Record(1), nullptr);
    EXPECT_EQ(ReadFileBytes("stone.mtl"), *WriteMaterialText(Record(1)));
    EXPECT_EQ(ReadFileBytes("stone_bak.mtl"), kStone);
    stone = MaterialCache::GetOrLoad("stone.mtl");
    EXPECT_EQ(MaterialCache::GetCount(), cached);
    EXPECT_FLOAT_EQ(stone->properties.ambientIntensity, 0.75f);
    for (int i = 0; i < SceneObjectTable.count; ++i)
        EXPECT_EQ(SceneObjectTable.records[i].runtimeMaterial, stone) << i;
    g_objectWindow.currentRow = 1;
}

TEST_F(MaterialLifecycleTest, BrushMaterialsComeFromBelowTheMaterialFolder)
{
    struct Case {
        const char* path;
        const char* file; // where the material stands
    };
    const Case cases[] = {
        {"level\\BRUSHES\\rock\\a.mtl", "materials/rock/a.mtl"},
        {"Level\\Brushes\\b.mtl", "materials/b.mtl"},
        {"x\\level\\brushes\\c.mtl", "x/level/brushes/c.mtl"},  // not a leading part
        {"Level\\BrushesOld\\d.mtl", "level/brushesold/d.mtl"}, // not a whole folder name
    };
    for (const char* folder : {"materials/rock", "x/level/brushes", "level/brushesold"})
        std::filesystem::create_directories(folder);
    g_editorCore.brushesFolder = "Level\\Brushes";
    g_editorCore.materialFolder = "materials";
    for (const Case& c : cases) {
        Material* material = LoadEditorMaterialForTexture(c.path);
        ASSERT_NE(material, nullptr) << c.path;
        const std::string stem = std::filesystem::path(c.file).stem().string();
        EXPECT_EQ(ReadFileBytes(c.file), DefaultMaterialText(("\\" + stem).c_str())) << c.path;
    }
    WriteFileBytes("materials/rock/a.mtl", kStone);
    LoadEditorMaterialForTexture("LEVEL\\brushes\\rock\\a.mtl");
    EXPECT_EQ(ReadFileBytes("materials/rock/a.mtl"), kStone) << "an existing material is left alone";
    g_editorCore.brushesFolder.clear();
    g_editorCore.materialFolder.clear();
    MaterialCache::Clear();
}

TEST_F(MaterialLifecycleTest, OneDirectoryGivesTheMeshFolderItsTexturesMaterials)
{
    std::filesystem::create_directories("meshes/Textures");
    WriteFileBytes("meshes/Textures/stone.tga", "");
    WriteFileBytes("meshes/Textures/wood.tga", "");
    WriteFileBytes("meshes/wood.mtl", kStone);
    char here[512] = {};
    GetCurrentDirectoryA(sizeof here, here);
    const std::string folder = std::string(here) + "\\meshes";
    const std::string mesh = folder + "\\m.msh";

    core.ScanMaterialDirectory(mesh.c_str());
    EXPECT_EQ(core.meshFolder, folder);
    EXPECT_FALSE(Exists("meshes/stone.mtl")) << "only with one directory";

    core.oneDirectory = 1;
    core.ScanMaterialDirectory(mesh.c_str());
    EXPECT_EQ(core.textureFolder, folder + "\\Textures");
    EXPECT_EQ(ReadFileBytes(dir.Path() / "meshes/stone.mtl"), DefaultMaterialText("\\stone"));
    EXPECT_EQ(ReadFileBytes(dir.Path() / "meshes/wood.mtl"), kStone);
}

} // namespace
