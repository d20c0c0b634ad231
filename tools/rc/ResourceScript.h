#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The resources of one script, as the resource compiler reads them.
struct ScriptMenuItem {
    int depth = 0;
    std::uint32_t flags = 0;
    std::uint32_t id = 0;
    std::string text;
};

struct ScriptMenu {
    std::uint32_t id = 0;
    std::vector<ScriptMenuItem> items;
};

struct ScriptAccelerator {
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint32_t command = 0;
};

struct ScriptAcceleratorTable {
    std::uint32_t id = 0;
    std::vector<ScriptAccelerator> entries;
};

struct ScriptString {
    std::uint32_t id = 0;
    std::string text;
};

struct ScriptToolbar {
    std::uint32_t id = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<std::uint32_t> buttons;
};

struct ScriptControl {
    std::string controlClass; // the enumerator of ControlClass
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int imageId = 0;
};

struct ScriptDialog {
    std::uint32_t id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string caption;
    std::string fontFace;
    int fontPointSize = 0;
    std::vector<ScriptControl> controls;
};

struct ScriptData {
    std::string type;
    std::uint32_t id = 0;
    std::vector<unsigned char> bytes;
    int hotspotX = 0;
    int hotspotY = 0;
};

struct ResourceScript {
    std::vector<ScriptMenu> menus;
    std::vector<ScriptAcceleratorTable> accelerators;
    std::vector<ScriptString> strings;
    std::vector<ScriptToolbar> toolbars;
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptData> data;
    std::vector<std::filesystem::path> inputs; // the script, its headers and every file it embeds
};

// A fault in a script, at a file and line.
class ScriptError : public std::runtime_error {
public:
    ScriptError(const std::filesystem::path& file, int line, const std::string& message);
};

// Reads a script; throws ScriptError ("file:line: message") on the first fault.
ResourceScript ParseResourceScript(const std::filesystem::path& file);

// The same from text, named `file`; embedded files are found beside it.
ResourceScript ParseResourceScriptText(const std::string& text, const std::filesystem::path& file);
