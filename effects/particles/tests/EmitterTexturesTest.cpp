/*
 * Creates emitters with numbered frame textures and checks the names derived from the first one,
 * the index stored for each frame and the log left by files that are absent. WriteFrame puts real
 * textures in the folder SetUp prepares, Create sends the parameters through CreateEmitter, and
 * MissingLog reads back what could not be found. The emitter table and the texture directory are
 * global, so both are reset before and after each test.
 */
#include "effects/particles/EmitterTable.h"

#include "effects/particles/tests/ParticleFixture.h"
#include "render/tests/TextureFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Emitter frames over the texture table of a recording device.
class EmitterTexturesTest : public TextureTest {
protected:
    void SetUp() override
    {
        Open();
        DeleteAllEmitters();
        SetParticleTextureDirectory("Textures\\Particles\\");
        std::filesystem::create_directories("Textures/Particles/fire");
    }
    void TearDown() override
    {
        DeleteAllEmitters();
        SetParticleTextureDirectory("");
    }
    static void WriteFrame(const std::string& name)
    {
        WriteTga("Textures/Particles/fire/" + name + ".tga", 4, 4, 32,
                 [](int, int) { return std::vector<std::uint8_t>{1, 2, 3, 4}; });
    }
    static std::string MissingLog()
    {
        // The log is closed before it is read, and no file at all counts as an empty log.
        CloseLogFiles();
        return std::filesystem::exists("missing_files.log") ? ReadFileBytes("missing_files.log") : "";
    }
    static PEmitter& Create(const char* name, int frames)
    {
        EmitterSetup setup;
        std::snprintf(setup.params.textureName, sizeof setup.params.textureName, "%s", name);
        std::snprintf(setup.params.textureDirectory, sizeof setup.params.textureDirectory, "fire");
        setup.params.frameCount = frames;
        // The record count passed below is 0, so the emitter has no curves and only its frames
        // matter.
        PropertyRecord record{};
        PropertyKey key{};
        return *FindEmitter(CreateEmitter(0.0f, setup.params, &record, 0, &key, 1, nullptr, 0, nullptr));
    }
};

TEST_F(EmitterTexturesTest, FrameNamesCountUpAndMissingFramesAreLoggedWithTheirPath)
{
    WriteFrame("fx98");
    WriteFrame("fx99");
    // Counting carries into letters: fx98, fx99, then both digits wrap to 00 and x becomes y,
    // giving fy00.
    PEmitter& e = Create("fx98", 3);
    ASSERT_EQ(e.textures.size(), 3u);
    EXPECT_STREQ(rdGetTextureName(e.textures[0]), "Textures\\Particles\\fire\\fx98");
    EXPECT_STREQ(rdGetTextureName(e.textures[1]), "Textures\\Particles\\fire\\fx99");
    // A missing frame keeps its place as -1, so later indices would not shift.
    EXPECT_EQ(e.textures[2], -1);
    EXPECT_EQ(MissingLog(), "\nMissing particle texture -> Textures/Particles/fire/fy00\n");
    EXPECT_FALSE(TextureBuildMipmaps);
    EXPECT_GT(Record(e.textures[0]).texture->GetLevelCount(), 1u) << "frames get their mip chain";

    PEmitter& again = Create("fx98", 2);
    EXPECT_EQ(again.textures[0], e.textures[0]) << "a loaded frame is shared";
}

TEST_F(EmitterTexturesTest, NamesCarryAndStopAtTheFirstCharacter)
{
    struct Case {
        const char* first;
        int frames;
        const char* last;
    };
    // None of these files exist, so the log shows each derived name. In "99" both digits wrap and
    // no character is left to take the carry, hence "00" at the same length.
    const Case cases[] = {{"spark", 2, "sparl"}, {"a09", 2, "a10"}, {"99", 2, "00"}, {"", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case must see only its own lines.
        std::filesystem::remove("missing_files.log");
        PEmitter& e = Create(c.first, c.frames);
        EXPECT_EQ(e.textures.size(), static_cast<std::size_t>(c.frames));
        const std::string log = MissingLog();
        if (c.last)
            EXPECT_NE(log.find(std::string("fire/") + c.last + "\n"), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST_F(EmitterTexturesTest, WithoutAnEmitterTheFramesAreOnlyLoaded)
{
    WriteFrame("ember");
    EmitterSetup setup;
    std::snprintf(setup.params.textureName, sizeof setup.params.textureName, "ember");
    std::snprintf(setup.params.textureDirectory, sizeof setup.params.textureDirectory, "fire");
    setup.params.frameCount = 1;
    ResolveEmitterTextures(setup.params, nullptr);
    EXPECT_NE(rdFindTexture("Textures\\Particles\\fire\\ember"), -1);
}

} // namespace
