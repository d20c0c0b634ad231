/*
 * Keeps each tool window's place in the registry and turns what is stored there into a place the
 * user can reach. A static table gives each window's key, its default place and the rule for the
 * "visible" value it writes. Loading starts from the table's defaults and lets the registry
 * overwrite single values; a fully stored place is then moved only when its title bar shows on no
 * screen, while one with defaults in it is fitted whole into the work area. Saving writes the five
 * values straight to the same key, where the next load looks for them.
 */
#include "editor/app/WindowLayout.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorRegistry.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/Window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

// The numbers are x, y, width, height and visible. The smallest y in the table is also the upper
// limit for every window that FitIntoWorkArea places, so an entry set higher moves that limit for
// the others too.
constexpr WindowLayoutKey kKeys[] = {
    {"ObjectWindow", {3, 71, 185, 267, 1}, VisibleWritten::kOne},
    {"MaterialWindow", {3, 339, 255, 261, 1}, VisibleWritten::kOne},
    {"ShaderWindow", {3, 601, 255, 372, 1}, VisibleWritten::kOne},
    {"ProjectionWindow", {259, 72, 185, 901, 1}, VisibleWritten::kReadAtStartup},
    {"TextureWindow", {445, 71, 690, 600, 1}, VisibleWritten::kReadAtStartup},
    {"BrowseImagesWindow", {445, 71, 0, 0, 1}, VisibleWritten::kOne},
    {kFunctionWindowKey, {1135, 71, 141, 406, 1}, VisibleWritten::kOne},
    {kFunctionWindow2Key, {1135, 71, 141, 406, 1}, VisibleWritten::kOne},
    {"AdvancedEmitDlg", {189, 71, 0, 0, 1}, VisibleWritten::kOne},
    {"EmitterWindow", {2, 71, 185, 400, 1}, VisibleWritten::kReadAtStartup},
    {"3DViewWindow", {970, 671, 308, 328, 1}, VisibleWritten::kReadAtStartup},
};

std::string LayoutKeyPath(const char* key)
{
    return std::string(kEditorRegistryRoot) + "\\" + key;
}

} // namespace

std::span<const WindowLayoutKey> WindowLayoutKeys()
{
    return kKeys;
}

const WindowLayoutKey* FindWindowLayoutKey(const char* key)
{
    for (const WindowLayoutKey& entry : kKeys)
        if (std::strcmp(entry.key, key) == 0)
            return &entry;
    return nullptr;
}

std::int32_t VisibleToWrite(const WindowLayoutKey& entry, std::int32_t readAtStartup)
{
    return entry.visibleWritten == VisibleWritten::kOne ? 1 : readAtStartup;
}

namespace {

// One side of a place moved into [low, high) as far as it needs.
void MoveInto(std::int32_t& start, std::int32_t length, LONG low, LONG high)
{
    // The upper limit is applied first and the lower one last, so a side longer than the range
    // starts at its low end and sticks out at the far one: length 1200 in [0, 1000) gives at most
    // -200, then 0.
    start = std::max<std::int32_t>(std::min<std::int32_t>(start, high - length), low);
}

// ... and then shortened where it still does not fit.
void FitInto(std::int32_t& start, std::int32_t& length, LONG low, LONG high)
{
    MoveInto(start, length, low, high);
    // A side that fitted is unchanged here; length 1200 in [0, 1000) now starts at 0 and is cut to
    // 1000.
    length = std::min<std::int32_t>(length, high - start);
}

// The highest top of the default places: the row below the main window's
// menu and bars.
LONG DefaultPlacesTop()
{
    // Taken from the table so that it follows a change of the defaults; with the present entries
    // it is 71.
    return std::min_element(std::begin(kKeys), std::end(kKeys), [](const WindowLayoutKey& a, const WindowLayoutKey& b) {
               return a.defaults.y < b.defaults.y;
           })->defaults.y;
}

// Reads the layout's values from its key; how many of x, y, width and height it held.
int ReadWindowLayout(const char* key, WindowLayout& layout)
{
    RegistryKey registry;
    if (!registry.Create(HKEY_CURRENT_USER, LayoutKeyPath(key).c_str()))
        return 0;
    int read = 0;
    // A value counts only when the query reports exactly the four bytes of a 32-bit number, so the
    // sum is 4 just when the whole place was stored.
    for (auto [name, value] : {std::pair{"x", &layout.x}, {"y", &layout.y}, {"width", &layout.width},
                               {"height", &layout.height}})
        read += registry.QueryValue(name, value, sizeof *value) == sizeof *value;
    // Left out of the count: a place without a stored "visible" is still complete.
    registry.QueryValue("visible", &layout.visible, sizeof layout.visible);
    return read;
}

} // namespace

void MoveTitleBarOnScreen(WindowLayout& layout)
{
    const ScreenMetrics& metrics = GetScreenMetrics();
    // Some defaults have a size of 0, and an empty rectangle covers no part of a screen. The 1
    // serves the tests below; the layout's own size stays as it is.
    const std::int32_t width = std::max(layout.width, 1);
    const std::int32_t height = std::max(layout.height, 1);
    const RECT titleBar{layout.x, layout.y, layout.x + width, layout.y + metrics.captionHeight + metrics.frameHeight};
    if (OnSomeScreen(titleBar))
        return;
    const RECT work = WorkAreaOf({layout.x, layout.y, layout.x + width, layout.y + height});
    MoveInto(layout.x, width, work.left, work.right);
    MoveInto(layout.y, height, work.top, work.bottom);
}

void FitIntoWorkArea(WindowLayout& layout, bool keepsSize)
{
    const RECT work = WorkAreaOf({layout.x, layout.y, layout.x + layout.width, layout.y + layout.height});
    // With a work area from 0 the limit is 71; on a screen whose work area starts at 1080 it is
    // 1080.
    const LONG underBars = std::max(work.top, DefaultPlacesTop());
    // In a work area from 0 to 600 there are 529 rows under the bars: a dialog 560 high that keeps
    // its size starts its range at 0, another window is shortened to 529.
    const LONG top = keepsSize && layout.height > work.bottom - underBars ? work.top : underBars;
    FitInto(layout.x, layout.width, work.left, work.right);
    FitInto(layout.y, layout.height, top, work.bottom);
}

WindowLayout LoadStartLayout(const char* key, bool& stored)
{
    // The key must be one of the table's, as the entry found is used directly.
    WindowLayout layout = FindWindowLayoutKey(key)->defaults;
    stored = ReadWindowLayout(key, layout) == 4;
    return layout;
}

WindowLayout RestoreWindowLayout(const char* key)
{
    bool stored = false;
    WindowLayout layout = LoadStartLayout(key, stored);
    // A complete stored place may hang over the edge of the work area as long as its title bar
    // shows; a single missing value is enough to have the place fitted instead.
    if (stored)
        MoveTitleBarOnScreen(layout);
    else
        FitIntoWorkArea(layout, false);
    return layout;
}

void CEditorApp::LoadWindowLayout(const char* key, WindowLayout& layout)
{
    ReadWindowLayout(key, layout);
}

void CEditorApp::SaveWindowLayout(const RECT& windowRect, std::int32_t visible, const char* key)
{
    RegistryKey registry;
    if (!registry.Create(HKEY_CURRENT_USER, LayoutKeyPath(key).c_str()))
        return;
    // The rectangle holds edges, the registry a size: left 445 and right 1135 are stored as x 445
    // and width 690.
    const std::int32_t width = windowRect.right - windowRect.left;
    const std::int32_t height = windowRect.bottom - windowRect.top;
    registry.SetDword("x", &windowRect.left);
    registry.SetDword("y", &windowRect.top);
    registry.SetDword("width", &width);
    registry.SetDword("height", &height);
    registry.SetDword("visible", &visible);
}
