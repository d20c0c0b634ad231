/*
 * Checks the comparisons without case by the sign of their result, up to a length, and for
 * equality.
 */
#include "platform/win32/StringCompare.h"

#include <gtest/gtest.h>

TEST(StringCompare, FoldsAsciiOnlyAndOrdersUnderscoreFirst)
{
    // Letters fold to lower case: '_' (0x5F) comes before 'b' (0x62), though after 'B' (0x42).
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Stone.TGA", "stone.tga", 0}, {"a_b", "aBb", -1}, {"abc", "ab", 1},
        {"", "", 0}, {"Z", "a", 1}, {"\xC4", "\xE4", -1},
    };
    for (const Case& c : cases) {
        int r = _stricmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // Nine characters end at the backslash, just before x and y differ.
    EXPECT_EQ(_strnicmp("TEXTURES\\x", "textures\\y", 9), 0);
    EXPECT_NE(_strnicmp("TEXTURES\\x", "textures\\y", 10), 0);
    EXPECT_TRUE(EqualsNoCase("Part_A", "PART_a"));
}
