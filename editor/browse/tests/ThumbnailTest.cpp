/*
 * Tests the way from a .tga or material file to the picture of a list row: sampling, caching,
 * loading on worker threads and finding the diffuse texture's name. Images are generated so that a
 * pixel's colour tells its source position, which lets the tests compute the expected value
 * instead of storing pictures. Files are written to a temporary folder that lives as long as the
 * test.
 */
#include "editor/browse/BrowseFileList.h"
#include "editor/browse/ThumbnailCache.h"
#include "editor/browse/ThumbnailLoader.h"
#include "editor/browse/ThumbnailSampler.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A top-down image whose pixel (x, y) has blue x, green y and red depth-specific bytes.
std::string GradientTga(int width, int height, int depth, std::uint8_t type = 2)
{
    TgaFixture tga;
    tga.imageType = type;
    tga.width = static_cast<std::uint16_t>(width);
    tga.height = static_cast<std::uint16_t>(height);
    tga.pixelDepth = static_cast<std::uint8_t>(depth);
    // Bit 0x20 of the descriptor marks the first stored row as the top one, so the y written here
    // is also the y of the picture.
    tga.descriptor = 0x20;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (depth == 8) {
                // Pixel (3, 2) gets 3 * 16 + 2 = 50. In the 4 x 4 case the 16 values are all
                // different, so a wrong row or column shows.
                tga.pixels += static_cast<char>(x * 16 + y);
                continue;
            }
            if (depth == 16) {
                // red 31, green 0, blue 1: 0x7C01
                tga.pixels += '\x01';
                tga.pixels += '\x7C';
                continue;
            }
            // TGA stores colour as blue, green, red and then alpha. Positions past 255 wrap, and
            // the checks mask their expected values in the same way.
            tga.pixels += static_cast<char>(x & 0xFF);
            tga.pixels += static_cast<char>(y & 0xFF);
            tga.pixels += static_cast<char>(0x40);
            if (depth == 32)
                tga.pixels += '\x80';
        }
    return MakeTgaFile(tga);
}

// One image to generate and the picture it must give at size 120. The type goes into the TGA
// header and has to suit the depth: 2 for colour, 3 for grey.
struct SampleCase {
    const char* name;
    int width, height, depth;
    std::uint8_t type;
    int pictureWidth, pictureHeight;
    const char* sizeText;
};

class ThumbnailSampling : public testing::TestWithParam<SampleCase> {};

TEST_P(ThumbnailSampling, TheLongerSideGetsTheSizeAndSmallImagesStayOneToOne)
{
    const SampleCase& c = GetParam();
    TempDir folder;
    WriteFileBytes("image.tga", GradientTga(c.width, c.height, c.depth, c.type));
    const ThumbnailPicture picture = SampleThumbnail((folder.Path() / "image.tga").c_str(), 120);
    // A null image has no pixels to read below, so the test ends here if loading failed.
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_EQ(picture.image.width(), c.pictureWidth);
    EXPECT_EQ(picture.image.height(), c.pictureHeight);
    EXPECT_EQ(picture.sizeText, c.sizeText);
    // nearest source pixel: column trunc(x * step), row trunc(y * step)
    const float step = std::max(1.0f, static_cast<float>(std::max(c.width, c.height)) / 120.0f);
    // The last pixel shows whether the step drifts or runs past the edge. For Tall32 it is (39,
    // 119) with step 2.5, which reads source (97, 297): blue 97 and green 297 & 0xFF = 41.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.pictureWidth - 1, c.pictureHeight - 1},
                               std::pair{c.pictureWidth / 2, c.pictureHeight / 3}}) {
        const int sx = static_cast<int>(static_cast<float>(x) * step);
        const int sy = static_cast<int>(static_cast<float>(y) * step);
        const QRgb pixel = picture.image.pixel(x, y);
        // The top byte is masked off, since it holds the alpha and not the grey value.
        if (c.depth == 8) {
            const int grey = (sx * 16 + sy) & 0xFF;
            EXPECT_EQ(pixel & 0xFFFFFF, static_cast<QRgb>(grey << 16 | grey << 8 | grey)) << x << "," << y;
        } else if (c.depth == 16) {
            // Five-bit 31 must reach full 255, which a plain shift by three would miss at 248;
            // blue 1 becomes 8.
            EXPECT_EQ(qRed(pixel), 0xFF);
            EXPECT_EQ(qGreen(pixel), 0);
            EXPECT_EQ(qBlue(pixel), 8);
        } else {
            EXPECT_EQ(qBlue(pixel), sx & 0xFF) << x << "," << y;
            EXPECT_EQ(qGreen(pixel), sy & 0xFF) << x << "," << y;
            EXPECT_EQ(qRed(pixel), 0x40);
        }
    }
}

// Wide and Tall32 shrink, each along a different longer side. Small would have a step below 1 and
// is held at 1.0, so it is not enlarged, while Exact sits right on the limit. Grey and Sixteen
// take the pixel paths for 8 and 16 bits.
INSTANTIATE_TEST_SUITE_P(Images, ThumbnailSampling,
    testing::Values(SampleCase{"Wide", 512, 256, 24, 2, 120, 60, "512x256x24b"},
                    SampleCase{"Small", 64, 32, 24, 2, 64, 32, "64x32x24b"},
                    SampleCase{"Tall32", 100, 300, 32, 2, 40, 120, "100x300x32b"},
                    SampleCase{"Exact", 120, 120, 24, 2, 120, 120, "120x120x24b"},
                    SampleCase{"Grey", 4, 4, 8, 3, 4, 4, "4x4x8b"},
                    SampleCase{"Sixteen", 3, 2, 16, 2, 3, 2, "3x2x16b"}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST(ThumbnailSampling, AFileThatIsNoImageGivesNoPictureAndNoSizeText)
{
    TempDir folder;
    WriteFileBytes("bad.tga", "not an image");
    std::string cut = GradientTga(8, 8, 24);
    // The full file has 18 + 8 * 8 * 3 = 210 bytes. Five missing pixel bytes must refuse the whole
    // image instead of giving a partly filled one.
    cut.resize(cut.size() - 5);
    WriteFileBytes("cut.tga", cut);
    for (const char* name : {"bad.tga", "cut.tga", "missing.tga"}) {
        const ThumbnailPicture picture = SampleThumbnail((folder.Path() / name).c_str(), 120);
        EXPECT_TRUE(picture.image.isNull()) << name;
        EXPECT_EQ(picture.sizeText, "") << name;
    }
}

TEST(ThumbnailCache, AChangedFileMissesAndTheLeastRecentlyUsedGoFirst)
{
    TempDir folder;
    WriteFileBytes("a.tga", GradientTga(4, 4, 24));
    const std::string path = (folder.Path() / "a.tga").string();
    ThumbnailKey key = CurrentThumbnailKey(path, 120);
    // An 18-byte header and 16 pixels of three bytes make 66.
    ASSERT_EQ(key.fileSize, static_cast<std::int64_t>(18 + 4 * 4 * 3));
    ThumbnailCache cache;
    cache.Store(key, SampleThumbnail(path.c_str(), 120));
    ASSERT_TRUE(cache.Find(key));
    EXPECT_EQ(cache.Find(key)->sizeText, "4x4x24b");
    ThumbnailKey other = key;
    other.size = 260;
    EXPECT_FALSE(cache.Find(other)); // another size is another picture
    // The new file has 18 + 8 * 4 * 3 = 114 bytes, so the key differs by file size even if both
    // writes got the same time stamp.
    WriteFileBytes("a.tga", GradientTga(8, 4, 24));
    EXPECT_FALSE(cache.Find(CurrentThumbnailKey(path, 120)));
    EXPECT_EQ(cache.Count(), 0u); // the stale picture is dropped

    // a budget of two 100 x 100 pictures: using the first keeps it, the second goes
    ThumbnailPicture big{QImage(100, 100, QImage::Format_RGB32), "100x100x24b"};
    // Each entry counts 40000 pixel bytes, 11 characters of size text and the fixed 64, together
    // 40075. Two make 80150 and fit into 80300; a third makes 120225 and forces one out.
    ThumbnailCache small(2 * 100 * 100 * 4 + 300);
    ThumbnailKey first{"/1", 1, 1, 120}, second{"/2", 1, 1, 120}, third{"/3", 1, 1, 120};
    small.Store(first, big);
    small.Store(second, big);
    // This lookup moves the first entry ahead of the second, which makes the second the one to go
    // when the third is stored.
    EXPECT_TRUE(small.Find(first));
    small.Store(third, big);
    EXPECT_TRUE(small.Find(first));
    EXPECT_FALSE(small.Find(second));
    EXPECT_TRUE(small.Find(third));
    EXPECT_LE(small.Bytes(), 2u * 100 * 100 * 4 + 300);
    // an unreadable file is never kept
    small.Store({"/gone", -1, 0, 120}, big);
    EXPECT_FALSE(small.Find({"/gone", -1, 0, 120}));
}

TEST(ThumbnailLoader, SamplesOnWorkersAndDropsWhatWasNotStarted)
{
    TempDir folder;
    // The widths run from 16 to 21, all below the sample size, so each picture keeps its width and
    // can be matched to its entry.
    for (int i = 0; i < 6; ++i)
        WriteFileBytes("t" + std::to_string(i) + ".tga", GradientTga(16 + i, 16, 24));
    // Without a callback the results just collect until they are taken.
    ThumbnailLoader loader(nullptr);
    for (int i = 0; i < 6; ++i)
        loader.Request({i, 7, CurrentThumbnailKey((folder.Path() / ("t" + std::to_string(i) + ".tga")).string(), 120)});
    // Taking the results before the workers are done could return fewer than six.
    loader.WaitUntilIdle();
    std::vector<ThumbnailResult> results = loader.TakeResults();
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(loader.LoadCount(), 6);
    // Four workers finish in no fixed order, so a result is recognised by the job it carries and
    // not by its place.
    for (const ThumbnailResult& result : results) {
        EXPECT_EQ(result.job.generation, 7u);
        EXPECT_EQ(result.picture.image.width(), 16 + result.job.entry);
    }
    EXPECT_TRUE(loader.TakeResults().empty());
    // With nothing queued or running this must neither block the wait after it nor sample again.
    loader.DropPending();
    loader.WaitUntilIdle();
    EXPECT_EQ(loader.LoadCount(), 6);
}

// A material text and what must be read from it. When listed is false the reader gives no value at
// all, and the last two fields are not looked at.
struct DiffuseCase {
    const char* name;
    const char* text;
    bool listed;
    const char* diffuse;
    bool procedural;
};

class MaterialDiffuseReading : public testing::TestWithParam<DiffuseCase> {};

TEST_P(MaterialDiffuseReading, FindsTheTextureTheRowShows)
{
    const DiffuseCase& c = GetParam();
    TempDir folder;
    WriteFileBytes("m.mtl", c.text);
    const std::optional<MaterialDiffuse> diffuse = ReadMaterialDiffuse((folder.Path() / "m.mtl").c_str());
    // Having no value and having an empty name are different results: a material without a diffuse
    // map still has a value.
    ASSERT_EQ(diffuse.has_value(), c.listed);
    if (!diffuse)
        return;
    EXPECT_EQ(diffuse->name, c.diffuse);
    EXPECT_EQ(diffuse->procedural, c.procedural);
}

// The section title is matched in either case, the keyword only in capitals, and empty map names
// are passed over. For a procedural shader the name comes from the stage: AnimTexture skips its
// leading number and gives the first texture, SelectTexture gives its own. A stage without a
// texture leaves the shader keyword as the name, and no stage leaves it empty.
INSTANTIATE_TEST_SUITE_P(Files, MaterialDiffuseReading,
    testing::Values(
        DiffuseCase{"Plain", "#Basic Material Properties\n{\nDIFFUSE_MAP = walls\\brick;\n}\n", true, "walls\\brick", false},
        DiffuseCase{"FirstNonEmpty", "#basic material properties\n{\nDIFFUSE_MAP = ;\nDIFFUSE_MAP = stone;\nDIFFUSE_MAP = other;\n}\n",
                    true, "stone", false},
        DiffuseCase{"KeywordCaseCounts", "#Basic Material Properties\n{\ndiffuse_map = stone;\n}\n", true, "", false},
        DiffuseCase{"NoDiffuse", "#Basic Material Properties\n{\nBUMP_MAP = b;\n}\n", true, "", false},
        DiffuseCase{"AnimTexture",
                    "#Basic Material Properties\n{\nDIFFUSE_MAP = PROCEDURAL_SHADER;\n}\n#Procedural Shader\n{\n}\n"
                    "#Stage0\n{\nAnimTexture = 0.100, fire01, fire02;\n}\n",
                    true, "fire01", true},
        DiffuseCase{"SelectTexture",
                    "#Basic Material Properties\n{\nDIFFUSE_MAP = PROCEDURAL_SHADER;\n}\n#Procedural Shader\n{\n}\n"
                    "#Stage0\n{\nAdd = 1;\nSelectTexture = lava;\n}\n",
                    true, "lava", true},
        DiffuseCase{"StageWithoutTexture",
                    "#Basic Material Properties\n{\nDIFFUSE_MAP = PROCEDURAL_SHADER;\n}\n#Procedural Shader\n{\n}\n"
                    "#Stage0\n{\nAdd = 1;\n}\n",
                    true, "PROCEDURAL_SHADER", true},
        DiffuseCase{"NoStage",
                    "#Basic Material Properties\n{\nDIFFUSE_MAP = PROCEDURAL_SHADER;\n}\n#Procedural Shader\n{\n}\n", true,
                    "", true},
        DiffuseCase{"NoBasicSection", "#Other\n{\nDIFFUSE_MAP = x;\n}\n", false, "", false},
        DiffuseCase{"NoSection", "just text\n", false, "", false}),
    [](const testing::TestParamInfo<DiffuseCase>& info) { return std::string(info.param.name); });

} // namespace
