/*
 * Checks a reader for text scripts made of "#" sections that hold "keyword = values" lines.
 * SplitTextScriptLine cuts one line into tokens. TextScript moves through a file with FindSection
 * or NextSection, then NextLine, and GetValue converts a value of the current line to the type
 * asked for. The order matters: without a current section there are no lines, and without a
 * current line there is no keyword or value. The fixtures write a script to disk and load it from
 * there.
 */
#include "foundation/TextScript.h"
#include "platform/win32/TextNumbers.h"

#include "testing/CommaDecimalLocale.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

TEST(SplitTextScriptLineTest, CutsKeywordAndValues)
{
    struct Case {
        const char* line;
        Tokens tokens;
    };
    // Quotes and brackets protect commas and '=', and a closing one ends the value even without a
    // comma. Repeated commas add no empty value, but a ';' does when nothing stands before it:
    // "1;;" gives "1" and "". A ';' directly after a closing quote or bracket belongs to that
    // value, while one after a space adds an empty value. Blanks are trimmed at the ends and kept
    // inside, and an unclosed bracket runs to the end of the line.
    const Case cases[] = {
        {"AMBIENT_INTENSITY = 0.50;", {"AMBIENT_INTENSITY", "0.50"}},
        {"SELF_ILLUMINATION = 10, 20, 30;", {"SELF_ILLUMINATION", "10", "20", "30"}},
        {"Color = (255, 128, 0);", {"Color", "255, 128, 0"}},
        {"Name = \"a, b\", 'c=d';", {"Name", "a, b", "c=d"}},
        {"K = \"a\" b, 5;", {"K", "a", "b", "5"}},
        {"Map = \"x.tga\"\t'y' = (z),, 2;", {"Map", "x.tga", "y", "z", "2"}},
        {"Key = \"a\" ;", {"Key", "a", ""}},
        {"Key = (1, 2);", {"Key", "1, 2"}},
        {"Key = \"a\"\"b\";", {"Key", "a", "b"}},
        {"Open = (1, 2", {"Open", "1, 2"}},
        {"Key = ;", {"Key", ""}},
        {"Key = 1;;", {"Key", "1", ""}},
        {"Key = a b \t, c", {"Key", "a b", "c"}},
        {"Key\t=\t1", {"Key", "1"}},
        {"a,,=b", {"a", "b"}},
        {"= 5", {"", "5"}},
        {"Key", {"Key"}},
        {"Key =", {"Key"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextScriptLine(c.line), c.tokens) << c.line;
}

class TextScriptTest : public ::testing::Test {
protected:
    TextScript Load(const std::string& text)
    {
        WriteFileBytes("script.txt", text);
        return TextScript("script.txt");
    }

    // Being a member, this exists before SetUp runs and outlives the members of derived fixtures.
    TempDir dir;
};

TEST_F(TextScriptTest, MaterialExampleGivesTwoSections)
{
    TextScript script = Load("#Basic Material Properties\r\n{\r\n\tAMBIENT_INTENSITY = 0.50;\r\n}\r\n#Procedural Shader\r\n");
    ASSERT_TRUE(script.IsLoaded());
    ASSERT_TRUE(script.FindSection("basic material properties"));
    EXPECT_STREQ(script.GetSectionName(), "Basic Material Properties");
    // Finding a section selects no line yet, hence a count of -1 rather than 0.
    EXPECT_EQ(script.GetValueCount(), -1);
    EXPECT_EQ(script.GetKeyword(), nullptr);
    ASSERT_TRUE(script.NextLine());
    EXPECT_STREQ(script.GetKeyword(), "AMBIENT_INTENSITY");
    EXPECT_EQ(script.GetValueCount(), 1);
    float value = 0;
    EXPECT_TRUE(script.GetValue(TextScript::kFloat, 0, &value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(script.NextLine());
    ASSERT_TRUE(script.NextSection());
    EXPECT_STREQ(script.GetSectionName(), "Procedural Shader");
    // The next "#" line or the end of the file bounds a section, so NextLine does not run on into
    // another one.
    EXPECT_FALSE(script.NextLine());
    EXPECT_FALSE(script.NextSection());
    EXPECT_EQ(script.GetSectionName(), nullptr);
    EXPECT_FALSE(script.NextLine());
}

TEST_F(TextScriptTest, LinesOutsideSectionsAndCommentsAreIgnored)
{
    // One '/' is enough for a comment, and a line that starts with '{' is dropped whole. The '}'
    // closes section B, so "after" belongs to no section. The last line counts without a newline.
    TextScript script = Load("before\n"
                             "#A\n"
                             "  one = 1\n"
                             "// comment\n"
                             "/ also\n"
                             "{ brace\n"
                             "\n"
                             "#B\n"
                             "two = 2\n"
                             "}\n"
                             "after = 3\n"
                             "#A\n"
                             "again = 4");
    std::vector<std::string> seen;
    while (script.NextSection())
        while (script.NextLine())
            seen.push_back(std::string(script.GetSectionName()) + ":" + script.GetKeyword());
    EXPECT_EQ(seen, (std::vector<std::string>{"A:one", "B:two", "A:again"}));
    // The search starts at the top of the file, although the loop has just run to its end.
    ASSERT_TRUE(script.FindSection("a"));
    ASSERT_TRUE(script.NextLine());
    EXPECT_STREQ(script.GetKeyword(), "one") << "the first section of a name is found";
}

TEST_F(TextScriptTest, FailedFindKeepsSectionAndResetsLine)
{
    TextScript script = Load("#A\nfirst = 1\nsecond = 2\n#B\n");
    ASSERT_TRUE(script.FindSection("A"));
    ASSERT_TRUE(script.NextLine());
    EXPECT_FALSE(script.FindSection("missing"));
    EXPECT_EQ(script.GetValueCount(), -1);
    EXPECT_STREQ(script.GetSectionName(), "A");
    // The failed search rewound section A, so this gives "first" again and not "second".
    ASSERT_TRUE(script.NextLine());
    EXPECT_STREQ(script.GetKeyword(), "first");
}

TEST_F(TextScriptTest, MissingFileYieldsNothing)
{
    TextScript script("no such file.txt");
    EXPECT_FALSE(script.IsLoaded());
    EXPECT_FALSE(script.NextLine());
    EXPECT_FALSE(script.NextSection());
    EXPECT_FALSE(script.FindSection("A"));
}

TEST_F(TextScriptTest, LongLineIsCutWithoutItsTailBecomingALine)
{
    std::string longLine = "long = " + std::string(5000, 'x');
    TextScript script = Load("#A\n" + longLine + "\nnext = 1\n");
    ASSERT_TRUE(script.FindSection("A"));
    ASSERT_TRUE(script.NextLine());
    std::string value(8192, '?');
    ASSERT_TRUE(script.GetValue(TextScript::kText, 0, value.data(), value.size()));
    // The limit covers the whole line, so the 7 characters of "long = " come off the length of the
    // value.
    EXPECT_EQ(std::string(value.c_str()), longLine.substr(7, kMaxTextScriptLine - 7));
    ASSERT_TRUE(script.NextLine());
    EXPECT_STREQ(script.GetKeyword(), "next");
    EXPECT_FALSE(script.NextLine());
}

// Loads one line whose ten values, index 0 to 9, serve the conversion tests. SetUp stops at that
// line, so the tests can ask for values straight away.
class TextScriptValueTest : public TextScriptTest {
protected:
    void SetUp() override
    {
        script = std::make_unique<TextScript>(
            Load("#V\nvalues = 42, 0.50, text, Yes, 70000, (255, 128, 0), Maybe, (1,2, 3 ,\t4,5), -7x, on\n"));
        ASSERT_TRUE(script->FindSection("V"));
        ASSERT_TRUE(script->NextLine());
    }
    std::unique_ptr<TextScript> script;
};

TEST_F(TextScriptValueTest, ConvertsByType)
{
    ASSERT_EQ(script->GetValueCount(), 10);
    std::int32_t i32 = 0;
    EXPECT_TRUE(script->GetValue(TextScript::kInt32, 0, &i32));
    EXPECT_EQ(i32, 42);
    EXPECT_TRUE(script->GetValue(TextScript::kInt32, 8, &i32));
    // The number is read from the front of "-7x" and the rest is ignored.
    EXPECT_EQ(i32, -7);
    float f = 0;
    EXPECT_TRUE(script->GetValue(TextScript::kFloat, 1, &f));
    EXPECT_EQ(f, 0.5f);
    char text[16] = "";
    EXPECT_TRUE(script->GetValue(TextScript::kText, 2, text, sizeof text));
    EXPECT_STREQ(text, "text");
    EXPECT_TRUE(script->GetValue(TextScript::kText, 2, text, 3));
    EXPECT_STREQ(text, "te") << "cut to the capacity";
    std::int16_t i16 = 0;
    EXPECT_TRUE(script->GetValue(TextScript::kInt16, 4, &i16));
    // 70000 does not fit 16 bits, and its low 16 bits are 4464.
    EXPECT_EQ(i16, static_cast<std::int16_t>(70000 - 65536));
}

TEST_F(TextScriptValueTest, BooleansAndByteLists)
{
    struct BoolCase {
        int index;
        std::uint8_t expected;
    };
    // "Yes" and "on" are true. "Maybe" and even the number 42 are false, yet the call still
    // succeeds.
    for (BoolCase c : {BoolCase{3, 1}, BoolCase{6, 0}, BoolCase{9, 1}, BoolCase{0, 0}}) {
        // Starts at neither 0 nor 1, so that a false value must really be written.
        std::uint8_t b = 7;
        EXPECT_TRUE(script->GetValue(TextScript::kBool, c.index, &b));
        EXPECT_EQ(b, c.expected) << c.index;
    }
    using Bytes = std::array<std::uint8_t, 4>;
    struct ByteCase {
        int index;
        Bytes expected;
    };
    // Bytes missing from the list become 255, and a fifth number is ignored.
    for (ByteCase c : {ByteCase{5, {255, 128, 0, 255}}, ByteCase{7, {1, 2, 3, 4}}, ByteCase{0, {42, 255, 255, 255}}}) {
        Bytes bytes{};
        EXPECT_TRUE(script->GetValue(TextScript::kBytes4, c.index, bytes.data()));
        EXPECT_EQ(bytes, c.expected) << c.index;
    }
}

TEST_F(TextScriptValueTest, MissingValueIsFalseAndEmptiesText)
{
    char text[8] = "old";
    // Index 10 is one past the last value. Text is emptied on failure, while a number keeps what
    // it held.
    EXPECT_FALSE(script->GetValue(TextScript::kText, 10, text, sizeof text));
    EXPECT_STREQ(text, "");
    std::int32_t i32 = 5;
    EXPECT_FALSE(script->GetValue(TextScript::kInt32, 10, &i32));
    EXPECT_FALSE(script->GetValue(TextScript::kInt32, -1, &i32));
    EXPECT_EQ(i32, 5);
    EXPECT_TRUE(script->GetValue(6, 0, &i32)) << "an unknown type writes nothing";
    EXPECT_EQ(i32, 5);
}

TEST_F(TextScriptTest, NumbersIgnoreACommaDecimalLocale)
{
    TextScript script = Load("#A\nAMBIENT_INTENSITY = 0.50;\n");
    // The text is converted in GetValue, so the locale has to be active from here on. A parser
    // that follows the locale would stop at the '.' and read 0.50 as 0.
    CommaDecimalLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no comma-decimal locale could be made";
    ASSERT_TRUE(script.FindSection("A"));
    ASSERT_TRUE(script.NextLine());
    float value = 0;
    ASSERT_TRUE(script.GetValue(TextScript::kFloat, 0, &value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(TextToDouble("2.75"), 2.75);
}

} // namespace
