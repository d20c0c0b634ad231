/*
 * Checks the resource script parser by feeding it short scripts and comparing the resulting
 * ResourceScript with expected values. Most tests go through Parse, which works on text in memory;
 * the data test writes real files because its resources refer to them. The parameterised test at
 * the end covers malformed scripts and expects a ScriptError that gives the file, line and reason.
 * Sizes are asserted before elements are indexed, or at() is used, so a short result fails the
 * test instead of reading out of bounds.
 */
#include "tools/rc/ResourceScript.h"

#include "platform/mfc/Resources.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The name given here is the prefix that the rejection test expects in error messages.
ResourceScript Parse(const std::string& text)
{
    return ParseResourceScriptText(text, "test.rc");
}

TEST(ScriptParser, MenusKeepTheirNestingFlagsAndTexts)
{
    // The raw string passes \t to the parser as a backslash and a letter, while the expected text
    // below holds a real tab, so this also checks escape decoding. BEGIN/END and braces are mixed
    // on purpose, as both delimit a block.
    ResourceScript script = Parse(R"(
#define ID_OPEN 57601
128 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", ID_OPEN
        MENUITEM SEPARATOR
        POPUP "Sub"
        {
            MENUITEM "Deep", 7, CHECKED, GRAYED
        }
    END
END)");
    ASSERT_EQ(script.menus.size(), 1u);
    const auto& items = script.menus[0].items;
    // Popups count as items and come before their children: File, Open, separator, Sub, Deep, at
    // depths 0, 1, 1, 1, 2.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].flags, MF_POPUP);
    EXPECT_EQ(items[0].text, "&File");
    EXPECT_EQ(items[1].depth, 1);
    EXPECT_EQ(items[1].id, 57601u);
    EXPECT_EQ(items[1].text, "&Open...\tCtrl+O");
    EXPECT_EQ(items[2].flags, MF_SEPARATOR);
    EXPECT_EQ(items[4].depth, 2);
    EXPECT_EQ(items[4].flags, MF_CHECKED | MF_GRAYED);
}

TEST(ScriptParser, TheFrameworksStandardIdsHaveTheirValues)
{
    // The script defines none of these names, so the parser has to supply the MFC values itself.
    ResourceScript script = Parse(R"(
1 TOOLBAR 21, 21
BEGIN
    BUTTON ID_FILE_NEW
    BUTTON ID_APP_ABOUT
    BUTTON ID_VIEW_STATUS_BAR
END
STRINGTABLE
BEGIN
    AFX_IDS_APP_TITLE "title"
    ID_INDICATOR_CAPS "CAP"
END)");
    EXPECT_EQ(script.toolbars.at(0).buttons, (std::vector<std::uint32_t>{57600, 57664, 59393}));
    EXPECT_EQ(script.strings.at(0).id, 57344u);
    EXPECT_EQ(script.strings.at(1).id, 59137u);
}

TEST(ScriptParser, AcceleratorsResolveKeysAndModifiers)
{
    ResourceScript script = Parse(R"(
128 ACCELERATORS
BEGIN
    "o",        1, VIRTKEY, CONTROL, NOINVERT
    VK_F1,      2, VIRTKEY, ALT
    0x60,       3, VIRTKEY
    "^C",       4
    "a",        5
END)");
    const auto& entries = script.accelerators.at(0).entries;
    ASSERT_EQ(entries.size(), 5u);
    // Virtual-key codes for letters are the uppercase ones, so "o" with VIRTKEY becomes 'O'.
    // Without VIRTKEY, the "a" entry below keeps its case.
    EXPECT_EQ(entries[0].key, 'O');
    EXPECT_EQ(entries[0].flags, FVIRTKEY | FCONTROL | FNOINVERT);
    EXPECT_EQ(entries[1].key, VK_F1);
    EXPECT_EQ(entries[1].flags, FVIRTKEY | FALT);
    EXPECT_EQ(entries[2].key, VK_NUMPAD0);
    // The caret form subtracts 0x40 from the letter: 'C' is 0x43, which leaves 3.
    EXPECT_EQ(entries[3].key, 3); // Ctrl+C as a character
    EXPECT_EQ(entries[4].key, 'a');
    EXPECT_EQ(entries[4].flags, 0);
}

TEST(ScriptParser, DialogControlsGetTheirDefaultStylesAndStyleLists)
{
    ResourceScript script = Parse(R"(
130 DIALOGEX 0, 0, 90, 314
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Functions"
FONT 8, "MS Sans Serif", 0, 0, 0x1
BEGIN
    PUSHBUTTON      "Pixels/m",1107,5,10,40,15
    EDITTEXT        1108,50,10,35,12,ES_AUTOHSCROLL | NOT WS_TABSTOP
    LTEXT           "(x, y) =",IDC_STATIC,5,50,25,10
    CONTROL         "Shader&&Particles On",1117,"Button",BS_AUTOCHECKBOX | WS_TABSTOP,5,162,84,10
    CONTROL         "",1207,"msctls_updown32",UDS_AUTOBUDDY | UDS_ARROWKEYS,27,185,9,13
    CONTROL         196,-1,"Static",SS_BITMAP,0,0,20,20
END)");
    const ScriptDialog& dialog = script.dialogs.at(0);
    EXPECT_EQ(dialog.caption, "Functions");
    EXPECT_EQ(dialog.fontFace, "MS Sans Serif");
    EXPECT_EQ(dialog.fontPointSize, 8);
    EXPECT_EQ(dialog.exStyle, WS_EX_TOOLWINDOW);
    ASSERT_EQ(dialog.controls.size(), 6u);
    const auto& c = dialog.controls;
    EXPECT_EQ(c[0].controlClass, "Button");
    EXPECT_EQ(c[0].style, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(c[1].controlClass, "Edit");
    // EDITTEXT brings WS_TABSTOP by default, and NOT in the style list takes it away while the
    // other defaults stay.
    EXPECT_EQ(c[1].style, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(c[2].id, -1);
    EXPECT_EQ(c[2].style, SS_LEFT | WS_GROUP | WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(c[3].text, "Shader&&Particles On");
    EXPECT_EQ(c[4].controlClass, "UpDown");
    // CONTROL puts the style before the rectangle, unlike EDITTEXT, so 27 and 13 are the first and
    // last of the four numbers after it.
    EXPECT_EQ(c[4].x, 27);
    EXPECT_EQ(c[4].cy, 13);
    // A number in place of the text names an image resource.
    EXPECT_EQ(c[5].imageId, 196);
}

TEST(ScriptParser, DataResourcesKeepTheExactBytesAndCursorHotspots)
{
    TempDir folder;
    WriteFileBytes("help.txt", std::string("line\r\nend", 9));
    // The XPM values line reads width 2, height 2, one colour, one character per pixel, then the
    // optional hotspot at 1, 0.
    WriteFileBytes("cross.xpm", "/* XPM */\nstatic const char* c[] = {\n\"2 2 1 1 1 0\",\n\". c None\",\n\"..\",\n\"..\"};\n");
    ResourceScript script = ParseResourceScriptText(
        "191 HelpText \"help.txt\"\n151 CURSOR \"cross.xpm\"\n164 ICON \"cross.xpm\"\n", folder.Path() / "s.rc");
    ASSERT_EQ(script.data.size(), 3u);
    EXPECT_EQ(script.data[0].type, "HelpText");
    EXPECT_EQ(std::string(script.data[0].bytes.begin(), script.data[0].bytes.end()), std::string("line\r\nend", 9));
    EXPECT_EQ(script.data[1].hotspotX, 1);
    EXPECT_EQ(script.data[1].hotspotY, 0);
    EXPECT_EQ(script.data[2].type, "ICON");
    // Reading the hotspot must leave the cursor's bytes as they were in the file.
    EXPECT_EQ(script.data[2].bytes, script.data[1].bytes);
}

// The line is counted from 1, and the message need only be a part of the reported text.
struct Malformed {
    const char* script;
    int line;
    const char* message;
};

class ScriptParserRejects : public testing::TestWithParam<Malformed> {};

TEST_P(ScriptParserRejects, AMalformedScriptWithItsLine)
{
    const Malformed& bad = GetParam();
    try {
        Parse(bad.script);
        FAIL() << "accepted: " << bad.script;
    } catch (const ScriptError& error) {
        std::string expected = "test.rc:" + std::to_string(bad.line) + ": ";
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
}

// Errors point to where the fault shows: a duplicate at its second definition, a missing END at
// the end of the text, an unterminated comment where it opens. Tests are named by index, since
// GoogleTest names cannot hold script text, so inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptParserRejects,
    testing::Values(
        Malformed{"128 MENU\nBEGIN\n  MENUITEM \"Open\" 57601\nEND\n", 3, "expected ','"},
        Malformed{"128 MENU\nBEGIN\n  MENUITEM \"Open\", 1\n", 4, "missing END"},
        Malformed{"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "duplicate string 1"},
        Malformed{"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  WIDGET 1, 0, 0, 1, 1\nEND\n", 3, "unknown control"},
        Malformed{"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", 2, "unknown name 'WS_BOGUS'"},
        Malformed{"1 ACCELERATORS\nBEGIN\n  \"AB\", 1, VIRTKEY\nEND\n", 3, "one character"},
        Malformed{"\n\n1 BITMAP \"missing.bmp\"\n", 3, "cannot read"},
        Malformed{"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", 3, "unterminated string"},
        Malformed{"/* open\n\n", 1, "unterminated comment"},
        Malformed{"#if 1\n", 1, "unsupported directive"},
        Malformed{"1 TOOLBAR 16, 15\nBEGIN\n  BUTTON 1\n  BUTON 2\nEND\n", 4, "expected BUTTON"},
        Malformed{"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", 1, \"NoSuchClass\", 0, 0, 0, 1, 1\nEND\n", 3,
                  "unknown control class"}),
    [](const testing::TestParamInfo<Malformed>& info) { return "Case" + std::to_string(info.index); });

} // namespace
