/*
 * Writes the sample game with WriteSampleGame and reads it back through the project's own loaders.
 * The fixture produces a full game for each of its tests and makes that folder current, so the
 * tests open files by relative path and read settings from the fixture's registry store. Most
 * tests check one kind of file; two others write again and compare the whole folder byte for byte.
 * The last test stands outside the fixture because there the writer has to refuse.
 */
#include "tools/sample-game/SampleGame.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "effects/animation/AnimationPack.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialText.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/ParticleSystemFile.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/LogChannels.h"
#include "foundation/TextScript.h"
#include "foundation/RegistryKey.h"
#include "foundation/TgaImage.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/MaterialRoundTrip.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Maps each file's relative path to its contents, so two snapshots can be compared directly.
// Folders are not recorded, so an empty one makes no difference.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = ReadFileBytes(entry.path().string());
    return files;
}

// The sample written into the test's folder, its store beside it; the
// reading tests run with the game folder as the current directory.
class SampleGameTest : public RenderDeviceTest {
protected:
    void SetUp() override
    {
        // Taken before the current folder changes below. The path is absolute, so tests can still
        // use it afterwards to write the game again.
        root = std::filesystem::current_path() / "game";
        std::string error;
        ASSERT_TRUE(WriteSampleGame(root.string(), registry.File().string(), error)) << error;
        std::filesystem::current_path(root);
    }
    void TearDown() override
    {
        // The caches are reached through static calls and outlast the fixture, so they are emptied
        // here; otherwise the next test could be given entries loaded from this one's files.
        MaterialCache::Clear();
        MeshCache::ReleaseAll();
    }

    TempRegistry registry;
    std::filesystem::path root;
};

TEST_F(SampleGameTest, CrateLevelsReadBackWithTheirSidesAndTheBottomUnmapped)
{
    Mesh* crate = MeshCache::FindOrLoad("Models\\crate.msh", kMeshLoadEditorData, 0);
    ASSERT_EQ(crate->GetObjectCount(), 3);
    EXPECT_STREQ(crate->GetObjectName(0), "crate");
    EXPECT_STREQ(crate->GetTextureName(1), "panel");
    EXPECT_STREQ(crate->GetTextureOverride(2), "fire");
    const MeshObjectLevel& level0 = crate->Object(0, 0);
    // Each side is 2 x 2 squares of two triangles, so 6 x 8 = 48 faces; the next level has one
    // square a side, 6 x 2 = 12.
    EXPECT_EQ(level0.faceCount, 48);
    EXPECT_EQ(crate->Object(1, 0).faceCount, 12);
    // The set drops repeats: this shows that exactly the values 0 to 5 occur, not how many faces
    // carry each.
    EXPECT_EQ(std::set<int>(level0.faceValues.begin(), level0.faceValues.end()), (std::set<int>{0, 1, 2, 3, 4, 5}));
    int unmapped = 0;
    for (const MeshTexCoord& uv : level0.texCoords)
        unmapped += uv.u < -1233.0f && uv.v < -1233.0f;
    EXPECT_EQ(unmapped, 9); // the bottom's 3 x 3 corners
}

TEST_F(SampleGameTest, MaterialsLoadWithEveryMapPresent)
{
    ASSERT_TRUE(OpenWindowed());
    for (const char* name : {"Models\\crate.mtl", "Models\\panel.mtl", "Models\\skin.mtl"})
        EXPECT_NE(MaterialCache::GetOrLoad(name), nullptr) << name;
    // A loaded material alone does not show that its maps were found, so the absence of this log
    // is checked as well; on failure its text becomes the message.
    EXPECT_FALSE(std::filesystem::exists("missing_files.log")) << ReadFileBytes("missing_files.log");
}

// The Material Editor writes the current material back at every refresh,
// and exit asks to save when a file differs from its backup: the sample's
// files must be what the editor writes for them, and their specular power
// inside the editor's 1 to 16.
TEST_F(SampleGameTest, MaterialsAreWrittenBackByteForByte)
{
    TextScript script(kShaderFunctionFile);
    ASSERT_TRUE(script.IsLoaded());
    ReadShaderFunctions(script, g_editorCore.shaderFunctionCount, g_editorCore.shaderEnumCount);
    for (const char* name : {"Models/crate.mtl", "Models/panel.mtl", "Models/skin.mtl"}) {
        const std::string text = ReadFileBytes(name);
        const RuntimeMaterialParse runtime = ParseMaterialAsRuntime(text);
        auto record = std::make_unique<MaterialRecord>();
        // The text is used twice: the runtime parse supplies the properties and the procedural
        // part, and this call combines them with the raw text to fill the editor's record.
        ReadMaterialText(text, runtime.properties, runtime.procedural, *record);
        EXPECT_GE(record->specularPower, 1.0f) << name;
        // The writer returns an optional, so a refusal to write fails this comparison just as a
        // differing byte does.
        EXPECT_EQ(WriteMaterialText(*record), std::optional<std::string>(text)) << name;
    }
}

TEST_F(SampleGameTest, WalkClipCarriesItsSoundAndParticleEvents)
{
    // The caller owns this clip and deletes it at the end, unlike the crate mesh, which stays with
    // its cache.
    KeyframeAnimation* walk = LoadAnimationClip("Models\\walk.ani", 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->GetLength(), 1.0f);
    EXPECT_EQ(walk->GetObjectCount(), 4);
    EXPECT_EQ(walk->GetSoundEventCount(), 1);
    EXPECT_EQ(walk->GetParticleEventCount(), 1);
    delete walk;
}

TEST_F(SampleGameTest, PackHoldsTheWalkClip)
{
    // With the file name alone the constructor opens an existing pack; the sample writer passes a
    // folder as well to build one.
    AnimationPack pack("output.pck");
    ASSERT_EQ(pack.GetClipCount(), 1);
    const int walk = pack.FindClip("Models\\walk.ani");
    // A negative index means the name was not found; the message then shows the name the pack does
    // hold.
    ASSERT_GE(walk, 0) << pack.GetClipName(0);
    EXPECT_NE(pack.LoadClipRecord(walk), nullptr);
}

TEST_F(SampleGameTest, FireSystemReadsBackAndBurnsInTheEngine)
{
    ParticleSystemRead fire = ReadParticleSystemFile("Models\\Particles\\fire.psf");
    ASSERT_EQ(fire.emitters.size(), 2u);
    EXPECT_EQ(fire.emitters[0]->name, "flames");
    // The emitter was given only flame00.tga, so a count of 4 shows that the frames up to flame03
    // were picked up with it.
    EXPECT_EQ(fire.emitters[0]->params.frameCount, 4);
    EXPECT_EQ(fire.emitters[1]->name, "smoke");
    EXPECT_FALSE(fire.curvesRepaired);

    // Clears systems left from earlier, so that the live count below belongs to this fire alone.
    DestroyAllParticleSystems();
    const std::int32_t id = CreateParticleSystem(0.0f, "Models\\Particles\\fire.psf", {0, 0, 0});
    ASSERT_NE(id, -1);
    // The first argument is the running time, from 0.04 to 0.4, not the length of a step. The end
    // lies below the shortest flame life, 1.0 - 0.25 = 0.75, so flames born on the way are still
    // alive when counted.
    for (int step = 1; step <= 10; ++step)
        UpdateParticleWorld(0.04f * step, nullptr);
    EXPECT_GT(LiveParticleCount(), 0);
    DestroyAllParticleSystems();
    CloseLogFiles();
}

TEST_F(SampleGameTest, ShaderFunctionsAndThePanelStagesReadBack)
{
    TextScript script(kShaderFunctionFile);
    ASSERT_TRUE(script.IsLoaded());
    std::int32_t functions = 0, enums = 0;
    ReadShaderFunctions(script, functions, enums);
    // Guards the three table reads below. More functions may follow, but these three have to come
    // first and in this order.
    ASSERT_GE(functions, 3);
    EXPECT_EQ(ShaderFunctionTable[0].name, "TextureBlend");
    EXPECT_EQ(ShaderFunctionTable[1].name, "SrcBlend");
    EXPECT_EQ(ShaderFunctionTable[2].name, "DestBlend");

    const std::string panel = ReadFileBytes("Models/panel.mtl");
    EXPECT_NE(panel.find("#Stage01"), std::string::npos) << panel;
    EXPECT_NE(panel.find("#Stage02"), std::string::npos) << panel;
    // The third stage must be absent, so the panel has its two stages and no more.
    EXPECT_EQ(panel.find("#Stage03"), std::string::npos) << panel;
    EXPECT_NE(panel.find("SelectTexture = metal\\glow;"), std::string::npos) << panel;
    EXPECT_NE(panel.find("ScrollUV = 0.000, 0.250;"), std::string::npos) << panel;
}

TEST_F(SampleGameTest, PicturesHaveTheirSizesAndDepths)
{
    struct Case {
        const char* path;
        int width, height, depth;
    };
    for (const Case& c : {Case{"background.tga", 256, 256, 24}, Case{"tile.tga", 64, 64, 24},
                          Case{"Textures\\crate\\crate.tga", 128, 128, 24}, Case{"Textures\\metal\\glow.tga", 32, 32, 32},
                          Case{"Textures\\particles\\fire\\flame03.tga", 32, 32, 32}}) {
        TgaImageInfo info;
        // An unreadable picture ends the whole test here, since the fields of info would mean
        // nothing.
        ASSERT_EQ(TgaImage::ReadInfo(c.path, info), kTgaOk) << c.path;
        EXPECT_EQ(info.width, c.width) << c.path;
        EXPECT_EQ(info.height, c.height) << c.path;
        EXPECT_EQ(info.pixelDepth, c.depth) << c.path;
    }
}

TEST_F(SampleGameTest, SettingsPointTheEditorAtTheFolder)
{
    const std::string windowsRoot = WindowsForm(root);
    RegistryKey settings;
    ASSERT_TRUE(settings.Create(HKEY_CURRENT_USER, kSettingsKey));
    auto text = [&](const char* name) {
        // The buffer starts zeroed and its last byte is held back from the query, so the text is
        // terminated whatever its length.
        char buffer[kSettingTextSize] = {};
        settings.QueryValue(name, buffer, sizeof buffer - 1);
        return std::string(buffer);
    };
    EXPECT_EQ(text("game path"), windowsRoot);
    EXPECT_EQ(text("texture path"), windowsRoot + "\\Textures");
    EXPECT_EQ(text("particle texture path"), windowsRoot + "\\Textures\\particles");
    EXPECT_EQ(text("background texture"), windowsRoot + "\\background.tga");
    EXPECT_EQ(text("last opened particles"), "fire");
    for (const char* flag : {"auto open file", "no save mesh", "one directory", "flipmaxdir"}) {
        // Starts at 1 so that a query that leaves it untouched cannot pass for the expected 0.
        std::uint32_t value = 1;
        EXPECT_EQ(settings.QueryValue(flag, &value, sizeof value), sizeof value) << flag;
        EXPECT_EQ(value, 0u) << flag;
    }
}

TEST_F(SampleGameTest, SecondRunWritesTheSameBytes)
{
    const auto first = FolderBytes(root);
    std::string error;
    ASSERT_TRUE(WriteSampleGame(root.string(), registry.File().string(), error)) << error;
    const auto second = FolderBytes(root);
    std::vector<std::string> changed;
    // Names are collected so that a failure lists every changed or added file. A file that
    // vanished is not met in this loop; the size comparison below catches that.
    for (const auto& [name, bytes] : second)
        if (!first.contains(name) || first.at(name) != bytes)
            changed.push_back(name);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
}

TEST_F(SampleGameTest, SettingsAloneAreWrittenBesideAnExistingFolder)
{
    const auto before = FolderBytes(root);
    // With the old store gone, its existence after the call proves that the settings were written
    // anew.
    std::filesystem::remove(registry.File());
    std::string error;
    ASSERT_TRUE(WriteSampleGameSettings(root.string(), registry.File().string(), error)) << error;
    ASSERT_TRUE(std::filesystem::exists(registry.File()));
    RegistryKey settings;
    ASSERT_TRUE(settings.Create(HKEY_CURRENT_USER, kSettingsKey));
    char gamePath[kSettingTextSize] = {};
    settings.QueryValue("game path", gamePath, sizeof gamePath - 1);
    EXPECT_EQ(std::string(gamePath), WindowsForm(root));
    // Writing the settings alone must leave every file of the game as it was.
    EXPECT_EQ(FolderBytes(root), before);
}

TEST(SampleGameFolder, TooDeepAFolderIsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    TempRegistry registry;
    // The name alone is 250 characters, and the longest setting adds 19, so the limit of 259 is
    // passed whatever the current folder is. At 250 it is still a valid length for one folder name
    // on common file systems.
    const std::string deep = (std::filesystem::current_path() / std::string(250, 'd')).string();
    std::string error;
    EXPECT_FALSE(WriteSampleGame(deep, registry.File().string(), error));
    EXPECT_NE(error.find("259"), std::string::npos) << error;
    // The length has to be checked before the folder is created, so a refusal leaves nothing
    // behind.
    EXPECT_FALSE(std::filesystem::exists(deep));
}

} // namespace
