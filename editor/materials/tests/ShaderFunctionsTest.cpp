/*
 * Checks how a definitions file is read into ShaderFunctionTable and ShaderEnumTable. Definitions
 * are written to a file, read through TextScript, and the rows are compared right after the read,
 * since both tables are shared by the tests and the row counts come back separately. The cases
 * cover the syntax of a section, the limits on rows and entries, and loading through EditorCore
 * from the start folder. The last test turns the definitions in the resource folder into material
 * lines and passes them to the runtime's ParseStageOp, so that editor and runtime stay in
 * agreement.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/StartFolder.h"
#include "editor/materials/ShaderFunctions.h"
#include "foundation/TextScript.h"
#include "render/MaterialParser.h"
#include "testing/MaterialFixture.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Counts {
    std::int32_t functions = 0;
    std::int32_t enums = 0;
};

// Writes under a relative name, so the caller creates its TempDir first. The rows themselves are
// left in the global tables; only the counts are returned.
Counts ReadText(const std::string& text)
{
    WriteFileBytes("defs.dfo", text);
    TextScript script("defs.dfo");
    Counts counts;
    ReadShaderFunctions(script, counts.functions, counts.enums);
    return counts;
}

} // namespace

TEST(ShaderFunctions, EnumTablesAndFunctionRows)
{
    TempDir dir;
    struct Case {
        const char* combo;
        int enumTable;
    };
    // The '@' decides whether the first word names an enum table: "@Blend" finds row 0, while
    // "Blend" leaves -1 but still sets the label "Mode". The lower-case "combo" is not recognised,
    // so neither is set.
    const Case cases[] = {{"Combo = @Blend, Mode;", 0}, {"Combo = Blend, Mode;", -1}, {"combo = @Blend, Mode;", -1}};
    for (const Case& c : cases) {
        const Counts counts = ReadText(MaterialFileText({"#@Blend", "{", "ONE = One;", "ZERO = Zero;", "}", "#TextureBlend",
                                                         "{", "/ a comment", c.combo, "}", "#Second", "{",
                                                         "Edit = a, b;", "Edit = c;", "}", "#Third", "{", "}"}));
        ASSERT_EQ(counts.functions, 3) << c.combo;
        ASSERT_EQ(counts.enums, 1);
        const ShaderFunction& row = ShaderFunctionTable[0];
        EXPECT_EQ(row.name, "TextureBlend");
        // Neither the '/' comment line nor the combo line counts as a parameter.
        EXPECT_EQ(row.parameterCount, 0);
        EXPECT_EQ(row.enumTable, c.enumTable) << c.combo;
        EXPECT_EQ(row.comboLabel, std::strncmp(c.combo, "combo", 5) == 0 ? "" : "Mode") << c.combo;
        EXPECT_EQ(ShaderFunctionTable[1].parameterCount, 1) << "a later Edit line replaces the count";
        EXPECT_EQ(ShaderFunctionTable[1].parameterNames[0], "c");
        EXPECT_EQ(ShaderFunctionTable[2].name, "Third");
        const ShaderEnum& table = ShaderEnumTable[0];
        EXPECT_EQ(table.tableName, "@Blend");
        EXPECT_EQ(table.valueCount, 2);
        EXPECT_EQ(table.valueNames[1], "ZERO");
        EXPECT_EQ(table.valueTexts[0], "One");
    }
    // The second argument bounds the search: "Third" is in row 2, so a count of 2 looks at rows 0
    // and 1 only and gives -1. Case matters as well.
    EXPECT_EQ(FindShaderFunction("Third", 3), 2);
    EXPECT_EQ(FindShaderFunction("third", 3), -1);
    EXPECT_EQ(FindShaderFunction("Third", 2), -1);
}

// Offers more than the tables hold: 52 values in the first enum, 10 parameters in the first
// function, 56 functions and 13 enums. Surplus entries are dropped without disturbing the rows
// already stored.
TEST(ShaderFunctions, LimitsKeepTheFirstRowsAndWholeTexts)
{
    TempDir dir;
    std::string text = "#@Many\r\n{\r\n";
    for (int i = 0; i < 52; ++i)
        text += "V" + std::to_string(i) + " = text;\r\n";
    text += "}\r\n#Long\r\n{\r\nEdit = " + std::string(300, 'x') + ", a, b, c, d, e, f, g, h, i;\r\n}\r\n";
    for (int i = 0; i < 55; ++i)
        text += "#F" + std::to_string(i) + "\r\n{\r\n}\r\n";
    for (int i = 0; i < 12; ++i)
        text += "#@E" + std::to_string(i) + "\r\n{\r\n}\r\n";
    const Counts counts = ReadText(text);
    EXPECT_EQ(counts.functions, kMaxShaderFunctions);
    EXPECT_EQ(counts.enums, kMaxShaderEnums);
    EXPECT_EQ(ShaderEnumTable[0].valueCount, kMaxShaderEnumValues);
    EXPECT_EQ(ShaderFunctionTable[0].parameterCount, kMaxShaderParameters);
    EXPECT_EQ(ShaderFunctionTable[0].parameterNames[0].size(), 300u) << "texts whole";
    // "Long" takes row 0, so F0 lands in row 1 and row 49 holds F48.
    EXPECT_EQ(ShaderFunctionTable[49].name, "F48");
}

TEST(ShaderFunctions, LoadingFromTheStartFolder)
{
    TempDir dir;
    TempRegistry registry;
    EditorCore core;
    const std::string start = dir.Path().string();
    // The start folder is a global. Only EXPECT checks follow, which do not leave the test when
    // they fail, so the clear at the end is still reached.
    g_startFolder = start;
    EXPECT_FALSE(core.LoadShaderFunctions()) << "no file";
    WriteFileBytes("dravolinth.dfo", "/ only a comment\r\n");
    EXPECT_FALSE(core.LoadShaderFunctions()) << "no section";
    // Sections with empty bodies count too: one function and one enum are enough for success.
    WriteFileBytes("dravolinth.dfo", MaterialFileText({"#A", "{", "}", "#@B", "{", "X;", "}"}));
    EXPECT_TRUE(core.LoadShaderFunctions());
    EXPECT_EQ(core.shaderFunctionCount, 1);
    EXPECT_EQ(core.shaderEnumCount, 1);
    g_startFolder.clear();
}

TEST(ShaderFunctions, CheckedInDefinitionsNameOnlyWhatTheRuntimeParses)
{
    TempDir dir;
    TextScript script(EDITOR_RESOURCE_DIR "/dravolinth.dfo");
    Counts counts;
    ReadShaderFunctions(script, counts.functions, counts.enums);
    // Guards the three fixed rows read next; an ASSERT stops the test before stale rows are
    // compared.
    ASSERT_GE(counts.functions, 3);
    EXPECT_EQ(ShaderFunctionTable[0].name, "TextureBlend");
    EXPECT_EQ(ShaderFunctionTable[1].name, "SrcBlend");
    EXPECT_EQ(ShaderFunctionTable[2].name, "DestBlend");
    MaterialParseContext context;
    context.materialName = "check";
    int lines = 0;
    for (int r = 0; r < counts.functions; ++r) {
        const ShaderFunction& row = ShaderFunctionTable[r];
        // A row without an enum table is still tried once, with its parameters alone. An empty
        // enum would skip the inner loop and pass unnoticed, hence the assertion on choices.
        const int choices = row.enumTable >= 0 ? ShaderEnumTable[row.enumTable].valueCount : 1;
        ASSERT_GT(choices, 0) << row.name;
        for (int j = 0; j < choices; ++j) {
            // Every parameter is written as "1" and the enum value goes last: two parameters and
            // the value ONE give "Name = 1, 1, ONE". Without parameters the comma is left out,
            // giving "Name = ONE".
            std::string line = row.name + " = ";
            for (int i = 0; i < row.parameterCount; ++i)
                line += (i ? ", " : "") + std::string("1");
            if (row.enumTable >= 0)
                line += (row.parameterCount ? ", " : "") + ShaderEnumTable[row.enumTable].valueNames[j];
            WriteFileBytes("line.mtl", MaterialFileText({"#S", "{", line + ";", "}"}));
            TextScript one("line.mtl");
            // ParseStageOp works on the script's current line, so the section and then its first
            // line have to be entered beforehand.
            ASSERT_TRUE(one.NextSection());
            ASSERT_TRUE(one.NextLine());
            MaterialStageOp op;
            EXPECT_TRUE(ParseStageOp(one, context, op)) << line;
            ++lines;
        }
    }
    // Keeps the test from passing on a nearly empty definitions file.
    EXPECT_GT(lines, 40);
}
