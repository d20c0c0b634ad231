#pragma once

// The editor's registry keys below HKEY_CURRENT_USER.
inline constexpr const char* kEditorRegistryRoot = "Software\\Brakmoor\\Dravolinth2000";
inline constexpr const char* kSettingsKey = "Software\\Brakmoor\\Dravolinth2000\\Settings";

// Every string setting is read into a buffer of this size.
constexpr unsigned kSettingTextSize = 260;
