#pragma once
#include <cstdint>
#include <span>

// A tool window's stored placement: its top-left corner in screen
// coordinates, its size, and whether it is shown at start-up.
struct WindowLayout {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t visible = 0;
};

// What a window writes as "visible" when it is destroyed.
enum class VisibleWritten {
    kOne,           // always 1
    kReadAtStartup, // the value read at start-up
};

// One tool window's key below the editor's registry root.
struct WindowLayoutKey {
    const char* key;
    WindowLayout defaults;
    VisibleWritten visibleWritten;
};

// The keys of every tool window, in start-up order.
std::span<const WindowLayoutKey> WindowLayoutKeys();
// The entry of a key (compared exactly); null when there is none.
const WindowLayoutKey* FindWindowLayoutKey(const char* key);
// The "visible" value the window of that key writes, given what was read at start-up.
std::int32_t VisibleToWrite(const WindowLayoutKey& entry, std::int32_t readAtStartup);

// A stored placement whose title bar no screen shows is moved into a work
// area (of the screen that holds the most of the window, else the primary
// screen's), so that the window can be reached.
void MoveTitleBarOnScreen(WindowLayout& layout);
// A placement the registry did not give is kept whole inside the work area
// of the screen that holds the most of it, below the row the default places
// start at (under the main window's bars): moved in as far as it needs, then
// shortened where it still does not fit. A window that `keepsSize` (a
// dialog of its template's size) goes over the bars where only that makes
// room for its height.
void FitIntoWorkArea(WindowLayout& layout, bool keepsSize);

// The placement stored under `key`, the key's defaults where values are
// missing; `stored` tells whether x, y, width and height all were stored.
WindowLayout LoadStartLayout(const char* key, bool& stored);
// LoadStartLayout, kept reachable for a window of the layout's size: a
// stored place with its title bar on a screen, one made of defaults whole
// inside the work area.
WindowLayout RestoreWindowLayout(const char* key);

// Keys of the Functions window: one place in the Meshes mode, one in the others.
inline constexpr const char* kFunctionWindowKey = "FunctionWindow";
inline constexpr const char* kFunctionWindow2Key = "FunctionWindow2";
