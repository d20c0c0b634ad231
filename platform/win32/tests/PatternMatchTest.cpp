/*
 * Checks wildcard matching on plain strings, then a directory search that takes folder and pattern
 * as one path and hands out entries until it returns null.
 */
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/PatternMatch.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(PatternMatch, FindFilePatterns)
{
    // A final ".*" also accepts a name without a dot: "x.*" matches "x", but not "xy".
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "", true},           {"*", "anything.x", true},  {"*.*", "README", true},
        {"*.*", "a.b.c", true},    {"*.ani", "Walk.ANI", true}, {"*.ani", "walk.anim", false},
        {"*.wav", "shot.wav.bak", false}, {"a?c", "abc", true}, {"a?c", "ac", false},
        {"x.*", "x", true},        {"x.*", "xy", false},       {"", "", true},
        {"", "a", false},          {"**a**", "bab", true},     {"*a*b*c", "aXbYc", true},
        {"*a*b*c", "aXbYcb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFindPattern(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(PatternMatch, ManyStarsStayFast)
{
    // A matcher that tried every way to split 5000 letters among 200 stars would not finish, since
    // the "b" at the end fails them all.
    std::string name(5000, 'a');
    std::string pattern;
    for (int i = 0; i < 200; ++i)
        pattern += "*a";
    EXPECT_FALSE(MatchPattern(pattern + "b", name, false));
    EXPECT_TRUE(MatchPattern(pattern, name, false));
}

TEST(DirectorySearch, ListsMatchesOfAMixedCaseFolderInOrder)
{
    TempDir dir;
    std::filesystem::create_directories("Anims/sub.ani");
    for (const char* name : {"Anims/walk.ANI", "Anims/Run.ani", "Anims/idle.txt", "Anims/_base.ani"})
        WriteFileBytes(name, "");
    DirectorySearch search;
    ASSERT_TRUE(search.Start(".\\anims\\*.ani"));
    std::vector<std::string> names;
    while (const auto* entry = search.Next())
        names.push_back(entry->name + (entry->isDirectory ? "/" : ""));
    // The order ignores case and puts the underscore before letters; by plain bytes "Run.ani"
    // would come before "_base.ani". The folder sub.ani matches like a file.
    EXPECT_EQ(names, (std::vector<std::string>{"_base.ani", "Run.ani", "sub.ani/", "walk.ANI"}));
    EXPECT_FALSE(search.Start("anims\\*.wav"));
    EXPECT_FALSE(search.Start("missing\\*"));
    EXPECT_EQ(search.Next(), nullptr);
}
