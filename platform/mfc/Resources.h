#pragma once
#include "platform/win32/WinTypes.h"

#include <span>
#include <string_view>

// The compiled resource script: plain tables that the resource compiler
// writes as constant data. Texts are UTF-8; menu texts keep "&" mnemonics and
// the "\t" before an accelerator label.

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_HELP = 0x4000;

// One menu entry; a popup's entries follow it with depth + 1.
struct MenuItemResource {
    int depth;
    UINT flags; // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, ...
    UINT id;
    const char* text;
};

struct MenuResource {
    UINT id;
    std::span<const MenuItemResource> items;
};

struct AcceleratorResource {
    BYTE flags; // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key;   // a virtual key with FVIRTKEY, else a character
    UINT command;
};

struct AcceleratorTableResource {
    UINT id;
    std::span<const AcceleratorResource> entries;
};

struct StringResource {
    UINT id;
    const char* text;
};

struct ToolbarResource {
    UINT id;
    int buttonWidth;
    int buttonHeight;
    std::span<const UINT> buttons; // 0 is a separator
};

// Window classes of dialog controls, as the script names them.
enum class ControlClass : BYTE { Button, Edit, Static, ListBox, ComboBox, ScrollBar, Slider, UpDown, TreeView };

struct ControlResource {
    ControlClass controlClass;
    const char* text;
    int id;
    int x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    int imageId; // a picture control's bitmap (0: none)
};

struct DialogResource {
    UINT id;
    int x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    const char* caption;
    const char* fontFace;
    int fontPointSize;
    std::span<const ControlResource> controls;
};

// A resource carried as bytes: BITMAP and CURSOR images (any format Qt
// reads) and custom types such as "HelpText", exactly as the file holds them.
struct DataResource {
    const char* type;
    UINT id;
    std::span<const unsigned char> bytes;
    int hotspotX = 0; // cursors
    int hotspotY = 0;
};

struct ResourceModule {
    std::span<const MenuResource> menus;
    std::span<const AcceleratorTableResource> accelerators;
    std::span<const StringResource> strings;
    std::span<const ToolbarResource> toolbars;
    std::span<const DialogResource> dialogs;
    std::span<const DataResource> data;
};

// The module the framework loads resources from (the program's own).
void SetResourceModule(const ResourceModule* module);
const ResourceModule* GetResourceModule();

// Lookups in the current module; null (or an empty text) when missing.
const MenuResource* FindMenuResource(UINT id);
const AcceleratorTableResource* FindAcceleratorResource(UINT id);
const ToolbarResource* FindToolbarResource(UINT id);
const DialogResource* FindDialogResource(UINT id);
const DataResource* FindDataResource(std::string_view type, UINT id);
const char* FindStringResource(UINT id);

// A command's string "prompt\ntooltip": the status-bar prompt, and the
// tooltip (empty without the newline).
std::string_view CommandPrompt(UINT id);
std::string_view CommandTooltip(UINT id);
