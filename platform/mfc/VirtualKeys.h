/*
 * Gives each key a typed constant for code and a name and value pair for looking it up by its
 * script name. The table is built from the constants through the KEY macro, which turns the
 * identifier itself into the string, so a name and its value cannot drift apart. A new constant
 * still needs its own KEY entry, or a search of the table will not find it.
 */
#pragma once
#include "platform/win32/WinTypes.h"

// Virtual-key codes with their Win32 values. Letters and digits are their
// upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_RBUTTON = 0x02;
// The mouse buttons share the number space of the keys; 0x03 is not a mouse button, hence the gap
// before this one.
inline constexpr WORD VK_MBUTTON = 0x04;
// Backspace; the Delete key is VK_DELETE.
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
// The 5 of the numeric pad when Num Lock is off.
inline constexpr WORD VK_CLEAR = 0x0C;
// Both Enter keys, the main one and that of the numeric pad, have this code.
inline constexpr WORD VK_RETURN = 0x0D;
// The codes for Shift, Control and Alt do not tell the left key from the right one.
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
// The Alt key, despite the name.
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_PAUSE = 0x13;
// Caps Lock.
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
// Page Up, with Page Down as VK_NEXT after it.
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_SELECT = 0x29;
// Not the Print Screen key, which is VK_SNAPSHOT.
inline constexpr WORD VK_PRINT = 0x2A;
inline constexpr WORD VK_SNAPSHOT = 0x2C;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_HELP = 0x2F;
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
// The key that opens the context menu.
inline constexpr WORD VK_APPS = 0x5D;
// The pad digits are 0x60 plus the digit, so 7 is 0x67; they differ from the ASCII codes of the
// main row and apply while Num Lock is on.
inline constexpr WORD VK_NUMPAD0 = 0x60;
inline constexpr WORD VK_NUMPAD1 = 0x61;
inline constexpr WORD VK_NUMPAD2 = 0x62;
inline constexpr WORD VK_NUMPAD3 = 0x63;
inline constexpr WORD VK_NUMPAD4 = 0x64;
inline constexpr WORD VK_NUMPAD5 = 0x65;
inline constexpr WORD VK_NUMPAD6 = 0x66;
inline constexpr WORD VK_NUMPAD7 = 0x67;
inline constexpr WORD VK_NUMPAD8 = 0x68;
inline constexpr WORD VK_NUMPAD9 = 0x69;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
// A key of the numeric pad, unrelated to menu or toolbar separators.
inline constexpr WORD VK_SEPARATOR = 0x6C;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
// The function keys run without a gap: Fn is 0x6F + n, so F5 is 0x74.
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F2 = 0x71;
inline constexpr WORD VK_F3 = 0x72;
inline constexpr WORD VK_F4 = 0x73;
inline constexpr WORD VK_F5 = 0x74;
inline constexpr WORD VK_F6 = 0x75;
inline constexpr WORD VK_F7 = 0x76;
inline constexpr WORD VK_F8 = 0x77;
inline constexpr WORD VK_F9 = 0x78;
inline constexpr WORD VK_F10 = 0x79;
inline constexpr WORD VK_F11 = 0x7A;
inline constexpr WORD VK_F12 = 0x7B;
inline constexpr WORD VK_NUMLOCK = 0x90;
// Scroll Lock.
inline constexpr WORD VK_SCROLL = 0x91;
// The numbered OEM keys depend on the keyboard layout; on a US keyboard this is the key with ";"
// and ":".
inline constexpr WORD VK_OEM_1 = 0xBA;
// Plus, comma, minus and period keep their meaning in every layout, unlike the numbered OEM keys
// around them.
inline constexpr WORD VK_OEM_PLUS = 0xBB;
inline constexpr WORD VK_OEM_COMMA = 0xBC;
inline constexpr WORD VK_OEM_MINUS = 0xBD;
inline constexpr WORD VK_OEM_PERIOD = 0xBE;
inline constexpr WORD VK_OEM_2 = 0xBF;
inline constexpr WORD VK_OEM_3 = 0xC0;
inline constexpr WORD VK_OEM_4 = 0xDB;
inline constexpr WORD VK_OEM_5 = 0xDC;
inline constexpr WORD VK_OEM_6 = 0xDD;
inline constexpr WORD VK_OEM_7 = 0xDE;

// One row of the table: the constant's spelling, with its VK_ prefix, and its code.
struct VirtualKeyName {
    const char* name;
    WORD value;
};

// The named keys above, for the resource compiler.
inline constexpr VirtualKeyName VirtualKeyNames[] = {
#define KEY(n) {#n, n}
    KEY(VK_LBUTTON), KEY(VK_RBUTTON), KEY(VK_MBUTTON), KEY(VK_BACK), KEY(VK_TAB), KEY(VK_CLEAR),
    KEY(VK_RETURN), KEY(VK_SHIFT), KEY(VK_CONTROL), KEY(VK_MENU), KEY(VK_PAUSE), KEY(VK_CAPITAL),
    KEY(VK_ESCAPE), KEY(VK_SPACE), KEY(VK_PRIOR), KEY(VK_NEXT), KEY(VK_END), KEY(VK_HOME), KEY(VK_LEFT),
    KEY(VK_UP), KEY(VK_RIGHT), KEY(VK_DOWN), KEY(VK_SELECT), KEY(VK_PRINT), KEY(VK_SNAPSHOT),
    KEY(VK_INSERT), KEY(VK_DELETE), KEY(VK_HELP), KEY(VK_LWIN), KEY(VK_RWIN), KEY(VK_APPS),
    KEY(VK_NUMPAD0), KEY(VK_NUMPAD1), KEY(VK_NUMPAD2), KEY(VK_NUMPAD3), KEY(VK_NUMPAD4), KEY(VK_NUMPAD5),
    KEY(VK_NUMPAD6), KEY(VK_NUMPAD7), KEY(VK_NUMPAD8), KEY(VK_NUMPAD9), KEY(VK_MULTIPLY), KEY(VK_ADD),
    KEY(VK_SEPARATOR), KEY(VK_SUBTRACT), KEY(VK_DECIMAL), KEY(VK_DIVIDE), KEY(VK_F1), KEY(VK_F2),
    KEY(VK_F3), KEY(VK_F4), KEY(VK_F5), KEY(VK_F6), KEY(VK_F7), KEY(VK_F8), KEY(VK_F9), KEY(VK_F10),
    KEY(VK_F11), KEY(VK_F12), KEY(VK_NUMLOCK), KEY(VK_SCROLL), KEY(VK_OEM_1), KEY(VK_OEM_PLUS),
    KEY(VK_OEM_COMMA), KEY(VK_OEM_MINUS), KEY(VK_OEM_PERIOD), KEY(VK_OEM_2), KEY(VK_OEM_3),
    KEY(VK_OEM_4), KEY(VK_OEM_5), KEY(VK_OEM_6), KEY(VK_OEM_7),
#undef KEY
};
