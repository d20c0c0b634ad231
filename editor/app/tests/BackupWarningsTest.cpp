#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/materials/MaterialRecord.h"
#include "platform/win32/WinPath.h"
#include "testing/OtherRunLock.h"

#include <cstring>
#include <filesystem>

namespace {

using BackupWarningsTest = MeshSceneTest;

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// Opening a mesh tells in one box the materials that another editor has
// open, and in one more those whose backups no lock can protect; a later
// fill of the same materials, or a later opening, tells nothing again.
TEST_F(BackupWarningsTest, AMeshsMaterialsAreToldInOneBoxForEachKind)
{
    for (const char* name : {"stone", "wood", "iron", "brick", "slate"})
        WriteFileBytes(std::string(name) + ".mtl", "");
    const OtherRunLock stone(".stone_bak.mtl.lock");
    const OtherRunLock wood(".wood_bak.mtl.lock");
    ASSERT_TRUE(stone.Held() && wood.Held());
    // lock files that cannot be opened: here links that lead back to themselves
    std::filesystem::create_symlink(".iron_bak.mtl.lock", ".iron_bak.mtl.lock");
    std::filesystem::create_symlink(".slate_bak.mtl.lock", ".slate_bak.mtl.lock");
    CapturedDebugOutput output;
    boxes.Answer(IDOK);
    boxes.Answer(IDOK);
    ASSERT_TRUE(Open("wall.msh", MeshOf({ObjectWithFaceValues("Stone", {1}, "stone"),
                                         ObjectWithFaceValues("Wood", {1}, "wood"),
                                         ObjectWithFaceValues("Iron", {1}, "iron"),
                                         ObjectWithFaceValues("Brick", {1}, "brick"),
                                         ObjectWithFaceValues("Slate", {1}, "slate")})));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "These materials are being edited in another editor; their backups belong to "
                                     "that editor, so changes made here cannot be reverted:\n"
                                     "\"stone.mtl\" (backup \"stone_bak.mtl\")\n"
                                     "\"wood.mtl\" (backup \"wood_bak.mtl\")");
    const std::string loop = std::strerror(ELOOP);
    EXPECT_EQ(boxes.Shown()[1].text, "The backups of these materials cannot be protected from another editor, as "
                                     "their lock files cannot be used:\n"
                                     "\"iron.mtl\" (backup \"iron_bak.mtl\"): " + loop + "\n"
                                     "\"slate.mtl\" (backup \"slate_bak.mtl\"): " + loop);
    for (const auto& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "Dravolinth2000");
        EXPECT_EQ(box.flags, unsigned(MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL));
    }
    const std::string iron = ToPosixPath("iron_bak.mtl");
    const std::string said = "Backup " + iron + " cannot be protected from another editor: lock file " +
                             ToPosixPath(".iron_bak.mtl.lock") + ": " + loop;
    EXPECT_EQ(Count(output.Text(), said), 1u) << output.Text();
    EXPECT_EQ(ReadFileBytes("iron_bak.mtl"), "") << "the backup is made all the same";

    for (const char* name : {"Stone", "Iron"}) // Reload Material
        core.LoadMaterialRecord(*Record(name).material, Record(name).runtimeMaterial);
    EXPECT_EQ(boxes.Shown().size(), 2u) << "told once";
    EXPECT_EQ(Count(output.Text(), said), 1u);

    // closed and opened again: every backup is claimed afresh, and told no more
    core.ReleaseMesh();
    ASSERT_FALSE(std::filesystem::exists("iron_bak.mtl"));
    ASSERT_TRUE(core.OpenFile("wall.msh"));
    EXPECT_EQ(boxes.Shown().size(), 2u) << "told once";
    EXPECT_EQ(Count(output.Text(), said), 1u);
    EXPECT_EQ(ReadFileBytes("iron_bak.mtl"), "");
}
