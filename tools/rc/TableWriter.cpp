/*
 * Turns a parsed ResourceScript into the text of a C++ source file, and also writes the matching
 * header. Run passes one output stream through a method per resource kind. Kinds with nested
 * content write an array per resource first, then an index array whose rows refer to those arrays
 * by name. The closing function gathers the index arrays into one static ResourceModule, so each
 * name must be spelled the same where it is defined and where SpanOf refers to it.
 */
#include "tools/rc/TableWriter.h"

#include <cstdio>
#include <sstream>

namespace {

// Quotes text as a C++ literal. Bytes outside printable ASCII become three-digit octal escapes,
// which end after three digits, so a newline followed by "1" gives \0121 and still reads as two
// characters. The unsigned loop variable keeps bytes from 0x80 up positive for the range test and
// for %03o.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

// "{name}" for a table written above, "{}" for an empty one.
std::string SpanOf(bool empty, const std::string& name)
{
    return empty ? "{}" : "{" + name + "}";
}

// Good for one Run only, because out_ keeps accumulating. The script is held by reference and must
// outlive the writer.
class Writer {
public:
    explicit Writer(const ResourceScript& script) : script_(script) {}

    std::string Run(const std::string& function, const std::string& source)
    {
        out_ << "// Made from " << source << " by the resource compiler.\n"
             << "#include \"platform/mfc/Resources.h\"\n\nnamespace {\n\n";
        // Every table has to precede the function that names it, since C++ needs the declaration
        // first.
        Menus();
        Accelerators();
        Strings();
        Toolbars();
        Dialogs();
        Data();
        // The namespace closes here so that the function can be linked from other sources while
        // the arrays stay private. The module's initialisers are positional, so their order must
        // follow the members of ResourceModule.
        out_ << "} // namespace\n\nconst ResourceModule& " << function << "()\n{\n"
             << "    static const ResourceModule module{\n"
             << "        " << SpanOf(script_.menus.empty(), "menus") << ",\n"
             << "        " << SpanOf(script_.accelerators.empty(), "accelerators") << ",\n"
             << "        " << SpanOf(script_.strings.empty(), "strings") << ",\n"
             << "        " << SpanOf(script_.toolbars.empty(), "toolbars") << ",\n"
             << "        " << SpanOf(script_.dialogs.empty(), "dialogs") << ",\n"
             << "        " << SpanOf(script_.data.empty(), "data") << ",\n"
             << "    };\n    return module;\n}\n";
        return out_.str();
    }

private:
    const ResourceScript& script_;
    std::ostringstream out_;

    void Menus()
    {
        for (const ScriptMenu& menu : script_.menus) {
            out_ << "const MenuItemResource menu" << menu.id << "[] = {\n";
            // The nested menu is written as a flat list in script order; the depth in each row is
            // what preserves the tree.
            for (const ScriptMenuItem& item : menu.items)
                out_ << "    {" << item.depth << ", " << Hex(item.flags) << ", " << item.id << "u, " << Literal(item.text) << "},\n";
            out_ << "};\n\n";
        }
        // With no menus there is no index array, and Run writes {} in its place.
        if (script_.menus.empty())
            return;
        out_ << "const MenuResource menus[] = {\n";
        for (const ScriptMenu& menu : script_.menus)
            out_ << "    {" << menu.id << "u, " << SpanOf(menu.items.empty(), "menu" + std::to_string(menu.id)) << "},\n";
        out_ << "};\n\n";
    }

    void Accelerators()
    {
        for (const ScriptAcceleratorTable& table : script_.accelerators) {
            out_ << "const AcceleratorResource accelerators" << table.id << "[] = {\n";
            // The cast makes the flags print as a number even if their type is character-sized,
            // which a stream would print as a character.
            for (const ScriptAccelerator& entry : table.entries)
                out_ << "    {" << int(entry.flags) << ", " << entry.key << ", " << entry.command << "u},\n";
            out_ << "};\n\n";
        }
        if (script_.accelerators.empty())
            return;
        out_ << "const AcceleratorTableResource accelerators[] = {\n";
        for (const ScriptAcceleratorTable& table : script_.accelerators)
            out_ << "    {" << table.id << "u, " << SpanOf(table.entries.empty(), "accelerators" + std::to_string(table.id)) << "},\n";
        out_ << "};\n\n";
    }

    void Strings()
    {
        if (script_.strings.empty())
            return;
        out_ << "const StringResource strings[] = {\n";
        for (const ScriptString& entry : script_.strings)
            out_ << "    {" << entry.id << "u, " << Literal(entry.text) << "},\n";
        out_ << "};\n\n";
    }

    void Toolbars()
    {
        for (const ScriptToolbar& toolbar : script_.toolbars) {
            out_ << "const UINT toolbar" << toolbar.id << "[] = {";
            for (std::uint32_t button : toolbar.buttons)
                out_ << button << "u, ";
            out_ << "};\n\n";
        }
        if (script_.toolbars.empty())
            return;
        out_ << "const ToolbarResource toolbars[] = {\n";
        for (const ScriptToolbar& toolbar : script_.toolbars)
            out_ << "    {" << toolbar.id << "u, " << toolbar.buttonWidth << ", " << toolbar.buttonHeight << ", "
                 << SpanOf(toolbar.buttons.empty(), "toolbar" + std::to_string(toolbar.id)) << "},\n";
        out_ << "};\n\n";
    }

    void Dialogs()
    {
        for (const ScriptDialog& dialog : script_.dialogs) {
            // C++ has no zero-length arrays, so a dialog without controls gets none and its index
            // row holds {} instead.
            if (dialog.controls.empty())
                continue;
            out_ << "const ControlResource dialog" << dialog.id << "[] = {\n";
            // The class is pasted in as an enumerator, so "Edit" becomes ControlClass::Edit. The
            // id has no u suffix because it may be -1.
            for (const ScriptControl& c : dialog.controls)
                out_ << "    {ControlClass::" << c.controlClass << ", " << Literal(c.text) << ", " << c.id << ", " << c.x
                     << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << Hex(c.style) << ", " << Hex(c.exStyle)
                     << ", " << c.imageId << "},\n";
            out_ << "};\n\n";
        }
        if (script_.dialogs.empty())
            return;
        out_ << "const DialogResource dialogs[] = {\n";
        for (const ScriptDialog& d : script_.dialogs)
            out_ << "    {" << d.id << "u, " << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << Hex(d.style)
                 << ", " << Hex(d.exStyle) << ", " << Literal(d.caption) << ", " << Literal(d.fontFace) << ", "
                 << d.fontPointSize << ", " << SpanOf(d.controls.empty(), "dialog" + std::to_string(d.id)) << "},\n";
        out_ << "};\n\n";
    }

    void Data()
    {
        // Arrays are numbered by position, not id. Skipped empty entries still use up their
        // number, so both loops agree: if entry 1 is empty, the arrays are data0 and data2.
        for (size_t i = 0; i < script_.data.size(); ++i) {
            const ScriptData& entry = script_.data[i];
            if (entry.bytes.empty())
                continue;
            out_ << "const unsigned char data" << i << "[] = {";
            // Breaks the line before bytes 0, 24, 48 and so on; 50 bytes fill lines of 24, 24 and
            // 2.
            for (size_t b = 0; b < entry.bytes.size(); ++b)
                out_ << (b % 24 == 0 ? "\n    " : "") << int(entry.bytes[b]) << ",";
            out_ << "\n};\n\n";
        }
        if (script_.data.empty())
            return;
        out_ << "const DataResource data[] = {\n";
        for (size_t i = 0; i < script_.data.size(); ++i) {
            const ScriptData& entry = script_.data[i];
            out_ << "    {" << Literal(entry.type) << ", " << entry.id << "u, "
                 << SpanOf(entry.bytes.empty(), "data" + std::to_string(i)) << ", " << entry.hotspotX << ", "
                 << entry.hotspotY << "},\n";
        }
        out_ << "};\n\n";
    }
};

} // namespace

std::string WriteResourceTables(const ResourceScript& script, const std::string& function, const std::string& source)
{
    return Writer(script).Run(function, source);
}

// The name must be the one given to WriteResourceTables, or the declaration will have no
// definition to link to.
std::string WriteResourceHeader(const std::string& function)
{
    return "// Made by the resource compiler.\n#pragma once\n#include \"platform/mfc/Resources.h\"\n\nconst ResourceModule& "
        + function + "();\n";
}
