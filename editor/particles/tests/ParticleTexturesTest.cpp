/*
 * Checks what happens when a texture is picked for an emitter: the name, folder and frame count go
 * into its parameter block, and the picture is shown as a preview. Frame counting rests on the
 * function that counts a file name up by one, and goes on for as long as the next name exists on
 * disk. Most tests therefore lay out small folders of files first. The preview tests read image
 * files of several depths and check when a picture is copied or stretched.
 */
#include "editor/particles/ParticleTextures.h"
#include "effects/particles/EmitterParams.h"
#include "editor/particles/EmitterRecord.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ParticleTexturesTest : public ::testing::Test {
protected:
    // One byte of content is enough, because counting and picking depend on which files exist and
    // not on what is in them.
    static void Touch(const std::string& path) { WriteFileBytes(path, "x"); }

    // The block with an old folder and count, as a pick finds it.
    static EmitterParams PickedBefore()
    {
        EmitterParams params = DefaultEmitterParams();
        std::strcpy(params.textureName, "old");
        std::strcpy(params.textureDirectory, "oldfolder");
        params.frameCount = 3;
        return params;
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
};

TEST_F(ParticleTexturesTest, NamesCountUpAsTheEngineCounts)
{
    struct Case {
        const char* from;
        const char* to;
        bool carried;
    };
    // Counting works on characters from the right. In "fire99" both nines turn to 0 and carry, and
    // the e before them becomes f, giving "firf00". In "99" the carry runs past the first
    // character, so the name wraps to "00" and the result is false.
    for (const Case& c : {Case{"fire09", "fire10", true}, Case{"fire99", "firf00", true}, Case{"spark", "sparl", true},
                          Case{"fx98", "fx99", true}, Case{"99", "00", false}, Case{"9", "0", false}}) {
        std::string name = c.from;
        EXPECT_EQ(CountUpFrameName(name), c.carried) << c.from;
        EXPECT_EQ(name, c.to) << c.from;
    }
}

TEST_F(ParticleTexturesTest, FramesAreCountedFromThePickedFile)
{
    fs::create_directories("tex/fire");
    // Makes fire00 to fire07. Starting at fire05 that leaves 05, 06 and 07, hence the 3 expected
    // below, and the missing fire08 ends the count before fire09.
    for (int i = 0; i < 8; ++i)
        Touch("tex/fire/fire0" + std::to_string(i) + ".tga");
    Touch("tex/fire/fire09.tga"); // after the gap at fire08
    Touch("tex/fire/smoke.tga");
    fs::create_directories("tex/digits");
    for (int i = 0; i < 10; ++i)
        Touch("tex/digits/" + std::to_string(i) + ".tga");
    fs::create_directories("tex/9");
    Touch("tex/9/a9.tga");
    Touch("tex/9/b0.tga");

    EXPECT_EQ(CountTextureFrames("tex\\fire\\fire00.tga"), 8);
    EXPECT_EQ(CountTextureFrames("tex\\fire\\fire05.tga"), 3);
    // The name after "smoke" is "smokf", which does not exist, so only the picked file counts. A
    // picked file that is missing itself counts as 0.
    EXPECT_EQ(CountTextureFrames("tex\\fire\\smoke.tga"), 1);
    EXPECT_EQ(CountTextureFrames("tex\\fire\\gone.tga"), 0);
    // 9.tga counts up to 0.tga: the carry passed the first character, so counting ends.
    EXPECT_EQ(CountTextureFrames("tex\\digits\\0.tga"), 10);
    // a9 goes on to b0 inside the file name, never into the folder "9".
    EXPECT_EQ(CountTextureFrames("tex\\9\\a9.tga"), 2);
}

TEST_F(ParticleTexturesTest, PickSetsNameFolderAndCount)
{
    fs::create_directories("tex/fire");
    // The name contains a dot of its own. Only the last extension is cut off, and the 2 at the end
    // counts up to v3, which makes two frames.
    Touch("tex/fire/fire.v2.tga");
    Touch("tex/fire/fire.v3.tga");
    Touch("tex/top.tga");

    EmitterParams params = PickedBefore();
    ASSERT_TRUE(ApplyPickedTexture(params, "tex\\fire\\fire.v2.tga", nullptr));
    EXPECT_STREQ(params.textureName, "fire.v2");
    EXPECT_STREQ(params.textureDirectory, "fire");
    EXPECT_EQ(params.frameCount, 2);
    EXPECT_EQ(PathWithoutExtension("tex\\fire\\fire.v2.tga"), "tex\\fire\\fire.v2");
    // The dot here belongs to the folder, so the path has no extension and comes back unchanged.
    EXPECT_EQ(PathWithoutExtension("tex\\a.b\\name"), "tex\\a.b\\name");

    // A file directly inside the particle texture folder stores that folder's name.
    ASSERT_TRUE(ApplyPickedTexture(params, "tex\\top.tga", nullptr));
    EXPECT_STREQ(params.textureName, "top");
    EXPECT_STREQ(params.textureDirectory, "tex");
    EXPECT_EQ(params.frameCount, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ParticleTexturesTest, NamesTooLongForTheirFields)
{
    // One character more than the 63 that the folder field can hold beside its NUL.
    const std::string folder64(64, 'f');
    fs::create_directories(folder64);
    Touch(folder64 + "/a.tga");
    boxes.Answer(IDOK);
    EmitterParams params = PickedBefore();
    // A folder name that is too long does not cancel the pick. The box appears and the old folder
    // stays, but the texture name and the frame count are still replaced.
    ASSERT_TRUE(ApplyPickedTexture(params, folder64 + "\\a.tga", nullptr));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Directory name: " + folder64 + " is too big !!!!\nMaximum length is 63 characters.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_STREQ(params.textureDirectory, "oldfolder");
    EXPECT_STREQ(params.textureName, "a");
    EXPECT_EQ(params.frameCount, 1);

    boxes.Answer(IDOK);
    params = PickedBefore();
    // This name has 16 characters, one too many. Unlike a long folder, it refuses the pick as a
    // whole: name, folder and count keep the values they had before.
    EXPECT_FALSE(ApplyPickedTexture(params, "tex\\abcdefghijklmnop.tga", nullptr));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text,
              "Texture name: abcdefghijklmnop is too big !!!!\nMaximum length is 15 characters.");
    EXPECT_STREQ(params.textureName, "old");
    EXPECT_STREQ(params.textureDirectory, "oldfolder");
    EXPECT_EQ(params.frameCount, 3);
    // Fifteen characters fit.
    EXPECT_TRUE(ApplyPickedTexture(params, "tex\\abcdefghijklmno.tga", nullptr));
    EXPECT_STREQ(params.textureName, "abcdefghijklmno");
}

TEST_F(ParticleTexturesTest, FolderListHoldsShortSubfoldersOnly)
{
    fs::create_directories("tex/" + std::string(63, 'a'));
    fs::create_directories("tex/" + std::string(64, 'b'));
    fs::create_directories("tex/Standard");
    Touch("tex/file.tga");
    // The folder of 63 characters is listed and the one of 64 is left out, as is the plain file.
    // In byte order "S" would come before "a", so the expected order is not a plain comparison of
    // bytes.
    EXPECT_EQ(ListTextureFolders("tex"), (std::vector<std::string>{std::string(63, 'a'), "Standard"}));
    // An empty setting lists nothing, not the root.
    EXPECT_TRUE(ListTextureFolders("").empty());
}

std::string Pixels(std::initializer_list<int> bytes)
{
    // Bytes are appended one by one because the pixel data contains zeros, at which a string built
    // from a literal would end.
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST_F(ParticleTexturesTest, PreviewReadsPixelsByDepth)
{
    // 3 x 2, top row first (descriptor bit 5): (0,0), (1,0), (2,0) / (0,1), (1,1), (2,1).
    struct Case {
        const char* name;
        std::uint8_t depth;
        std::uint8_t type;
        std::string pixels;
        // Expected colours, named by column and then row. With a width of 3 they are at indexes 0,
        // 2 and 3.
        std::uint32_t at00, at20, at01;
    };
    // Colour pixels are stored blue, green, red, so the bytes 1, 2, 3 become 0x030201. The fourth
    // byte at 32 bits, 99 here, does not show up in the result. A grey byte is repeated in the
    // three channels: 30 is 0x1E and gives 0x1E1E1E. The zero pixels are places that are not
    // checked.
    const std::vector<Case> cases = {
        {"grey", 8, 3, Pixels({10, 20, 30, 40, 50, 60}), 0x0A0A0A, 0x1E1E1E, 0x282828},
        {"rgb", 24, 2, Pixels({1, 2, 3, 0, 0, 0, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0}), 0x030201, 0x060504, 0x090807},
        {"rgba", 32, 2,
         Pixels({1, 2, 3, 99, 0, 0, 0, 0, 4, 5, 6, 99, 7, 8, 9, 99, 0, 0, 0, 0, 0, 0, 0, 0}), 0x030201, 0x060504,
         0x090807},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaFixture tga;
        tga.imageType = c.type;
        tga.width = 3;
        tga.height = 2;
        tga.pixelDepth = c.depth;
        tga.descriptor = 0x20;
        tga.pixels = c.pixels;
        WriteFileBytes(std::string(c.name) + ".tga", MakeTgaFile(tga));
        const TexturePreview preview = LoadTexturePreview(c.name); // the path without extension
        ASSERT_EQ(preview.width, 3);
        ASSERT_EQ(preview.height, 2);
        EXPECT_EQ(preview.pixels[0], c.at00);
        EXPECT_EQ(preview.pixels[2], c.at20);
        EXPECT_EQ(preview.pixels[3], c.at01);
    }
    // A missing file is told apart by a size of -1 and an empty pixel list, so callers have to
    // look at the size before they read pixels.
    const TexturePreview none = LoadTexturePreview("missing");
    EXPECT_EQ(none.width, -1);
    EXPECT_EQ(none.height, -1);
    EXPECT_TRUE(none.pixels.empty());
}

TEST_F(ParticleTexturesTest, PreviewIsCopiedWhenItFitsAndStretchedWhenNot)
{
    const PreviewPlacement small = PlacePreview(16, 16, 32, 32);
    EXPECT_FALSE(small.stretched);
    EXPECT_EQ(small.width, 16);
    EXPECT_EQ(small.height, 16);
    // The picture comes first, the area second. A picture of 64 x 32 fills the 32 x 32 area
    // completely, so its proportions are not kept.
    const PreviewPlacement wide = PlacePreview(64, 32, 32, 32);
    EXPECT_TRUE(wide.stretched);
    EXPECT_EQ(wide.width, 32);
    EXPECT_EQ(wide.height, 32);
    // One side too long is enough to stretch, while a picture of exactly the area's size is still
    // copied.
    EXPECT_TRUE(PlacePreview(16, 33, 32, 32).stretched);
    EXPECT_FALSE(PlacePreview(32, 32, 32, 32).stretched);
}

} // namespace
