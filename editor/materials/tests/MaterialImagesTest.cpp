/*
 * Checks how the texture entries of material records get a handle and an image from
 * CheckMaterialTextures, using one-row TGA files whose pixels identify them. A test puts objects
 * in the shared SceneObjectTable, marks entries with a name and the refresh bit, and then checks
 * one record at a time against a runtime material. The runtime material supplies the handle and
 * the file supplies the picture, while entries of one texture share a counted image. The later
 * tests cover stage textures, painted pixels that survive a reload, and the release of shared
 * references.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "testing/MaterialFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A top-down TGA of one row.
void WriteTga(const std::string& name, int depth, const std::string& pixels, std::uint8_t alphaBits = 0)
{
    TgaFixture tga;
    // Pixels of 8 bits are written as uncompressed grey, deeper ones as uncompressed true colour.
    tga.imageType = depth == 8 ? 3 : 2;
    tga.pixelDepth = static_cast<std::uint8_t>(depth);
    // The byte count sets the width: 6 bytes are two pixels at 24 bits and three at 16. The length
    // must be a multiple of the pixel size.
    tga.width = static_cast<std::uint16_t>(pixels.size() / (depth / 8));
    tga.height = 1;
    // 0x20 marks the first row as the top one; the low bits carry the number of alpha bits.
    tga.descriptor = static_cast<std::uint8_t>(0x20 | alphaBits);
    tga.pixels = pixels;
    WriteFileBytes("tex/" + name + ".tga", MakeTgaFile(tga));
}

// Objects with hand-made runtime materials and records whose entries the
// tests mark for refresh.
class MaterialImagesTest : public ::testing::Test {
protected:
    MaterialImagesTest()
    {
        std::filesystem::create_directory("tex");
        core.textureFolder = "tex";
        // AddObject takes the next row without checking for room, so a test can add eight objects
        // before it must allocate again.
        AllocateSceneObjectTable(8);
        WriteTga("stone", 24, std::string("\x01\x02\x03", 3));
        WriteTga("wood", 24, std::string("\x04\x05\x06", 3));
    }
    // The destructor's body runs before the members are destroyed, so the runtime materials and
    // the folder still exist during the release.
    ~MaterialImagesTest() override { core.ReleaseMesh(); }

    MaterialRecord& AddObject(Material& material)
    {
        SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
        object.flags = kObjectWithMaterialFlags;
        object.runtimeMaterial = &material;
        // The record is handed to the scene table; the tests do not delete it.
        object.material = new MaterialRecord;
        return *object.material;
    }
    Material& NewMaterial(TextureHandle diffuse)
    {
        // Held by pointer so that the references given out stay valid when the vector grows.
        materials.push_back(std::make_unique<Material>());
        materials.back()->diffuseTexture = diffuse;
        return *materials.back();
    }
    // Two objects of the material whose diffuse maps name the texture, marked.
    std::pair<MaterialRecord*, MaterialRecord*> TwoObjects(Material& material, const char* texture)
    {
        MaterialRecord& a = AddObject(material);
        MaterialRecord& b = AddObject(material);
        Mark(a.maps[kMapDiffuse], texture);
        Mark(b.maps[kMapDiffuse], texture);
        return {&a, &b};
    }
    static void Mark(TextureEntry& entry, const char* name)
    {
        entry.name = name;
        // The bit is added to the others, so a mark for painted pixels on the entry is kept.
        entry.flags |= kTextureNeedsRefresh;
    }
    static QRgb Pixel(const TextureEntry& entry, int x) { return entry.image->image.pixel(x, 0); }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    EditorCore core;
    std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(MaterialImagesTest, RecordsOfOneTextureShareOneImageLoadedOnce)
{
    Material& material = NewMaterial(7);
    auto [pa, pb] = TwoObjects(material, "stone");
    MaterialRecord& a = *pa;
    MaterialRecord& b = *pb;
    // The first check loads the file, takes handle 7 from the material's diffuse texture and
    // clears the refresh bit.
    core.CheckMaterialTextures(a, &material);
    ASSERT_TRUE(a.maps[kMapDiffuse].image);
    EXPECT_EQ(a.maps[kMapDiffuse].textureHandle, 7);
    EXPECT_EQ(a.maps[kMapDiffuse].flags & kTextureNeedsRefresh, 0);
    std::filesystem::remove("tex/stone.tga"); // a second load would fail
    core.CheckMaterialTextures(b, &material);
    EXPECT_EQ(b.maps[kMapDiffuse].image.get(), a.maps[kMapDiffuse].image.get());
    // A failed load would have shown a missing-texture box, for which no answer is queued.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MaterialImagesTest, AnUnchangedTextureRefillsItsBitmap)
{
    Material& material = NewMaterial(7);
    MaterialRecord& a = AddObject(material);
    Mark(a.maps[kMapDiffuse], "stone");
    core.CheckMaterialTextures(a, &material);
    // A plain pointer, to see whether the same bitmap object is still in use after the second
    // check.
    CBitmap* bitmap = a.maps[kMapDiffuse].image;
    WriteTga("stone", 24, std::string("\x30\x20\x10", 3));
    Mark(a.maps[kMapDiffuse], "stone");
    core.CheckMaterialTextures(a, &material);
    // The new pixels go into the existing bitmap, so whoever shares it sees them too. The file
    // stores blue, green, red: 30 20 10 becomes red 0x10, green 0x20, blue 0x30.
    EXPECT_EQ(a.maps[kMapDiffuse].image.get(), bitmap);
    EXPECT_EQ(Pixel(a.maps[kMapDiffuse], 0), qRgb(0x10, 0x20, 0x30));
}

TEST_F(MaterialImagesTest, AMovedEntryLeavesItsOldImageToWhoeverStillUsesIt)
{
    Material& stone = NewMaterial(7);
    Material& wood = NewMaterial(8);
    auto [pa, pb] = TwoObjects(stone, "stone");
    MaterialRecord& a = *pa;
    MaterialRecord& b = *pb;
    core.CheckMaterialTextures(a, &stone);
    core.CheckMaterialTextures(b, &stone);
    // A counted reference keeps the old image alive, so its address cannot be given to a new one.
    // The count is now 3: both entries and this one.
    const ImageRef old = a.maps[kMapDiffuse].image;

    Mark(a.maps[kMapDiffuse], "wood");
    // The objects' rows still hold the stone material; wood reaches the check through the
    // argument.
    core.CheckMaterialTextures(a, &wood);
    EXPECT_NE(a.maps[kMapDiffuse].image.get(), old.get());
    EXPECT_EQ(Pixel(a.maps[kMapDiffuse], 0), qRgb(6, 5, 4));
    EXPECT_EQ(b.maps[kMapDiffuse].image.get(), old.get()) << "still used";
    Mark(b.maps[kMapDiffuse], "wood");
    core.CheckMaterialTextures(b, &wood);
    EXPECT_EQ(b.maps[kMapDiffuse].image.get(), a.maps[kMapDiffuse].image.get());
    // Each entry gave up one reference when it moved, 3 to 2 to 1, and the last is the test's own.
    EXPECT_EQ(old.UseCount(), 1) << "no entry holds the old image";
}

TEST_F(MaterialImagesTest, AnEntryWithoutTheRefreshBitIsLeftAlone)
{
    Material& material = NewMaterial(7);
    MaterialRecord& a = AddObject(material);
    Mark(a.maps[kMapDiffuse], "stone");
    core.CheckMaterialTextures(a, &material);
    CBitmap* bitmap = a.maps[kMapDiffuse].image;
    // The first check cleared the refresh bit, so the changed handle goes unnoticed and the entry
    // stays on 7.
    material.diffuseTexture = 8;
    core.CheckMaterialTextures(a, &material);
    EXPECT_EQ(a.maps[kMapDiffuse].textureHandle, 7);
    EXPECT_EQ(a.maps[kMapDiffuse].image.get(), bitmap);
}

TEST_F(MaterialImagesTest, AMissingTextureIsReportedPerEntryUnlessInOneDirectory)
{
    Material& material = NewMaterial(9);
    auto [pa, pb] = TwoObjects(material, "gone");
    MaterialRecord& a = *pa;
    MaterialRecord& b = *pb;
    for (bool oneDirectory : {false, true}) {
        core.oneDirectory = oneDirectory;
        // Both rounds have to start with the bit set, or the second would pass without looking for
        // the file.
        Mark(a.maps[kMapDiffuse], "gone");
        Mark(b.maps[kMapDiffuse], "gone");
        // Boxes add up over the rounds: the first goes from 0 to 2, and the second must stay at 2.
        const std::size_t shown = boxes.Shown().size();
        if (!oneDirectory) {
            boxes.Answer(IDOK);
            boxes.Answer(IDOK);
        }
        core.CheckMaterialTextures(a, &material);
        // The failure for the first entry is not remembered for the second, although name and
        // handle are the same, so two answers are needed.
        core.CheckMaterialTextures(b, &material);
        EXPECT_FALSE(a.maps[kMapDiffuse].image);
        EXPECT_FALSE(b.maps[kMapDiffuse].image);
        ASSERT_EQ(boxes.Shown().size(), shown + (oneDirectory ? 0 : 2));
    }
    EXPECT_EQ(boxes.Shown()[0].text, "Error ! Texture: tex\\gone.tga for mesh doesn't exist !");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error window");
}

TEST_F(MaterialImagesTest, PixelsOfEveryDepthBecomeColours)
{
    struct Case {
        const char* what;
        int depth;
        std::uint8_t alphaBits;
        std::string pixels;
        std::vector<QRgb> colours;
    };
    // Pixels are little-endian. At 16 bits, 00 7C is 0x7C00, five full red bits, which widen to
    // 255. The bytes 1F 80 are 0x801F, blue with the top bit set, which is ignored without alpha
    // bits. With one alpha bit, 0x83E0 is opaque green and 0x001F is blue with alpha 0. At 32
    // bits, 0A 14 1E 28 is blue 10, green 20, red 30, alpha 40.
    const Case cases[] = {
        {"32 bits", 32, 8, std::string("\x0A\x14\x1E\x28\x01\x02\x03\xFF", 8),
         {qRgba(30, 20, 10, 40), qRgb(3, 2, 1)}},
        {"24 bits", 24, 0, std::string("\x0A\x14\x1E\x01\x02\x03", 6), {qRgb(30, 20, 10), qRgb(3, 2, 1)}},
        {"16 bits without alpha bits: the top bit is no alpha", 16, 0, std::string("\x00\x7C\xE0\x03\x1F\x80", 6),
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
        {"16 bits with an alpha bit: a clear top bit is transparent", 16, 1,
         std::string("\x00\x7C\xE0\x83\x1F\x00", 6), {qRgba(255, 0, 0, 0), qRgb(0, 255, 0), qRgba(0, 0, 255, 0)}},
        {"8 bits", 8, 0, std::string("\x4D\xFF", 2), {qRgb(77, 77, 77), qRgb(255, 255, 255)}},
    };
    Material& material = NewMaterial(-1);
    MaterialRecord& a = AddObject(material);
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case, so that no image loaded for an earlier one can be
        // shared by name.
        const std::string name = "depth" + std::to_string(file++);
        WriteTga(name, c.depth, c.pixels, c.alphaBits);
        // Drops the image, handle and depth of the case before; the record itself is used again.
        a.maps[kMapDiffuse] = TextureEntry{};
        Mark(a.maps[kMapDiffuse], name.c_str());
        core.CheckMaterialTextures(a, &material);
        const TextureEntry& entry = a.maps[kMapDiffuse];
        ASSERT_TRUE(entry.image);
        EXPECT_EQ(entry.bitsPerPixel, static_cast<std::uint32_t>(c.depth));
        EXPECT_EQ(entry.alphaBits, c.alphaBits);
        // Stops here on a wrong width, before pixels outside the image are read.
        ASSERT_EQ(entry.image->image.width(), static_cast<int>(c.colours.size()));
        for (std::size_t x = 0; x < c.colours.size(); ++x)
            EXPECT_EQ(Pixel(entry, static_cast<int>(x)), c.colours[x]) << "pixel " << x;
    }
}

// Saving writes a texture in the depth its file was read in, whichever
// entry of the texture is the changed one.
TEST_F(MaterialImagesTest, AnEntrySharingAnImageTakesTheDepthItsFileWasReadIn)
{
    // The length is passed because the first byte is zero, which would otherwise end the string at
    // once.
    WriteTga("mask", 16, std::string("\x00\x7C\xE0\x83", 4), 1);
    struct Case {
        const char* what;
        TextureHandle handle;
        const char* secondName;
    };
    const Case cases[] = {
        {"by the texture handle", 7, "mask"},
        {"without a handle, by the name", -1, "MASK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two materials with equal handles: the image is shared by handle or name, not because the
        // runtime material is the same object.
        Material& first = NewMaterial(c.handle);
        Material& second = NewMaterial(c.handle);
        MaterialRecord& a = AddObject(first);
        MaterialRecord& b = AddObject(second);
        Mark(a.maps[kMapDiffuse], "mask");
        Mark(b.maps[kMapDiffuse], c.secondName);
        core.CheckMaterialTextures(a, &first);
        core.CheckMaterialTextures(b, &second);
        ASSERT_TRUE(b.maps[kMapDiffuse].image);
        EXPECT_EQ(b.maps[kMapDiffuse].image.get(), a.maps[kMapDiffuse].image.get());
        // The second entry was given a ready image, so the depth and alpha bits of the file have
        // to reach it together with that image.
        EXPECT_EQ(b.maps[kMapDiffuse].bitsPerPixel, 16u);
        EXPECT_EQ(b.maps[kMapDiffuse].alphaBits, 1);
    }
}

TEST_F(MaterialImagesTest, EntriesWithoutAHandleShareOnlyByName)
{
    WriteTga("shine", 24, std::string("\x10\x10\x10", 3));
    WriteTga("sky", 24, std::string("\x20\x20\x20", 3));
    Material& material = NewMaterial(-1);
    MaterialRecord& a = AddObject(material);
    Mark(a.maps[kMapGloss], "shine");
    Mark(a.maps[kMapReflection], "sky");
    Mark(a.maps[kMapBump], "SHINE");
    core.CheckMaterialTextures(a, &material);
    ASSERT_TRUE(a.maps[kMapGloss].image);
    ASSERT_TRUE(a.maps[kMapReflection].image);
    // Two entries at -1 do not match by handle. If they did, the reflection map would get the
    // gloss map's picture.
    EXPECT_NE(a.maps[kMapGloss].image.get(), a.maps[kMapReflection].image.get());
    EXPECT_EQ(Pixel(a.maps[kMapReflection], 0), qRgb(0x20, 0x20, 0x20));
    // Names match without regard to case, and also between two maps of one record.
    EXPECT_EQ(a.maps[kMapBump].image.get(), a.maps[kMapGloss].image.get());
}

TEST_F(MaterialImagesTest, LayeredTerrainIsNoTextureAndStagesWithoutTheirOperationLoadByName)
{
    WriteTga("lava", 24, std::string("\x00\x00\xFF", 3));
    Material& material = NewMaterial(-1);
    MaterialRecord& a = AddObject(material);
    Mark(a.maps[kMapDiffuse], "LAYERED_TERRAIN");
    // The runtime material has no stages at all, so no operation can supply a handle: the stage
    // texture ends at -1 and its picture comes from lava.tga.
    a.stageCount = 1;
    a.stages[0].textureCount = 1;
    Mark(a.stages[0].textures[0], "lava");
    core.CheckMaterialTextures(a, &material);
    EXPECT_FALSE(a.maps[kMapDiffuse].image);
    // No answer is queued, so the terrain name must not even be looked for as a file.
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_TRUE(a.stages[0].textures[0].image);
    EXPECT_EQ(a.stages[0].textures[0].textureHandle, -1);
    EXPECT_EQ(Pixel(a.stages[0].textures[0], 0), qRgb(255, 0, 0));
}

namespace {

MaterialStageOp SelectOp(TextureHandle handle)
{
    MaterialStageOp op;
    op.type = kOpSelectTexture;
    // A selection keeps its handle in parameter 1, where an animation has a float; AnimOp's
    // handles start at 2.
    op.SetInt(1, handle);
    return op;
}

MaterialStageOp AnimOp(std::vector<TextureHandle> frames)
{
    MaterialStageOp op;
    op.type = kOpAnimTexture;
    op.SetFloat(1, 0.25f);
    // Frames {7, 8} become parameters 2 and 3 with a frameCount of 2. No frames leave a count of 0
    // and no handle parameter.
    for (std::size_t f = 0; f < frames.size(); ++f)
        op.SetInt(2 + static_cast<int>(f), frames[f]);
    op.frameCount = static_cast<std::uint32_t>(frames.size());
    return op;
}

} // namespace

// A stage texture takes its handle from the runtime's operation: the
// SelectTexture of a stage of one texture, else the frames of its
// AnimTexture (a stage of one frame among them). A frame the operation does
// not have gives no handle, and the picture comes by name.
TEST_F(MaterialImagesTest, StageTexturesTakeTheirHandlesFromTheRuntimesOperation)
{
    // Handle 9 marks the operation that must be passed over. One texture with both operations
    // takes the selection's 7, not the animation's 9; two textures take frames 7 and 8, not the
    // selection's 9. With a single frame for two textures, the second gets -1 and still shows
    // wood.
    const struct {
        const char* what;
        MaterialStage ops;
        std::vector<const char*> textures;
        std::vector<TextureHandle> handles;
    } cases[] = {
        {"a selection", {AnimOp({9}), SelectOp(7)}, {"stone"}, {7}},
        {"an animation of one frame", {AnimOp({7})}, {"stone"}, {7}},
        {"an animation", {SelectOp(9), AnimOp({7, 8})}, {"stone", "wood"}, {7, 8}},
        {"an animation without frames", {AnimOp({})}, {"wood"}, {-1}},
        {"fewer frames than textures", {AnimOp({7})}, {"stone", "wood"}, {7, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material& material = NewMaterial(-1);
        material.stages = {c.ops};
        MaterialRecord& a = AddObject(material);
        a.stageCount = 1;
        // The number of textures in the record decides which operation is asked, so it must be set
        // before the check.
        a.stages[0].textureCount = static_cast<std::int32_t>(c.textures.size());
        for (std::size_t t = 0; t < c.textures.size(); ++t)
            Mark(a.stages[0].textures[t], c.textures[t]);
        core.CheckMaterialTextures(a, &material);
        for (std::size_t t = 0; t < c.textures.size(); ++t) {
            const TextureEntry& entry = a.stages[0].textures[t];
            EXPECT_EQ(entry.textureHandle, c.handles[t]) << t;
            ASSERT_TRUE(entry.image) << t;
            EXPECT_EQ(Pixel(entry, 0), std::string(c.textures[t]) == "stone" ? qRgb(3, 2, 1) : qRgb(6, 5, 4)) << t;
        }
        // Removes this case's entries so that the next cannot share their images by handle or
        // name. The new table serves the next case, or the destructor after the last.
        core.ReleaseMesh();
        AllocateSceneObjectTable(8);
    }
}

TEST_F(MaterialImagesTest, PaintingSurvivesReloadMaterial)
{
    core.oneDirectory = 1; // the record's default bump, gloss and reflection maps are missing
    WriteFileBytes("stone.mtl", MaterialFileText({"#Basic Material Properties", "{", "\tDIFFUSE_MAP = stone;", "}"}));
    SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
    object.flags = kObjectWithMaterialFlags;
    object.runtimeMaterial = MaterialCache::GetOrLoad("stone.mtl");
    object.material = new MaterialRecord;
    MaterialRecord& record = *object.material;
    // Loading fills in the names and sets the refresh bits; the check after it brings in the
    // pictures, so the order matters.
    core.LoadMaterialRecord(record, object.runtimeMaterial);
    core.CheckMaterialTextures(record, object.runtimeMaterial);
    TextureEntry& diffuse = record.maps[kMapDiffuse];
    ASSERT_TRUE(diffuse.image);
    // Painting changes the bitmap in memory and not stone.tga, which still gives qRgb(3, 2, 1).
    // The changed bit is what tells the two apart later.
    diffuse.image->image.setPixel(0, 0, qRgb(200, 100, 50));
    diffuse.flags |= kTextureChanged;

    core.LoadMaterialRecord(record, object.runtimeMaterial);
    // The reload asks for a refresh but must keep the changed bit. Without it the next check would
    // refill the bitmap from the file, as AnUnchangedTextureRefillsItsBitmap shows, and the
    // painting would be lost.
    EXPECT_EQ(diffuse.flags, kTextureNeedsRefresh | kTextureChanged);
    core.CheckMaterialTextures(record, object.runtimeMaterial);
    ASSERT_TRUE(diffuse.image);
    EXPECT_EQ(Pixel(diffuse, 0), qRgb(200, 100, 50));
}

TEST_F(MaterialImagesTest, ReleaseDropsEveryReferenceOnce)
{
    Material& material = NewMaterial(7);
    auto [pa, pb] = TwoObjects(material, "stone");
    MaterialRecord& a = *pa;
    MaterialRecord& b = *pb;
    core.CheckMaterialTextures(a, &material);
    core.CheckMaterialTextures(b, &material);
    a.currentImage = a.maps[kMapDiffuse].image;
    const ImageRef held = a.maps[kMapDiffuse].image;
    // Four holders: both diffuse maps, the record's currentImage and this reference.
    EXPECT_EQ(held.UseCount(), 4);
    // Releasing one record also clears the other record's entry for the same image, so three of
    // the four references go and the fixture's ReleaseMesh finds none left to drop.
    core.ReleaseMaterialImages(a);
    EXPECT_FALSE(b.maps[kMapDiffuse].image) << "the other reference is cleared";
    EXPECT_EQ(held.UseCount(), 1);
}

} // namespace
