/*
 * Checks a string list whose two constructor flags allow duplicates and keep the list sorted.
 * Comparison ignores case, but strings keep the case they were added in. Add returns the index of
 * the new or already present string, and out-of-range indexes give -1, null or no change.
 */
#include "foundation/SortedStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const SortedStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.GetAt(i));
    return out;
}

using Strings = std::vector<std::string>;

TEST(SortedStringList, UniqueUnsortedKeepsFirstUseOrder)
{
    SortedStringList list(false, false);
    EXPECT_EQ(list.Add("system"), 0);
    EXPECT_EQ(list.Add("name"), 1);
    // The existing entry is returned and keeps its first spelling.
    EXPECT_EQ(list.Add("SYSTEM"), 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Contents(list), (Strings{"system", "name"}));
    EXPECT_EQ(list.Find("Name"), 1);
    EXPECT_EQ(list.Find("other"), -1);
    EXPECT_EQ(list.Add(nullptr), -1);
}

TEST(SortedStringList, KeepSortedReturnsIndexOfNewString)
{
    SortedStringList list(false, true);
    EXPECT_EQ(list.Add("c"), 0);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("b"), 1);
    EXPECT_EQ(Contents(list), (Strings{"a", "b", "c"}));
    EXPECT_EQ(list.Find("B"), 1);
    EXPECT_EQ(list.Find("bb"), -1);

    SortedStringList dup(true, true);
    dup.Add("b");
    dup.Add("B");
    EXPECT_EQ(dup.Add("b"), 2) << "the newest of equal strings sorts last";
    EXPECT_EQ(Contents(dup), (Strings{"b", "B", "b"}));
}

TEST(SortedStringList, FindInSortedListStopsAtFirstGreaterEntry)
{
    SortedStringList list(true, false);
    list.Add("c");
    list.Add("a");
    list.SetSorted(true);
    // SetAt does not restore the order, so the sorted search meets "z", which is greater than "c",
    // and gives up. Unsorted mode looks through the whole list.
    list.SetAt(0, "z"); // out of order now: z, c
    EXPECT_EQ(list.Find("c"), -1);
    list.SetSorted(false);
    EXPECT_EQ(list.Find("c"), 1);
}

TEST(SortedStringList, IndexedAccessAndEdits)
{
    SortedStringList list(true, false);
    for (const char* s : {"a", "b", "c"})
        list.Add(s);
    EXPECT_EQ(list.LengthAt(0), 1);
    EXPECT_EQ(list.LengthAt(3), -1);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    char buffer[2] = {'x', 'x'};
    // One character and its NUL just fill the buffer. "long" below would need five bytes, so the
    // buffer is emptied instead of receiving a part.
    EXPECT_EQ(list.CopyAt(2, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "c");
    // An index equal to the count appends; index 9 further down lies beyond that and is ignored.
    list.SetAt(3, "long");
    EXPECT_EQ(list.CopyAt(3, buffer, sizeof buffer), -1) << "no room";
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(list.CopyAt(9, buffer, sizeof buffer), -1);

    list.SetAt(3, "x");
    list.SetAt(9, "ignored");
    EXPECT_EQ(Contents(list), (Strings{"a", "b", "c", "x"}));
    list.RemoveAt(1);
    list.RemoveAt(7);
    EXPECT_EQ(Contents(list), (Strings{"a", "c", "x"}));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(SortedStringList, SortUsesCaseInsensitiveOrder)
{
    SortedStringList list(true, false);
    for (const char* s : {"b_x", "Bb", "a", "B"})
        list.Add(s);
    list.Sort();
    // The underscore (0x5F) sorts before 'b' (0x62) but after 'B' (0x42). "b_x" before "Bb"
    // therefore shows that case is folded to lower, not upper.
    EXPECT_EQ(Contents(list), (Strings{"a", "B", "b_x", "Bb"}));
}

} // namespace
