/*
 * Mixing steps for array hashes, and a text order that ignores case.
 */
#include "effects/animation/PackHashing.h"

#include "platform/win32/StringCompare.h"

#include <bit>
#include <functional>

std::uint32_t HashStep17(std::uint32_t h, std::uint32_t c) { return h * 17u ^ c; }

std::uint32_t HashRotl5(std::uint32_t h, std::uint32_t c) { return std::rotl(h, 5) ^ c; }

std::uint32_t HashStep33(std::uint32_t h, std::uint32_t c) { return h * 33u ^ c; }

bool CompareNoCaseOrdered(const char* a, const char* b)
{
    const int order = _stricmp(a, b);
    if (order != 0)
        return order < 0;
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    return std::less<const char*>()(a, b);
}
