#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ScriptToken {
    enum Kind { Number, String, Name, Symbol, Directive, End } kind = End;
    std::string text;         // name, symbol, directive line, or the unescaped string
    std::uint32_t number = 0; // Number
    int line = 0;
};

// Splits a script into tokens. Comments are dropped; a line starting with '#'
// becomes one Directive token holding the rest of the line.
std::vector<ScriptToken> TokenizeScript(const std::string& text, const std::filesystem::path& file);
