/*
 * Checks how window places are defaulted, kept in the registry and corrected for the screens
 * present. A layout starts from the defaults of its key, stored values replace single fields of
 * it, and the result is then moved, or also shortened, depending on whether the whole place was
 * stored. Tests that touch the registry hold a TempRegistry for their whole length. Those that
 * depend on screens install their own global metrics and put the previous ones back at the end.
 */
#include "editor/app/EditorApp.h"
#include "editor/app/EditorRegistry.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Window.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The path is relative to HKEY_CURRENT_USER, under which the tests open it.
std::string KeyPath(const char* key)
{
    return std::string(kEditorRegistryRoot) + "\\" + key;
}

// Used inside EXPECT_TRUE, because the templates behind EXPECT_EQ would not find an operator from
// an unnamed namespace. That is why failing cases print the coordinates themselves.
bool operator==(const WindowLayout& a, const WindowLayout& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.visible == b.visible;
}

} // namespace

TEST(WindowLayout, KeysWithTheirDefaultsAndVisibleRule)
{
    struct Case {
        const char* key;
        WindowLayout defaults;
        // What is to be written when the stored flag reads 0: a 1 means that this window does not
        // stay hidden, a 0 that it does. A flag of 1 stays 1 for all the keys.
        std::int32_t visibleWrittenWhenReadZero;
    };
    const Case cases[] = {
        {"ObjectWindow", {3, 71, 185, 267, 1}, 1},
        {"MaterialWindow", {3, 339, 255, 261, 1}, 1},
        {"ShaderWindow", {3, 601, 255, 372, 1}, 1},
        {"ProjectionWindow", {259, 72, 185, 901, 1}, 0},
        {"TextureWindow", {445, 71, 690, 600, 1}, 0},
        {"BrowseImagesWindow", {445, 71, 0, 0, 1}, 1},
        {"FunctionWindow", {1135, 71, 141, 406, 1}, 1},
        {"FunctionWindow2", {1135, 71, 141, 406, 1}, 1},
        {"AdvancedEmitDlg", {189, 71, 0, 0, 1}, 1},
        {"EmitterWindow", {2, 71, 185, 400, 1}, 0},
        {"3DViewWindow", {970, 671, 308, 328, 1}, 0},
    };
    // Ties the table to the list of keys: a key added to the editor needs a row here too.
    ASSERT_EQ(WindowLayoutKeys().size(), std::size(cases));
    for (const Case& c : cases) {
        const WindowLayoutKey* entry = FindWindowLayoutKey(c.key);
        ASSERT_NE(entry, nullptr) << c.key;
        EXPECT_TRUE(entry->defaults == c.defaults) << c.key;
        EXPECT_EQ(VisibleToWrite(*entry, 0), c.visibleWrittenWhenReadZero) << c.key;
        EXPECT_EQ(VisibleToWrite(*entry, 1), 1) << c.key;
    }
    // Key names are matched with regard to case.
    EXPECT_EQ(FindWindowLayoutKey("objectwindow"), nullptr);
}

TEST(WindowLayout, SavedRectangleReadsBack)
{
    TempRegistry registry;
    // The rectangle's edges are stored as a corner and a size: 135 - -5 = 140 wide and 426 - 20 =
    // 406 high. The negative x has to survive its way through an unsigned registry value.
    CEditorApp::SaveWindowLayout(RECT{-5, 20, 135, 426}, 0, "FunctionWindow");
    WindowLayout layout = FindWindowLayoutKey("FunctionWindow")->defaults;
    CEditorApp::LoadWindowLayout("FunctionWindow", layout);
    // The flag comes back as 0 although VisibleToWrite turns a 0 into 1 for this key, so neither
    // saving nor loading applies that rule.
    EXPECT_TRUE(layout == (WindowLayout{-5, 20, 140, 406, 0}));

    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, KeyPath("FunctionWindow").c_str()));
    DWORD type = 0;
    std::int32_t width = 0;
    // The result is the number of bytes read, 4 for a DWORD.
    EXPECT_EQ(key.QueryValue("width", &width, sizeof width, &type), 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(width, 140);
}

TEST(WindowLayout, DeletedValuesGiveTheDefaults)
{
    TempRegistry registry;
    CEditorApp::SaveWindowLayout(RECT{1, 2, 11, 22}, 0, "TextureWindow");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath("TextureWindow").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Stored were 1, 2, 10 and 20. With x and height gone, loading must leave those two fields at
    // the defaults 445 and 600 and still take y, width and the flag from the registry.
    RegDeleteValueA(key, "x");
    RegDeleteValueA(key, "height");
    RegCloseKey(key);

    WindowLayout layout = FindWindowLayoutKey("TextureWindow")->defaults;
    CEditorApp::LoadWindowLayout("TextureWindow", layout);
    EXPECT_TRUE(layout == (WindowLayout{445, 2, 10, 600, 0}));

    WindowLayout fresh = FindWindowLayoutKey("ObjectWindow")->defaults;
    CEditorApp::LoadWindowLayout("ObjectWindow", fresh);
    EXPECT_TRUE(fresh == (WindowLayout{3, 71, 185, 267, 1})) << "a key never written";
}

TEST(WindowLayout, ATitleBarOffEveryScreenIsMovedIntoAWorkArea)
{
    ScreenMetrics desktop; // caption 19 and frame 3: the title bar is 22 high
    // Each screen is given as its full rectangle followed by its work area.
    desktop.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}}};
    const ScreenMetrics previous = SetScreenMetrics(desktop);
    struct Case {
        const char* name;
        WindowLayout stored;
        std::int32_t x, y;
    };
    // The title bar is tested against the full screen: at y = 0 on the second screen it stays,
    // though the work area begins at 30. At -10 twelve of its 22 rows still show; at -22 it ends
    // right at the edge and counts as off. A window that must move goes to the screen its body
    // touches, else to the primary one, and is pushed inside the work area: 1040 - 328 = 712, 1920
    // - 300 = 1620.
    const Case cases[] = {
        {"on the primary screen", {100, 100, 300, 200, 1}, 100, 100},
        {"on the second screen", {2500, 0, 300, 200, 1}, 2500, 0},
        {"a title bar partly above the screen", {100, -10, 300, 200, 1}, 100, -10},
        {"a title bar wholly above the screen", {-3, -22, 308, 328, 1}, 0, 0},
        {"left of every screen", {-400, 300, 308, 328, 1}, 0, 300},
        {"below every screen", {500, 1200, 308, 328, 1}, 500, 712},
        {"above the second screen, its body on it", {2500, -100, 400, 300, 1}, 2500, 30},
        {"right of every screen", {3300, 50, 300, 200, 1}, 1620, 50},
        {"a dialog keeping its template size", {-300, -300, 0, 0, 1}, 0, 0},
        {"larger than the work area", {-50, -50, 2500, 1200, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        WindowLayout layout = c.stored;
        MoveTitleBarOnScreen(layout);
        // Width and height are expected as stored, even for a window larger than the work area:
        // only the position may change.
        EXPECT_TRUE(layout == (WindowLayout{c.x, c.y, c.stored.width, c.stored.height, 1}))
            << c.name << ": " << layout.x << ", " << layout.y;
    }
    SetScreenMetrics(previous);
}

TEST(WindowLayout, ADefaultPlaceIsMovedIntoTheWorkAreaBelowTheBarsAndShortenedWhereItStillDoesNotFit)
{
    ScreenMetrics desktop; // a 1366 x 768 screen with a 40-pixel panel, a second one to its right
    desktop.screens = {{{0, 0, 1366, 768}, {0, 0, 1366, 728}}, {{1366, 0, 2646, 1024}, {1366, 30, 2646, 1024}}};
    const ScreenMetrics previous = SetScreenMetrics(desktop);
    struct Case {
        const char* name;
        WindowLayout place;
        WindowLayout fitted;
        bool keepsSize = false;
    };
    // On the primary screen the room below the bars runs from 71 to 728, so 657 rows. A place is
    // moved first, as in 728 - 328 = 400, and shortened only if it is still too tall. One that
    // keeps its size may cover the bars instead: 725 rows start at 728 - 725 = 3. Only beyond the
    // full 728 rows is its height cut as well.
    const Case cases[] = {
        {"inside", {3, 71, 185, 267, 1}, {3, 71, 185, 267, 1}},
        {"below the work area's end", {970, 671, 308, 328, 1}, {970, 400, 308, 328, 1}},
        {"right of the work area's end", {1135, 71, 300, 406, 1}, {1066, 71, 300, 406, 1}},
        {"above the row of the default places", {100, 20, 300, 200, 1}, {100, 71, 300, 200, 1}},
        {"fits the work area only over the bars", {259, 100, 185, 700, 1}, {259, 71, 185, 657, 1}},
        {"taller than the work area", {259, 72, 185, 901, 1}, {259, 71, 185, 657, 1}},
        {"wider and taller", {-50, -50, 1500, 1200, 0}, {0, 71, 1366, 657, 0}},
        {"mostly on the second screen", {2500, 900, 300, 200, 1}, {2346, 824, 300, 200, 1}},
        {"on no screen: the primary one", {3000, 2000, 300, 200, 1}, {1066, 528, 300, 200, 1}},
        {"keeping its size, room under the bars", {189, 71, 780, 600, 1}, {189, 71, 780, 600, 1}, true},
        {"keeping its size, room only over the bars", {189, 71, 780, 725, 1}, {189, 3, 780, 725, 1}, true},
        {"keeping its size, taller than the work area", {445, 71, 356, 847, 1}, {445, 0, 356, 728, 1}, true},
    };
    for (const Case& c : cases) {
        WindowLayout layout = c.place;
        FitIntoWorkArea(layout, c.keepsSize);
        EXPECT_TRUE(layout == c.fitted) << c.name << ": " << layout.x << ", " << layout.y << " " << layout.width
                                        << "x" << layout.height;
    }
    SetScreenMetrics(previous);
}

TEST(WindowLayout, OnlyAPlaceWhollyStoredKeepsItsPlaceAtRestore)
{
    TempRegistry registry;
    ScreenMetrics desktop;
    desktop.screens = {{{0, 0, 1366, 768}, {0, 0, 1366, 728}}};
    const ScreenMetrics previous = SetScreenMetrics(desktop);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int32_t>> values;
        bool stored;
        WindowLayout restored;
    };
    // A place counts as stored when x, y, width and height are all present; the visible flag is
    // not needed. It may then reach below the work area, 671 + 328 = 999, as long as its title bar
    // is on the screen. With a value missing, the default fills the gap and the whole window is
    // fitted: 500 + 328 passes 728, so y becomes 400.
    const Case cases[] = {
        {"none", {}, false, {970, 400, 308, 328, 1}},
        {"all four, the title bar on the screen", {{"x", 970}, {"y", 671}, {"width", 308}, {"height", 328}}, true,
         {970, 671, 308, 328, 1}},
        {"all four, the title bar below the screen",
         {{"x", 970}, {"y", 900}, {"width", 308}, {"height", 328}, {"visible", 0}}, true, {970, 400, 308, 328, 0}},
        {"the corner only", {{"x", 600}, {"y", 500}}, false, {600, 400, 308, 328, 1}},
        {"all but the height", {{"x", 10}, {"y", 600}, {"width", 200}}, false, {10, 400, 200, 328, 1}},
    };
    for (const Case& c : cases) {
        // Values of the case before would otherwise remain and complete a place that should be
        // partial.
        RegistryKey::DeleteKey(HKEY_CURRENT_USER, KeyPath("3DViewWindow").c_str());
        RegistryKey values;
        ASSERT_TRUE(values.Create(HKEY_CURRENT_USER, KeyPath("3DViewWindow").c_str()));
        for (const auto& [name, value] : c.values)
            values.SetDword(name, &value);
        values.Close();

        // Starts as the opposite of the expected answer, so a call that leaves it unset fails.
        bool stored = !c.stored;
        LoadStartLayout("3DViewWindow", stored);
        EXPECT_EQ(stored, c.stored) << c.name;
        // Reads the key again by itself; the layout of the call above is not passed on.
        const WindowLayout layout = RestoreWindowLayout("3DViewWindow");
        EXPECT_TRUE(layout == c.restored) << c.name << ": " << layout.x << ", " << layout.y << " " << layout.width
                                          << "x" << layout.height;
    }
    SetScreenMetrics(previous);
}
