/*
 * Converts text one character at a time through a single template, which handles counting, zero
 * filling and termination while each public function supplies only the character mapping.
 */
#include "foundation/TextConversion.h"

#include <cstring>

namespace {

template <typename Char>
std::size_t TextLength(const Char* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Converts count characters, stopping after the source's NUL (the rest is zero-filled).
template <typename To, typename From, typename Convert>
void ConvertText(To* destination, const From* source, DWORD count, Convert convert)
{
    if (!destination || !source)
        return;
    std::size_t n = count == kWholeText ? TextLength(source) + 1 : count;
    if (n == 0)
        return;
    bool ended = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Once set, ended short-circuits the test, so the source is not read past its NUL.
        ended = ended || source[i] == 0;
        destination[i] = ended ? To(0) : convert(source[i]);
    }
    // This may overwrite a converted character: a count of 3 turns "abcd" into "ab".
    destination[n - 1] = To(0);
}

} // namespace

void AnsiToWide(wchar_t* destination, const char* source, DWORD count)
{
    // Without the unsigned step, byte 0xE9 would sign-extend where char is signed.
    ConvertText(destination, source, count, [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
}

void WideToAnsi(char* destination, const wchar_t* source, DWORD count)
{
    ConvertText(destination, source, count, [](wchar_t c) {
        return static_cast<unsigned long>(c) <= 0xFF ? static_cast<char>(c) : '?';
    });
}

void CopyAnsiText(char* destination, const char* source, DWORD count)
{
    ConvertText(destination, source, count, [](char c) { return c; });
}
