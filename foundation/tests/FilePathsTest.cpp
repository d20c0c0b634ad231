/*
 * Checks wildcard matching, path normalization, string duplication and the conversion between
 * narrow and wide text. Each function is called alone on small inputs, mostly from tables of
 * cases.
 */
#include "foundation/FilePaths.h"
#include "foundation/TextConversion.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(MatchWildcard, StarIsTheOnlyWildcard)
{
    // A question mark matches just itself, so "a?c" refuses "abc", and letters match without
    // regard to case. The point in "*.*" must be present in the name.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.wav", "SHOT.WAV", true}, {"a*b", "ab", true},   {"a*b", "axxb", true}, {"*", "", true},
        {"a?c", "abc", false},       {"a?c", "A?C", true},  {"", "", true},        {"", "x", false},
        {"x", "", false},            {"*.*", "README", false}, {"a*b*", "aXbY", true},
        {"*x", "abx", true},         {"*x", "xa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(NormalizePath, DropsPointComponentsAndResolvesParents)
{
    // removed counts a parent together with the name it cancels as one: "a\b\..\c" gives 1.
    // Parents with nothing before them stay and are not counted, nor is the trailing point of
    // "name.".
    struct Case {
        const char* source;
        const char* result;
        int removed;
    } cases[] = {
        {"data\\.\\x.tga", "data\\x.tga", 1},
        {"a\\b\\..\\c", "a\\c", 1},
        {"..\\x", "..\\x", 0},
        {"..\\..\\x", "..\\..\\x", 0},
        {"a\\..\\..\\x", "..\\x", 1},
        {"name.", "name", 0},
        {".\\Textures\\Rock\\Stone.tga", "Textures\\Rock\\Stone.tga", 1},
        {"a\\.\\.\\b", "a\\b", 1},
        {"x..\\y", "x..\\y", 0},
        {"\\..\\x", "\\..\\x", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Room for the source and its NUL is enough, as no result is longer than its source.
        std::string destination(std::strlen(c.source) + 1, '#');
        EXPECT_EQ(NormalizePath(destination.data(), c.source), c.removed) << c.source;
        EXPECT_STREQ(destination.c_str(), c.result) << c.source;
    }
}

TEST(DuplicateString, CopiesOrPassesNull)
{
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    char* copy = DuplicateString("Stone");
    EXPECT_STREQ(copy, "Stone");
    std::free(copy);
}

TEST(TextConversion, WholeTextCountsAndTheFinalNul)
{
    wchar_t wide[8];
    AnsiToWide(wide, "a\xE4z", kWholeText);
    EXPECT_EQ(std::wstring(wide), L"a\u00E4z");
    char narrow[8];
    WideToAnsi(narrow, L"a\u00E4\u20AC", kWholeText);
    EXPECT_STREQ(narrow, "a\xE4?");
    // The count includes the final NUL, so 3 leaves two characters.
    WideToAnsi(narrow, L"abcdef", 3);
    EXPECT_STREQ(narrow, "ab");
    CopyAnsiText(narrow, "abcdef", 4);
    EXPECT_STREQ(narrow, "abc");
    // A null on either side leaves the destination as it was, here still "abc".
    AnsiToWide(nullptr, "x", 2);
    WideToAnsi(narrow, nullptr, 2);
    EXPECT_STREQ(narrow, "abc");
}
