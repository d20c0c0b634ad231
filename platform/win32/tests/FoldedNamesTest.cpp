#include "platform/win32/FoldedNames.h"

#include <gtest/gtest.h>

namespace {

std::string FoundSpelling(const FoldedNames& names, std::string_view name)
{
    const std::string* found = names.Find(name);
    return found ? *found : "(none)";
}

} // namespace

// Every spelling of a name is found beside many others, while the table grows
// name by name and after names leave it: the exact spelling first, then the
// smallest in byte order.
TEST(FoldedNames, FindsTheExactSpellingThenTheSmallestAsNamesComeAndGo)
{
    FoldedNames names;
    EXPECT_EQ(FoundSpelling(names, "x"), "(none)");
    names.Assign({"stone.tga", "Stone.TGA", "b.txt"});
    for (int i = 0; i < 40; ++i) // well past the first table's size
        names.Add("rock" + std::to_string(i) + ".tga");
    names.Add("STONE.tga");
    names.Add("stone.tga"); // held already

    struct Step {
        const char* remove; // null: nothing
        const char* find;
        const char* found;
    } steps[] = {
        {nullptr, "stone.tga", "stone.tga"}, {nullptr, "STONE.tga", "STONE.tga"}, {nullptr, "sTONE.tga", "STONE.tga"},
        {nullptr, "ROCK7.TGA", "rock7.tga"}, {nullptr, "rock39.tga", "rock39.tga"}, {nullptr, "rock40.tga", "(none)"},
        {"STONE.tga", "sTONE.tga", "Stone.TGA"}, {"STONE.tga", "STONE.tga", "Stone.TGA"},
        {"Stone.TGA", "STONE.TGA", "stone.tga"}, {"stone.tga", "stone.tga", "(none)"},
        {"rock7.tga", "rock7.tga", "(none)"}, {"rock7.tga", "Rock8.tga", "rock8.tga"},
        {"b.TXT", "B.txt", "b.txt"},
    };
    for (const Step& step : steps) {
        if (step.remove)
            names.Remove(step.remove);
        EXPECT_EQ(FoundSpelling(names, step.find), step.found)
            << (step.remove ? step.remove : "") << " / " << step.find;
    }
    for (int i = 0; i < 40; ++i) {
        if (i == 7)
            continue;
        EXPECT_EQ(FoundSpelling(names, "Rock" + std::to_string(i) + ".TGA"), "rock" + std::to_string(i) + ".tga");
    }
}
