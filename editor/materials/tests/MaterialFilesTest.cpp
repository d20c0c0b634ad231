/*
 * Writes the material of a one-object scene to disk and checks the three things a write can touch:
 * the file's bytes, the materialsChanged flag and the runtime material in the object's row. SetUp
 * puts equal bytes in brick.mtl and brick_bak.mtl and loads the record from the first, so a test
 * starts with the flag at 0 and changes the record, the file mode or the room on the disk before
 * it calls WriteMaterialFile. Message boxes are answered from a script, queued before the call
 * that shows them.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/tests/CurrentMaterialScene.h"
#include "editor/uv/ObjectWindow.h"
#include "foundation/TextScript.h"
#include "platform/win32/MessageBox.h"
#include "render/MaterialCache.h"
#include "testing/FileSizeLimit.h"
#include "testing/MaterialFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const std::string kPlain = MaterialFileText({"#Basic Material Properties", "{", "\tAMBIENT_INTENSITY = 0.5;",
                                             "\tDIFFUSE_MAP = walls\\brick;", "}"});

// One object with a material loaded from a file beside its backup.
class MaterialFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextScript script(EDITOR_RESOURCE_DIR "/dravolinth.dfo");
        ReadShaderFunctions(script, core.shaderFunctionCount, core.shaderEnumCount);
        // core is the fixture's own EditorCore, so the global one has to be given the count
        // separately.
        g_editorCore.shaderFunctionCount = core.shaderFunctionCount;
        WriteFileBytes("brick.mtl", kPlain);
        WriteFileBytes("brick_bak.mtl", kPlain);
        core.oneDirectory = 1; // the record's textures are not on disk: no missing-texture boxes after writes
        runtime = MakeCurrentMaterialScene(core, *record, "brick.mtl");
    }
    // The object's row points at the record without owning it, so the scene goes while the fixture
    // still holds the record.
    void TearDown() override { ReleaseCurrentMaterialScene(); }
    // A reload puts a new pointer in the row, while runtime keeps the one from SetUp. The tests
    // compare runtime by address and do not read through it afterwards.
    Material* Current() const { return SceneObjectTable.records[0].runtimeMaterial; }

    // Declared first and so destroyed last: the other members are gone before the folder is.
    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    EditorCore core;
    std::unique_ptr<MaterialRecord> record = std::make_unique<MaterialRecord>();
    Material* runtime = nullptr;
};

} // namespace

TEST_F(MaterialFilesTest, LoadingTakesValuesAndTheShortName)
{
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.5f);
    EXPECT_EQ(record->maps[kMapDiffuse].name, "walls\\brick");
    EXPECT_EQ(record->materialName, "brick");
    EXPECT_EQ(core.GetTextureName(-1), "");
    EXPECT_EQ(core.GetTextureName(2047), "") << "an empty slot";
}

TEST_F(MaterialFilesTest, AChangedRecordIsWrittenComparedAndReloaded)
{
    record->ambientIntensity = 0.25f;
    // Two nulls stand for the current material and its own file.
    core.WriteMaterialFile(nullptr, nullptr);
    const std::string written = ReadFileBytes("brick.mtl");
    EXPECT_EQ(written, *WriteMaterialText(*record));
    EXPECT_NE(written.find("AMBIENT_INTENSITY = 0.25;"), std::string::npos);
    EXPECT_EQ(core.materialsChanged, 1) << "differs from the backup";
    EXPECT_NE(Current(), runtime) << "the runtime material is a new one";
    EXPECT_FLOAT_EQ(Current()->properties.ambientIntensity, 0.25f);
    // The reload replaced the cached material; a second entry would mean the old one was left
    // behind.
    EXPECT_EQ(MaterialCache::GetCount(), 1);
}

TEST_F(MaterialFilesTest, EqualBytesAreNotRewrittenNorRefusedButStillReloaded)
{
    // The file has to hold the exact text the unchanged record would give. kPlain is written by
    // hand and need not match it byte for byte.
    const std::string text = *WriteMaterialText(*record);
    WriteFileBytes("brick.mtl", text);
    WriteFileBytes("brick_bak.mtl", text);
    // Read-only makes the order visible: the bytes are compared before the mode is looked at, or
    // this call would show the box of AReadOnlyTargetIsRefused.
    chmod("brick.mtl", 0444);
    core.WriteMaterialFile(nullptr, nullptr);
    EXPECT_TRUE(boxes.Shown().empty()) << "selecting an object writes nothing";
    EXPECT_EQ(core.materialsChanged, 0) << "equal to the backup keeps the flag";
    EXPECT_NE(Current(), runtime);
    chmod("brick.mtl", 0644);
}

TEST_F(MaterialFilesTest, AReadOnlyTargetIsRefused)
{
    record->ambientIntensity = 0.75f;
    chmod("brick.mtl", 0444);
    boxes.Answer(IDOK);
    core.WriteMaterialFile(nullptr, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Material file \"brick.mtl\" is read-only. You should check-out it");
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    EXPECT_EQ(boxes.Shown()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    EXPECT_EQ(ReadFileBytes("brick.mtl"), kPlain);
    EXPECT_EQ(Current(), runtime) << "nothing reloaded";
    chmod("brick.mtl", 0644);
}

TEST_F(MaterialFilesTest, AFailedWriteIsToldOnceAndTheEditStaysUnsaved)
{
    const std::string told = "Material file \"brick.mtl\" could not be written: " + std::string(std::strerror(EFBIG));
    boxes.Answer(IDOK);
    {
        // The record's text is longer than 16 bytes, so writing it fails with EFBIG. The block
        // ends the limit before the file is read and written again.
        FileSizeLimit full(16);
        record->ambientIntensity = 0.25f;
        core.WriteMaterialFile(nullptr, nullptr);
        record->ambientIntensity = 0.3f; // the next keystroke
        core.WriteMaterialFile(nullptr, nullptr);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u) << "once, not at every keystroke";
    EXPECT_EQ(boxes.Shown()[0].text, told);
    EXPECT_EQ(boxes.Shown()[0].caption, "Dravolinth2000");
    EXPECT_EQ(boxes.Shown()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    EXPECT_EQ(ReadFileBytes("brick.mtl"), kPlain);
    EXPECT_FLOAT_EQ(record->ambientIntensity, 0.3f) << "the edit stays in the record";
    EXPECT_EQ(core.materialsChanged, 1) << "and counts as unsaved";

    // This success also ends the silence after the first failure, which is why the next failing
    // write shows a second box.
    core.WriteMaterialFile(nullptr, nullptr);
    EXPECT_EQ(ReadFileBytes("brick.mtl"), *WriteMaterialText(*record)) << "written once there is room";
    boxes.Answer(IDOK);
    {
        FileSizeLimit full(16);
        record->ambientIntensity = 0.4f;
        core.WriteMaterialFile(nullptr, nullptr);
    }
    ASSERT_EQ(boxes.Shown().size(), 2u) << "told again after a write that succeeded";
    EXPECT_EQ(boxes.Shown()[1].text, told);
}

TEST_F(MaterialFilesTest, AnInvalidShaderLeavesTheFile)
{
    // The flag is set with no shader to go with it. The write stops before it reaches the file,
    // and without a write there is no reload.
    record->procedural = 1;
    core.WriteMaterialFile(nullptr, nullptr);
    EXPECT_EQ(ReadFileBytes("brick.mtl"), kPlain);
    EXPECT_EQ(Current(), runtime);
}

TEST_F(MaterialFilesTest, ACopyElsewhereIsNeitherComparedNorReloaded)
{
    record->ambientIntensity = 0.25f;
    core.WriteMaterialFile(record.get(), "copy.mtl");
    EXPECT_EQ(ReadFileBytes("copy.mtl"), *WriteMaterialText(*record));
    EXPECT_EQ(ReadFileBytes("brick.mtl"), kPlain);
    // The copy's bytes differ from brick_bak.mtl, but a file of another name says nothing about
    // whether the material itself is saved.
    EXPECT_EQ(core.materialsChanged, 0);
    EXPECT_EQ(Current(), runtime);
}

TEST_F(MaterialFilesTest, NoRuntimeMaterialWritesNothing)
{
    // The missing runtime material stops the write even though a target file is named.
    SceneObjectTable.records[0].runtimeMaterial = nullptr;
    record->ambientIntensity = 0.25f;
    core.WriteMaterialFile(nullptr, "copy.mtl");
    EXPECT_FALSE(std::filesystem::exists("copy.mtl"));
}

TEST_F(MaterialFilesTest, DefaultMaterial)
{
    EditorCore::WriteDefaultMaterial("new.mtl", "walls\\new");
    EXPECT_EQ(ReadFileBytes("new.mtl"), DefaultMaterialText("walls\\new"));
    // A folder that does not exist is not created on the way; the call just leaves nothing behind.
    EditorCore::WriteDefaultMaterial("missing\\folder\\x.mtl", nullptr);
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

// A material whose read fails gives no bytes, not those read before: a link
// to this process's memory opens as a regular file, and its first read, at
// address 0, fails with EIO.
TEST(MaterialFileBytes, AFailedReadGivesNoBytes)
{
    TempDir dir;
    WriteFileBytes("Brick.mtl", kPlain);
    std::filesystem::create_symlink("/proc/self/mem", "Memory.mtl");
    // The name differs from the disk's in case and is still found, so the empty result below comes
    // from the failed read and not from the lookup.
    EXPECT_EQ(ReadMaterialBytes("brick.MTL"), kPlain);
    const std::optional<std::string> bytes = ReadMaterialBytes("memory.mtl");
    // The size is evaluated only if the expectation fails, and then there is a value to read it
    // from.
    EXPECT_FALSE(bytes) << bytes->size() << " bytes";
}
