/*
 * Path helpers that work on plain C strings. NormalizePath makes a single pass and treats its own
 * output as the stack of components kept so far, so a parent step only moves the write position
 * back.
 */
#include "foundation/FilePaths.h"

#include "platform/win32/PatternMatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool MatchWildcard(const char* pattern, const char* name)
{
    return MatchPattern(pattern ? pattern : "", name ? name : "", false);
}

namespace {

// Whether the destination's last component (before its trailing backslash) is "..".
bool EndsWithParent(const char* begin, const char* end)
{
    std::size_t length = static_cast<std::size_t>(end - begin);
    // The character before the two points must be a backslash or absent, so a name such as "x..\"
    // does not count as a parent step.
    return length >= 3 && std::memcmp(end - 3, "..\\", 3) == 0 && (length == 3 || end[-4] == '\\');
}

// The start of the last component of [begin, end), which ends with a backslash.
char* LastComponent(char* begin, char* end)
{
    // Starting at the closing backslash steps over it: for "a\b\" the result points at "b\". The
    // range must not be empty.
    char* at = end - 1;
    while (at > begin && at[-1] != '\\')
        --at;
    return at;
}

} // namespace

int NormalizePath(char* destination, const char* source)
{
    int result = 0;
    char* out = destination;
    for (std::size_t i = 0; source[i] != '\0';) {
        char c = source[i];
        bool startsComponent = i == 0 || source[i - 1] == '\\';
        if (c == '.' && startsComponent && source[i + 1] == '\\') {
            i += 2;
            result = 1;
            continue;
        }
        if (c == '.' && startsComponent && source[i + 1] == '.' && source[i + 2] == '\\') {
            char* last = out == destination ? out : LastComponent(destination, out);
            // Nothing can be removed from an empty output, a bare backslash or an earlier kept
            // "..\", so "..\..\a" stays whole. For "a\b\..\c" the output shrinks to "a\" and ends
            // as "a\c".
            if (last == out || last == out - 1 || EndsWithParent(destination, out)) {
                out = std::copy(source + i, source + i + 3, out);
            } else {
                out = last;
                result = 1;
            }
            i += 3;
            continue;
        }
        if (c == '.' && !startsComponent && source[i + 1] == '\0') {
            ++i;
            continue;
        }
        *out++ = c;
        ++i;
    }
    *out = '\0';
    return result;
}

char* DuplicateString(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}
