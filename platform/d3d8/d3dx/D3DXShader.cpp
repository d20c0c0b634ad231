/*
 * Turns shader text into a minimal token buffer by reading only its opening version word.
 * D3DXAssembleShader skips leading blanks and comments, cuts out the first word and has
 * VersionToken check it. The outcome is either a two-token buffer or a message carrying the line
 * number that SkipBlanksAndComments kept. Text after the version word is not examined.
 */
#include "platform/d3d8/d3dx/D3DXShader.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Position of the first character that is neither blank nor comment; counts the lines passed.
size_t SkipBlanksAndComments(std::string_view text, size_t at, int& line)
{
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (IsBlank(c)) {
            ++at;
        } else if (c == ';' || text.substr(at, 2) == "//") {
            // Stops on the newline without consuming it, so the branch above counts the line. A
            // comment that ends the text simply runs to the end.
            while (at < text.size() && text[at] != '\n')
                ++at;
        } else {
            break;
        }
    }
    return at;
}

// "vs.1.1" and the like: the version token, or nothing for an unknown version.
std::optional<DWORD> VersionToken(std::string_view word)
{
    // The size test comes first, which makes the fixed indexes valid. The form is two letters,
    // dot, digit, dot, digit.
    if (word.size() != 6 || word[2] != '.' || word[4] != '.' || word[3] < '0' || word[3] > '9' ||
        word[5] < '0' || word[5] > '9')
        return std::nullopt;
    const DWORD major = static_cast<DWORD>(word[3] - '0');
    const DWORD minor = static_cast<DWORD>(word[5] - '0');
    if (major != 1)
        return std::nullopt;
    if (word.substr(0, 2) == "vs" && minor <= 1)
        return D3DVS_VERSION(major, minor);
    // "ps.1.4" gives major 1 and minor 4, so the token is 0xFFFF0104; "vs.1.4" falls through to
    // nothing.
    if (word.substr(0, 2) == "ps" && minor <= 4)
        return D3DPS_VERSION(major, minor);
    return std::nullopt;
}

ID3DXBuffer* TextBuffer(const std::string& text)
{
    // The extra byte holds the NUL, so GetBufferSize is one more than the text length.
    auto* buffer = new ID3DXBuffer(static_cast<DWORD>(text.size() + 1));
    std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
    return buffer;
}

ID3DXBuffer* TokenBuffer(DWORD version)
{
    // Vertex and pixel shaders share the same end token value, so one function serves both.
    const DWORD tokens[2] = {version, D3DVS_END()};
    auto* buffer = new ID3DXBuffer(sizeof tokens);
    std::memcpy(buffer->GetBufferPointer(), tokens, sizeof tokens);
    return buffer;
}
}

HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD, ID3DXBuffer** constants,
                           ID3DXBuffer** compiled, ID3DXBuffer** errors)
{
    // Outputs are cleared before any check, so a failed call never leaves an old pointer in them.
    // Each may be null if the caller does not want it.
    if (constants)
        *constants = nullptr;
    if (compiled)
        *compiled = nullptr;
    if (errors)
        *errors = nullptr;
    if (!source)
        return D3DERR_INVALIDCALL;
    std::string_view text(static_cast<const char*>(source), length);
    // Without a NUL, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));

    int line = 1;
    const size_t start = SkipBlanksAndComments(text, 0, line);
    size_t end = start;
    // A comment may touch the word: "vs.1.1;main" yields "vs.1.1".
    while (end < text.size() && !IsBlank(text[end]) && text[end] != ';' && text.substr(end, 2) != "//")
        ++end;
    const std::string_view word = text.substr(start, end - start);
    const std::optional<DWORD> version = VersionToken(word);
    if (!version) {
        // An empty word means the text held only blanks and comments; the line is then the last
        // one reached.
        const std::string message = word.empty()
            ? "(" + std::to_string(line) + "): error: no version instruction (vs.1.x or ps.1.x)\n"
            : "(" + std::to_string(line) + "): error: '" + std::string(word) +
                "' is not a supported version (vs.1.0, vs.1.1, ps.1.0 to ps.1.4)\n";
        if (errors)
            *errors = TextBuffer(message);
        return E_FAIL;
    }
    if (compiled)
        *compiled = TokenBuffer(*version);
    return D3D_OK;
}
