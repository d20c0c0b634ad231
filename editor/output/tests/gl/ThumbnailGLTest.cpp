// Thumbnails of the sample game's crate in the OpenGL preview.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/MainFrame.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/win32/DirectoryCache.h"
#include "render/RenderDeviceState.h"
#include "testing/TgaFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstdint>
#include <string>

namespace {

class ThumbnailGLTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(StartOnTheCrate());
    }
    void TearDown() override
    {
        g_editorCore.brushThumbnailText.clear();
        SampleGameStartTest::TearDown();
    }
};

// The green of a pixel of a 64 x 64 true-colour file.
int GreenAt(const std::string& tga, int x, int y)
{
    return static_cast<std::uint8_t>(tga.at(18 + (y * 64 + x) * 3 + 1));
}

TEST_F(ThumbnailGLTest, ThumbnailBesideTheMeshOnLightGreyThenThePreviewAsItWas)
{
    C3DViewWindow& view = g_3dViewWindow;
    ASSERT_EQ(view.backgroundPictureOn, 1);
    const std::uint32_t background = view.backgroundColour & 0xFFFFFFu;

    g_editorCore.GenerateThumbnail(0);

    const std::string tga = ReadFileBytes(game / "Models" / "crate.tga");
    ASSERT_EQ(tga.size(), 18u + 64 * 64 * 3);
    EXPECT_EQ(tga[2], 2); // true colour
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(GreenAt(tga, 1, 1), 222);  // the background among its like
    EXPECT_EQ(GreenAt(tga, 0, 0), 255);  // a corner: two neighbours count as black
    EXPECT_EQ(GreenAt(tga, 20, 0), 255); // an edge: 1.5 x 222, clamped
    EXPECT_NE(GreenAt(tga, 32, 32), 222); // the crate in the middle
    EXPECT_EQ(view.backgroundPictureOn, 1);
    EXPECT_EQ(g_renderDevice.clearColor, background);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ThumbnailGLTest, ThumbnailWithTheBrushTextAndOnTheClipboard)
{
    g_editorCore.brushThumbnailText = "_t";
    g_editorCore.GenerateThumbnail(0);
    EXPECT_TRUE(std::filesystem::exists(game / "Models" / "crate_t.tga"));
    EXPECT_FALSE(std::filesystem::exists(game / "Models" / "crate.tga"));

    g_textureWindow.ignoreNextClipboardChange = 0;
    g_editorCore.GenerateThumbnail(1);
    const QImage pasted = QApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), QSize(64, 64));
    EXPECT_EQ(qGreen(pasted.pixel(1, 1)), 222);
    EXPECT_EQ(g_textureWindow.ignoreNextClipboardChange, 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

// An earlier thumbnail (64 x 64, uncompressed true colour of 24 bits), or no
// file, is replaced without a question; any other file of the thumbnail's
// name only after a Yes, a texture of 64 x 64 in another kind among them.
TEST_F(ThumbnailGLTest, AltGReplacesAFileThatIsNoThumbnailOnlyAfterAYes)
{
    struct Picture {
        std::uint16_t width = 64;
        std::uint16_t height = 64;
        std::uint8_t imageType = 2;
        std::uint8_t depth = 24;
        std::uint8_t descriptor = 0x20;
        bool withPixels = true;
    };
    auto tga = [](const Picture& picture) {
        TgaFixture fixture;
        fixture.imageType = picture.imageType;
        fixture.width = picture.width;
        fixture.height = picture.height;
        fixture.pixelDepth = picture.depth;
        fixture.descriptor = picture.descriptor;
        if (picture.withPixels)
            fixture.pixels = std::string(std::size_t{picture.width} * picture.height * picture.depth / 8, '\x40');
        return MakeTgaFile(fixture);
    };
    struct Case {
        const char* what;
        const char* name; // the file beside the mesh; null for none
        std::string bytes;
        int answer; // 0: no question
    };
    const Case cases[] = {
        {"no file", nullptr, "", 0},
        {"an earlier thumbnail", "crate.tga", tga({}), 0},
        {"an earlier thumbnail stored bottom up", "crate.tga", tga({.descriptor = 0}), 0},
        {"a texture of another size, No", "crate.tga", tga({.height = 32}), IDNO},
        {"a texture of another size, Yes", "crate.tga", tga({.width = 128, .height = 128}), IDYES},
        {"a texture in another case", "CRATE.TGA", tga({.width = 16, .height = 16}), IDNO},
        {"a file that is no picture", "crate.tga", "not a picture", IDNO},
        {"a 64 x 64 header without its pixels", "crate.tga", tga({.withPixels = false}), IDNO},
        {"a 64 x 64 texture of 32 bits with alpha", "crate.tga", tga({.depth = 32, .descriptor = 0x28}), IDNO},
        {"a 64 x 64 grey texture of 8 bits", "crate.tga", tga({.imageType = 3, .depth = 8}), IDNO},
        {"a 64 x 64 grey texture of 8 bits, Yes", "crate.tga", tga({.imageType = 3, .depth = 8}), IDYES},
        {"a 64 x 64 texture of 16 bits", "crate.tga", tga({.depth = 16}), IDNO},
        {"a 64 x 64 run-length texture", "crate.tga", tga({.imageType = 10}), IDNO},
    };
    const std::filesystem::path models = game / "Models";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(models / "crate.tga");
        std::filesystem::remove(models / "CRATE.TGA");
        const std::filesystem::path file = models / (c.name ? c.name : "crate.tga");
        if (c.name)
            WriteFileBytes(file, c.bytes);
        GetDirectoryCache().Clear(); // the folder changed behind the program's back
        const std::size_t shown = boxes.Shown().size();
        if (c.answer)
            boxes.Answer(c.answer);

        ASSERT_TRUE(g_mainFrame->OnCmdMsg(ID_GENERATE_THUMBNAIL, CommandPass::Execute, nullptr));

        ASSERT_EQ(boxes.Shown().size(), shown + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(boxes.Shown().back().text, "File already exist. Overwrite?");
            EXPECT_EQ(boxes.Shown().back().caption, "File exist");
            EXPECT_EQ(boxes.Shown().back().flags, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
        }
        const std::string after = ReadFileBytes(file);
        if (c.answer == IDNO) {
            EXPECT_EQ(after, c.bytes);
        } else {
            ASSERT_EQ(after.size(), 18u + 64 * 64 * 3);
            EXPECT_NE(after, c.bytes);
            EXPECT_EQ(GreenAt(after, 1, 1), 222);
        }
    }
}

// The editor started on the crate asked for in another case than the disk's.
class ThumbnailOfACrateInAnotherCaseGLTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(Start({(game / "models" / "CRATE.MSH").string()}));
    }
};

// The thumbnail is named after the mesh's file as the disk names it, and so
// is the box that tells it cannot be saved.
TEST_F(ThumbnailOfACrateInAnotherCaseGLTest, TheThumbnailAndItsBoxNameTheFileAsTheDiskDoes)
{
    g_editorCore.GenerateThumbnail(0);
    EXPECT_TRUE(std::filesystem::is_regular_file(game / "Models" / "crate.tga"));
    EXPECT_TRUE(boxes.Shown().empty());

    std::filesystem::remove(game / "Models" / "crate.tga");
    std::filesystem::create_directory(game / "Models" / "crate.tga");
    boxes.Answer(IDOK);
    g_editorCore.GenerateThumbnail(0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "File: \"" + WindowsForm(game / "Models" / "crate.tga") + "\" could not be saved.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
}

} // namespace
