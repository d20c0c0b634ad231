/*
 * Saves emitters as template files and loads them into other emitters, using real files in a
 * temporary folder. A template is a 12-byte header with three sizes, followed by the parameter
 * block, the property records and the keys. Loading replaces those three parts of the target but
 * leaves its name, text, id and string pool, so sound offsets have to be checked against the
 * target's pool. A file or name that fails the checks leaves the target as it was and shows a
 * message, whereas a missing file is passed over silently.
 */
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTemplate.h"
#include "effects/particles/ParticleBytes.h"
#include "platform/win32/MessageBox.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class EmitterTemplateTest : public ::testing::Test {
protected:
    // The path is relative and relies on dir, which is constructed before this body runs.
    EmitterTemplateTest() { fs::create_directory("Templates"); }

    // Two records and five keys, a name, a text and a pool.
    static EmitterRecord Source()
    {
        EmitterRecord e;
        e.name = "source";
        e.params.frequency = 9.0f;
        e.params.flags = 0x8001;
        e.properties = {{kPropColor, 0, 2, 0, 1}, {kPropPlay2DSound, 2, 3}};
        // Keys 0 and 1 are colours. Keys 2 to 4 are sound offsets 1, 4 and 40, to be judged
        // against the 7-byte pool in Target.
        e.keys = {{0, 0xFF, 0}, {1, 0xFF00, 0}, {0, 1, 0}, {0.5f, 4, 0}, {1, 40, 0}};
        return e;
    }
    // An emitter with its own pool "\0ab\0cd\0", text and a property the templates lack.
    static EmitterRecord Target()
    {
        EmitterRecord e;
        e.name = "target";
        e.specialText = "NoFovChange";
        e.emitterId = 17;
        // Offset 1 names "ab" and offset 4 names "cd"; valid offsets end at 6.
        e.stringPool = {0, 'a', 'b', 0, 'c', 'd', 0};
        e.properties = {{kPropSpeed, 0, 1}};
        e.keys = {{0, 0, 0}};
        return e;
    }
    // The three numbers are byte sizes, not counts: parameter block, records, keys.
    static std::string Header(std::uint32_t p, std::uint32_t r, std::uint32_t k)
    {
        std::string bytes(12, '\0');
        auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
        StoreField(b, 0, p);
        StoreField(b, 4, r);
        StoreField(b, 8, k);
        return bytes;
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
    const std::string folder = ".";
};

TEST_F(EmitterTemplateTest, SavedTemplateHoldsSizesBlockRecordsAndKeys)
{
    ASSERT_TRUE(SaveEmitterTemplate(folder, "smoke", Source()));
    const std::string bytes = ReadFileBytes("Templates/smoke");
    // 12 for the header, 280 for the block, 2 records of 8 and 5 keys of 12 make 368.
    ASSERT_EQ(bytes.size(), 368u);
    EXPECT_EQ(bytes.substr(0, 12), Header(280, 16, 60));
    std::uint8_t block[280];
    WriteEmitterParams(Source().params, block);
    EXPECT_EQ(bytes.substr(12, 280), std::string(reinterpret_cast<const char*>(block), 280));
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[292 + 7]), 1); // editorFlags of the first record

    // Saving under the same name replaces the file without a question.
    EmitterRecord smaller;
    ASSERT_TRUE(SaveEmitterTemplate(folder, "smoke", smaller));
    // A record without curves leaves just header and block, 12 + 280. The shorter file also shows
    // that nothing of the old one remains at the end.
    EXPECT_EQ(ReadFileBytes("Templates/smoke").size(), 292u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(EmitterTemplateTest, LoadingReplacesCurvesAndKeepsTheEmittersOwnParts)
{
    ASSERT_TRUE(SaveEmitterTemplate(folder, "smoke", Source()));
    EmitterRecord target = Target();
    ASSERT_TRUE(LoadEmitterTemplate(folder, "smoke", target));
    EXPECT_EQ(target.params.frequency, 9.0f);
    EXPECT_EQ(target.params.flags, 0x8001u);
    EXPECT_EQ(FindProperty(target, kPropSpeed), nullptr);
    ASSERT_EQ(target.properties.size(), 2u);
    EXPECT_EQ(target.properties[0].editorFlags, 1);
    ASSERT_EQ(target.keys.size(), 5u);
    EXPECT_EQ(target.name, "target");
    EXPECT_EQ(target.specialText, "NoFovChange");
    EXPECT_EQ(target.emitterId, 17);
    EXPECT_EQ(target.stringPool.size(), 7u);
    // String offsets keep what names a text of this emitter's pool.
    EXPECT_EQ(target.keys[2].value, 1u);
    EXPECT_EQ(target.keys[3].value, 4u);
    EXPECT_EQ(target.keys[4].value, 0u);
    EXPECT_EQ(target.keys[0].value, 0xFFu);
}

TEST_F(EmitterTemplateTest, LongBlocksReadTheFirst280Bytes)
{
    std::uint8_t block[300] = {};
    WriteEmitterParams(Source().params, block);
    // The loader has to step over all 300 bytes to find the records. Stepping by 280 would read
    // the 20 extra zero bytes as records and keys.
    std::string bytes = Header(300, 8, 12) + std::string(reinterpret_cast<const char*>(block), 300);
    // The explicit length 8 keeps the zero bytes, which would otherwise end the string. The first
    // byte, 6, is read back as kPropSpeed.
    bytes += std::string("\x06\0\0\0\0\x01\0\0", 8);
    std::string key(12, '\0');
    StoreField(reinterpret_cast<std::uint8_t*>(key.data()), 4, 2.5f);
    WriteFileBytes("Templates/long", bytes + key);
    EmitterRecord target = Target();
    ASSERT_TRUE(LoadEmitterTemplate(folder, "long", target));
    EXPECT_EQ(target.params.frequency, 9.0f);
    ASSERT_EQ(target.properties.size(), 1u);
    EXPECT_EQ(target.properties[0].code, kPropSpeed);
    ASSERT_EQ(target.keys.size(), 1u);
    EXPECT_EQ(KeyFloat(target.keys[0].value), 2.5f);
}

TEST_F(EmitterTemplateTest, MalformedTemplatesAndNamesAreRefused)
{
    ASSERT_TRUE(SaveEmitterTemplate(folder, "good", Source()));
    const std::string good = ReadFileBytes("Templates/good");
    WriteFileBytes("Templates/truncated", good.substr(0, good.size() - 1));
    // 12 is not a multiple of the 8-byte record, and below 8 is not a multiple of the 12-byte key.
    // Both files are long enough for their headers, so it is the sizes themselves that are
    // refused. "tiny" is one byte short of a header.
    WriteFileBytes("Templates/r12", Header(280, 12, 12) + good.substr(12));
    WriteFileBytes("Templates/k8", Header(280, 16, 8) + good.substr(12));
    WriteFileBytes("Templates/tiny", good.substr(0, 11));
    for (const char* name : {"truncated", "r12", "k8", "tiny", "..\\x", "a/b", "c:x", ""}) {
        SCOPED_TRACE(name);
        boxes.Answer(IDOK);
        EmitterRecord target = Target();
        EXPECT_FALSE(LoadEmitterTemplate(folder, name, target));
        // One key and the default frequency 2 show that nothing was copied before the refusal.
        EXPECT_EQ(target.keys.size(), 1u);
        EXPECT_EQ(target.params.frequency, 2.0f);
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, "Can't load template \"" + std::string(name) + "\"");
    }
    // A missing template does nothing and says nothing.
    const std::size_t shown = boxes.Shown().size();
    EmitterRecord target = Target();
    EXPECT_FALSE(LoadEmitterTemplate(folder, "missing", target));
    EXPECT_EQ(boxes.Shown().size(), shown);

    for (const char* name : {"..\\x", "", "sub/x"}) {
        boxes.Answer(IDOK);
        EXPECT_FALSE(SaveEmitterTemplate(folder, name, Source()));
        EXPECT_EQ(boxes.Shown().back().text, "Can't save template \"" + std::string(name) + "\"");
        EXPECT_EQ(boxes.Shown().back().caption, "Error");
    }
    // "..\\x" under Templates would have landed here, beside the folder.
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(EmitterTemplateTest, ListHoldsFilesAndMakesTheFolder)
{
    fs::remove_all("Templates");
    // Listing creates the missing folder again and returns an empty list instead of failing.
    EXPECT_TRUE(ListEmitterTemplates(folder).empty());
    EXPECT_TRUE(fs::is_directory("Templates"));
    WriteFileBytes("Templates/fire", "x");
    WriteFileBytes("Templates/smoke.tpl", "x");
    fs::create_directory("Templates/folder");
    // Extensions stay part of the name and subfolders are left out.
    EXPECT_EQ(ListEmitterTemplates(folder), (std::vector<std::string>{"fire", "smoke.tpl"}));
    EXPECT_TRUE(ListEmitterTemplates("").empty());
}

} // namespace
