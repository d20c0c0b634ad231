/*
 * Checks how the editor core writes changed textures into TGA files, and how it draws the UV lines
 * of the current material into a grey file or onto the clipboard. A test builds scene rows over
 * its own materials and geometry, calls the core or sends the menu command, and then looks at the
 * files, the message boxes and the changed bits. Rows come first and triangles second, because
 * MakeObjects also makes the geometry slots that SetTriangles fills. Answers to message boxes are
 * queued before the call that shows them. The scene table, the editor core and the texture window
 * are globals, so TearDown frees the table and clears the current material and the window's two
 * switches.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "foundation/TgaImage.h"
#include "platform/win32/MessageBox.h"
#include "testing/FileSizeLimit.h"
#include "testing/QtTestApplication.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One object's geometry: UV pairs, triangles and projections, owned here.
struct ObjectGeometry {
    // The scene records hold raw pointers into these three vectors, so the vectors must not grow
    // or go away while a record uses them.
    std::vector<float> uvs;
    std::vector<std::uint16_t> triangles;
    std::vector<ProjectionRecord> projections;
};

// The projection covers the count triangles that start at index first.
ProjectionRecord Projection(std::uint16_t flags, std::uint16_t first, std::uint16_t count)
{
    ProjectionRecord projection;
    projection.flags = flags;
    projection.firstTriangle = first;
    projection.triangleCount = count;
    return projection;
}

// The format has an alpha channel, so the alpha of fill reaches the file where the depth has room
// for it; qRgb colours come in with alpha 255.
ImageRef Picture(int width, int height, QRgb fill)
{
    ImageRef image = ImageRef::Make();
    image->image = QImage(width, height, QImage::Format_ARGB32);
    image->image.fill(fill);
    return image;
}

// The bits are the depth wanted in the file, not that of the picture, which stays at 32 bits in
// memory. The alphaBits matter to the 16-bit case, where they decide whether the top bit of a word
// carries the mask.
TextureEntry ChangedEntry(const std::string& name, ImageRef image, std::uint32_t bits, std::uint8_t alphaBits = 0)
{
    TextureEntry entry;
    entry.name = name;
    entry.image = std::move(image);
    entry.flags = kTextureChanged;
    entry.bitsPerPixel = bits;
    entry.alphaBits = alphaBits;
    return entry;
}

// The zeros are what a test sees when the file is too short to have a header.
struct TgaFile {
    std::uint8_t type = 0;
    int width = 0, height = 0, depth = 0;
    std::uint8_t descriptor = 0;
    std::string pixels;
};

TgaFile ReadTga(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileBytes(path);
    TgaFile file;
    // A TGA header has 18 bytes. For a shorter file the zeroed result makes the checks fail
    // instead of reading past the end.
    if (bytes.size() < 18)
        return file;
    // Low byte first, so the bytes 0x00 0x01 give 256.
    auto u16 = [&](int at) { return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8; };
    file.type = static_cast<std::uint8_t>(bytes[2]);
    file.width = u16(12);
    file.height = u16(14);
    file.depth = static_cast<std::uint8_t>(bytes[16]);
    file.descriptor = static_cast<std::uint8_t>(bytes[17]);
    // Everything after the header counts as pixels. That holds for files without an image ID or a
    // colour map, and a footer would show up as extra pixels.
    file.pixels = bytes.substr(18);
    return file;
}

// Scene records over the test's geometry, materials and texture folder; the
// editor core's texture folder is "Textures" in the test's folder.
class PictureOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before a test may use the clipboard.
        TestApplication();
        // The path is relative, like the texture folder set below, so both depend on the current
        // folder being the test's own.
        std::filesystem::create_directories("Textures/walls");
        core.textureFolder = "Textures";
        g_textureWindow.hideHidden = 0;
        g_textureWindow.ignoreNextClipboardChange = 0;
    }
    void TearDown() override
    {
        // The records point into the geometry member, which lives until the fixture is destroyed,
        // so the table is freed while the vectors still exist.
        FreeSceneObjectTable();
        g_currentMaterial = nullptr;
        g_textureWindow.hideHidden = 0;
        g_textureWindow.ignoreNextClipboardChange = 0;
    }

    // Objects in this order, each of its material (null: a header row).
    void MakeObjects(const std::vector<MaterialRecord*>& materials)
    {
        AllocateSceneObjectTable(static_cast<int>(materials.size()));
        // One slot for each row, header rows included, so the same index finds a record and its
        // geometry.
        geometry.resize(materials.size());
        for (MaterialRecord* material : materials) {
            SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
            object.material = material;
            object.flags = material ? kObjectWithMaterialFlags : kHeaderRowFlags;
        }
    }
    // One triangle per projection of the object, with the three UV corners given.
    void SetTriangles(int index, const std::vector<std::array<float, 6>>& corners, std::vector<std::uint16_t> flags)
    {
        // Triangles share no vertices: triangle 1 uses the vertices 3, 4 and 5, whose UVs are the
        // floats 6 to 11. Call this once for an object, since a second call would append its
        // corners but number them from 0 again. There must be at least as many flags as triangles.
        ObjectGeometry& g = geometry[index];
        for (std::size_t t = 0; t < corners.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                g.uvs.push_back(corners[t][2 * k]);
                g.uvs.push_back(corners[t][2 * k + 1]);
                g.triangles.push_back(static_cast<std::uint16_t>(3 * t + k));
            }
            g.projections.push_back(Projection(flags[t], static_cast<std::uint16_t>(t), 1));
        }
        // The pointers are taken after the last push_back, which may move a vector's storage.
        SceneObject& object = SceneObjectTable.records[index];
        object.uvs = g.uvs.data();
        object.triangles = g.triangles.data();
        object.faceCount = static_cast<int>(corners.size());
        object.vertexCount = static_cast<int>(3 * corners.size());
        object.projections = g.projections.data();
        object.projectionCount = static_cast<int>(g.projections.size());
    }
    // The UV line tests get their file name and picture size from here: walls\brick at 256 x 128
    // becomes brick_uv.tga of that size. The material must outlive its use as the current one.
    void MakeCurrent(MaterialRecord& material, const std::string& name, ImageRef image)
    {
        material.currentTextureName = name;
        material.currentImage = std::move(image);
        g_currentMaterial = &material;
    }

    // Members are destroyed in reverse order, so the folder outlives the other members.
    TempDir folder;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    // This is the program's global core and not a copy, so a value set through it stays after the
    // test. SetUp sets the texture folder anew, and a test that looks at texturesChanged sets it
    // first.
    EditorCore& core = g_editorCore;
    std::vector<ObjectGeometry> geometry;
};

const char kReadOnlyText[] = "Texture \"walls\\brick\" is read-only. You should check-out it";

TEST_F(PictureOutputTest, ChangedTexturesAreWrittenOnceInTheirDepthsFromTheFullSizePicture)
{
    MaterialRecord shared, other;
    // 64 x 32 as the editor holds it (the device copy may be smaller)
    ImageRef brick = Picture(64, 32, qRgba(10, 20, 30, 40));
    shared.maps[kMapDiffuse] = ChangedEntry("walls\\brick", brick, 32);
    shared.maps[kMapGloss] = ChangedEntry("grey", Picture(4, 2, qRgb(77, 77, 77)), 8);
    shared.stageCount = 1;
    shared.stages[0].textureCount = 1;
    shared.stages[0].textures[0] = ChangedEntry("stage", Picture(2, 2, qRgb(1, 2, 3)), 24);
    shared.maps[kMapBump].name = "unchanged"; // no changed bit, no image
    other.maps[kMapDiffuse] = ChangedEntry("walls\\brick", brick, 32); // the same picture
    // The save has to pass a header row without a material, meet one material twice, and find the
    // brick picture again in a second material.
    MakeObjects({nullptr, &shared, &shared, &other});
    core.texturesChanged = 1;

    core.SaveChangedTextures();

    EXPECT_TRUE(boxes.Shown().empty());
    const TgaFile brickFile = ReadTga("Textures/walls/brick.tga");
    EXPECT_EQ(brickFile.type, kTgaTrueColor);
    EXPECT_EQ(brickFile.width, 64);
    EXPECT_EQ(brickFile.height, 32);
    EXPECT_EQ(brickFile.depth, 32);
    ASSERT_EQ(brickFile.pixels.size(), 64u * 32 * 4);
    // TGA keeps a pixel as blue, green, red, alpha, so qRgba(10, 20, 30, 40) is stored as 30, 20,
    // 10, 40.
    EXPECT_EQ(brickFile.pixels.substr(0, 4), (std::string{30, 20, 10, 40}));
    const TgaFile grey = ReadTga("Textures/grey.tga");
    EXPECT_EQ(grey.type, kTgaGrayScale);
    EXPECT_EQ(grey.depth, 8);
    // 4 x 2 pixels of one byte each. With red, green and blue equal, the grey value is 77 however
    // the channels are weighted.
    EXPECT_EQ(grey.pixels, std::string(8, 77));
    const TgaFile stage = ReadTga("Textures/stage.tga");
    EXPECT_EQ(stage.depth, 24);
    EXPECT_EQ(stage.pixels.substr(0, 3), (std::string{3, 2, 1}));
    // This entry has a name but no changed bit, so no file may appear for it.
    EXPECT_FALSE(std::filesystem::exists("Textures/unchanged.tga"));
    // Both entries of the brick picture must lose the bit, or the next save would offer the
    // texture again.
    for (const TextureEntry* entry : {&shared.maps[kMapDiffuse], &shared.maps[kMapGloss],
                                      &shared.stages[0].textures[0], &other.maps[kMapDiffuse]})
        EXPECT_EQ(entry->flags & kTextureChanged, 0) << entry->name;
    EXPECT_EQ(core.texturesChanged, 0);
}

// 5 bits a channel; the top bit is the alpha (at least 0x80) only where the
// file was read with an alpha bit.
TEST_F(PictureOutputTest, SixteenBitTexturesAreWrittenInSixteenBitsWithTheAlphaBitTheyWereReadWith)
{
    // The alphas lie on both sides of the limit: 0x80 sets the mask bit and 0x7F does not. The
    // last pixel shows the cut to five bits: 8, 16 and 24 become 1, 2 and 3, and 1 << 10 | 2 << 5
    // | 3 is 0x0443, stored as the bytes 43 04.
    const QRgb pixels[] = {qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 0x80), qRgba(8, 16, 24, 0x7F)};
    struct Case {
        const char* what;
        std::uint8_t alphaBits;
        std::uint8_t descriptor;
        std::string words;
    };
    // The length of 8 is given because the words begin with a zero byte, at which a plain C string
    // would end. In the descriptor, 0x20 means rows from the top and the low bits count the alpha
    // bits, hence 0x21 and 0x20.
    const Case cases[] = {
        {"with an alpha bit", 1, 0x21, std::string("\x00\x7C\xE0\x83\x1F\x80\x43\x04", 8)},
        {"without alpha bits", 0, 0x20, std::string("\x00\x7C\xE0\x03\x1F\x00\x43\x04", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRef picture = Picture(4, 1, 0);
        for (int x = 0; x < 4; ++x)
            picture->image.setPixel(x, 0, pixels[x]);
        MaterialRecord material;
        material.maps[kMapDiffuse] = ChangedEntry("walls\\mask", picture, 16, c.alphaBits);
        MakeObjects({&material});
        core.SaveChangedTextures();
        const TgaFile file = ReadTga("Textures/walls/mask.tga");
        EXPECT_EQ(file.type, kTgaTrueColor);
        EXPECT_EQ(file.depth, 16);
        EXPECT_EQ(file.descriptor, c.descriptor);
        EXPECT_EQ(file.pixels, c.words);
        // The material ends with this round of the loop, so the table that points to it is freed
        // first.
        FreeSceneObjectTable();
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PictureOutputTest, ReadOnlyTextureIsReportedOnceKeptAndOfferedAgain)
{
    MaterialRecord shared, other;
    ImageRef brick = Picture(8, 8, qRgb(200, 100, 50));
    shared.maps[kMapDiffuse] = ChangedEntry("walls\\brick", brick, 24);
    other.maps[kMapDiffuse] = ChangedEntry("walls\\brick", brick, 24);
    shared.maps[kMapGloss] = ChangedEntry("grey", Picture(2, 2, qRgb(9, 9, 9)), 8);
    // Three rows and two materials lead to the same brick file, yet one save may show only one box
    // for it.
    MakeObjects({&shared, &shared, &other});
    WriteFileBytes("Textures/walls/brick.tga", "old");
    ::chmod("Textures/walls/brick.tga", 0444);
    core.texturesChanged = 1;

    // The refused texture keeps its changed bit, so the second pass tries it again and shows a
    // second box.
    for (int pass = 0; pass < 2; ++pass) {
        boxes.Answer(IDOK);
        core.SaveChangedTextures();
        ASSERT_EQ(boxes.Shown().size(), pass + 1u);
        const ScriptedMessageBoxes::Box& box = boxes.Shown()[pass];
        EXPECT_EQ(box.text, kReadOnlyText);
        EXPECT_EQ(box.caption, "Dravolinth2000");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        EXPECT_EQ(ReadFileBytes("Textures/walls/brick.tga"), "old");
        EXPECT_EQ(shared.maps[kMapDiffuse].flags & kTextureChanged, kTextureChanged);
        EXPECT_EQ(other.maps[kMapDiffuse].flags & kTextureChanged, kTextureChanged);
        EXPECT_EQ(core.texturesChanged, 1);
    }
    // the other texture went out on the first pass
    EXPECT_EQ(shared.maps[kMapGloss].flags & kTextureChanged, 0);
    // A refused texture must not keep the others from being written.
    EXPECT_EQ(ReadTga("Textures/grey.tga").depth, 8);
}

// The box names the file as the disk does, and past a missing folder as
// the texture's name has it.
TEST_F(PictureOutputTest, FailedTextureWriteIsReportedAndKeepsTheChange)
{
    // The text is the whole message expected. It shows which parts of the path take the disk's
    // spelling and which keep that of the entry.
    struct Case {
        const char* what;
        const char* textureFolder;
        const char* entry;
        bool fullDisk;
        const char* text;
    };
    const Case cases[] = {
        {"a missing folder", "Textures", "missing\\brick", false,
         "File: \"Textures\\missing\\brick.tga\" could not be saved."},
        {"a missing folder, the folders in another case", "TEXTURES", "Missing\\Brick", false,
         "File: \"Textures\\Missing\\Brick.tga\" could not be saved."},
        {"a full disk, the folders and the file in another case", "textures", "WALLS\\Brick", true,
         "File: \"Textures\\walls\\brick.tga\" could not be saved."},
    };
    // The file stands in the way only of the last case, but its bytes are compared after each of
    // them.
    WriteFileBytes("Textures/walls/brick.tga", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.textureFolder = c.textureFolder;
        MaterialRecord material;
        material.maps[kMapDiffuse] = ChangedEntry(c.entry, Picture(2, 2, qRgb(1, 1, 1)), 24);
        MakeObjects({&material});
        core.texturesChanged = 1;
        boxes.Answer(IDOK);
        const std::size_t shown = boxes.Shown().size();
        {
            // The limit ends with this block, so it covers the save and not the checks or the next
            // case. A limit of 16 is below the 18 bytes of a TGA header, so the write cannot
            // finish.
            std::optional<FileSizeLimit> full;
            if (c.fullDisk)
                full.emplace(16);
            core.SaveChangedTextures();
        }
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.text);
        EXPECT_EQ(boxes.Shown().back().caption, "Error");
        EXPECT_EQ(boxes.Shown().back().flags, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        EXPECT_EQ(material.maps[kMapDiffuse].flags & kTextureChanged, kTextureChanged);
        EXPECT_EQ(core.texturesChanged, 1);
        // Even a write that fails partway must leave the earlier file as it was.
        EXPECT_EQ(ReadFileBytes("Textures/walls/brick.tga"), "old");
        FreeSceneObjectTable();
    }
    core.textureFolder = "Textures";
}

// (1, 0), (1, 1), (0, 1): the edges along u = 1 and v = 1 land on the
// column and row just outside the picture; only the diagonal is drawn.
const std::array<float, 6> kCornerTriangle = {1, 0, 1, 1, 0, 1};

TEST_F(PictureOutputTest, UvLinesOfTheShownMappedProjectionsAsAGreyFile)
{
    MaterialRecord material, elsewhere;
    MakeCurrent(material, "walls\\brick", Picture(256, 128, qRgb(90, 90, 90)));
    MakeObjects({nullptr, &material, &material, &elsewhere});
    // drawn; hidden; unmapped
    SetTriangles(1, {kCornerTriangle, {0, 0, 0.5f, 0, 0, 0.5f}, {0, 0, 0.5f, 0, 0, 0.5f}},
                 {kProjectionMapped, kProjectionMapped | kProjectionHidden, 0});
    // an object without the shown flag is drawn while the switch is off
    SetTriangles(2, {{0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.75f}}, {kProjectionMapped});
    // The cast brings the mask back to 16 bits, since ~ works on an int.
    SceneObjectTable.records[2].flags &= static_cast<std::uint16_t>(~kSceneShown);
    // another material's object
    SetTriangles(3, {{0, 0, 0.5f, 0, 0, 0.5f}}, {kProjectionMapped});

    // With the switch at 0 the second object is drawn although it is not shown; with 1 it has to
    // vanish while the first stays.
    for (std::uint8_t hideHidden : {0, 1}) {
        g_textureWindow.hideHidden = hideHidden;
        boxes.Answer(IDOK);
        core.SaveUvLines(0);
        const TgaFile file = ReadTga("Textures/walls/brick_uv.tga");
        EXPECT_EQ(file.type, kTgaGrayScale);
        EXPECT_EQ(file.width, 256);
        EXPECT_EQ(file.height, 128);
        ASSERT_EQ(file.pixels.size(), 256u * 128);
        // Each lit pixel falls into one of three groups: the diagonal of the first object, the
        // area of the second, or anywhere else, where nothing may be lit.
        int diagonal = 0, elsewhereLit = 0, secondObject = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                const auto value = static_cast<std::uint8_t>(file.pixels[y * 256 + x]);
                ASSERT_TRUE(value == 0 || value == 255);
                if (!value)
                    continue;
                // The diagonal runs from UV (1, 0) to (0, 1), which is pixel (256, 0) to (0, 128),
                // so x + 2y is 256 along it: (128, 64) gives 128 + 128. The 2 allows for rounding.
                // The UVs 0.5 to 0.75 of the second object give the columns 128 to 192 and the
                // rows 64 to 96.
                if (std::abs(x + 2 * y - 256) <= 2)
                    ++diagonal;
                else if (x >= 128 && x <= 192 && y >= 64 && y <= 96)
                    ++secondObject;
                else
                    ++elsewhereLit;
            }
        // The diagonal crosses all 256 columns, so a line without gaps lights well over 200
        // pixels.
        EXPECT_GT(diagonal, 200) << int(hideHidden);
        EXPECT_EQ(elsewhereLit, 0) << int(hideHidden);
        EXPECT_EQ(secondObject > 0, hideHidden == 0);
        // Column 255 would be lit if the edge at x = 256 were pulled back into the picture. The
        // diagonal is far off in this row, at x = 128.
        EXPECT_EQ(file.pixels[64 * 256 + 255], 0); // the edge u = 1
        EXPECT_EQ(file.pixels[127 * 256 + 128], 0); // the edge v = 1
    }
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // The box gives the name relative to the texture folder, unlike the box for a failed texture
    // save, which has the folder in front.
    EXPECT_EQ(boxes.Shown()[0].text, "File: \"walls\\brick_uv.tga\" was\nsuccessfully saved.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Info");
    EXPECT_EQ(boxes.Shown()[0].flags, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
}

TEST_F(PictureOutputTest, UvLinesThatCannotBeWrittenAreReported)
{
    MaterialRecord material;
    MakeCurrent(material, "walls\\brick", Picture(16, 16, qRgb(0, 0, 0)));
    MakeObjects({&material});
    SetTriangles(0, {kCornerTriangle}, {kProjectionMapped});
    // These bytes are no picture, so even a partial write would show in the comparison at the end.
    WriteFileBytes("Textures/walls/brick_uv.tga", "kept");
    ::chmod("Textures/walls/brick_uv.tga", 0444);
    boxes.Answer(IDOK);
    core.SaveUvLines(0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "File: \"walls\\brick_uv.tga\" could not be saved.");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].flags, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    EXPECT_EQ(ReadFileBytes("Textures/walls/brick_uv.tga"), "kept");
}

TEST_F(PictureOutputTest, UvLinesToTheClipboardAreNotTakenBackAsAPaste)
{
    MaterialRecord material;
    MakeObjects({&material});
    SetTriangles(0, {kCornerTriangle}, {kProjectionMapped});
    // no current material: nothing happens
    core.SaveUvLines(1);
    // Without a current material the call must leave this switch alone, or the next real paste
    // would be ignored.
    EXPECT_EQ(g_textureWindow.ignoreNextClipboardChange, 0);

    MakeCurrent(material, "walls\\brick", Picture(256, 128, qRgb(90, 90, 90)));
    core.SaveUvLines(1);
    const QImage pasted = QApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), QSize(256, 128));
    // Pixel (128, 64) lies on the diagonal, as 128 + 2 x 64 is 256. Pixel (128, 127) is in the
    // last row, which stays dark because the edge v = 1 falls on row 128.
    EXPECT_EQ(qGray(pasted.pixel(128, 64)), 255);
    EXPECT_EQ(qGray(pasted.pixel(128, 127)), 0);
    // The switch tells the texture window to pass over the clipboard change that the editor itself
    // has just caused.
    EXPECT_EQ(g_textureWindow.ignoreNextClipboardChange, 1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(std::filesystem::exists("Textures/walls/brick_uv.tga"));
}

TEST_F(PictureOutputTest, CommandsAskBeforeSavingTexturesAndWriteUvLines)
{
    MaterialRecord material;
    material.maps[kMapDiffuse] = ChangedEntry("walls\\brick", Picture(4, 4, qRgb(5, 6, 7)), 24);
    MakeCurrent(material, "walls\\brick", Picture(16, 16, qRgb(0, 0, 0)));
    MakeObjects({&material});
    SetTriangles(0, {kCornerTriangle}, {kProjectionMapped});
    core.texturesChanged = 1;
    CDravolinth2000View view;

    // No comes first: it must leave the change pending, so that the Yes after it still has
    // something to write.
    boxes.Answer(IDNO);
    EXPECT_TRUE(view.OnCmdMsg(ID_SAVE_TEXTURES, CommandPass::Execute, nullptr));
    EXPECT_FALSE(std::filesystem::exists("Textures/walls/brick.tga"));
    boxes.Answer(IDYES);
    EXPECT_TRUE(view.OnCmdMsg(ID_SAVE_TEXTURES, CommandPass::Execute, nullptr));
    // The changed entry is 4 wide and the current picture 16, so the widths tell which of the two
    // went into a file.
    EXPECT_EQ(ReadTga("Textures/walls/brick.tga").width, 4);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you want to save all changed textures?");
    EXPECT_EQ(boxes.Shown()[0].caption, "Save Textures Confirmation");
    EXPECT_EQ(boxes.Shown()[0].flags, MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);

    boxes.Answer(IDOK);
    EXPECT_TRUE(view.OnCmdMsg(ID_SAVE_UV_LINES, CommandPass::Execute, nullptr));
    EXPECT_EQ(ReadTga("Textures/walls/brick_uv.tga").width, 16);
    EXPECT_TRUE(view.OnCmdMsg(ID_UV_LINES_TO_CLIPBOARD, CommandPass::Execute, nullptr));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(16, 16));
    // Two questions and one report of the saved lines; the clipboard command shows no box.
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

} // namespace
