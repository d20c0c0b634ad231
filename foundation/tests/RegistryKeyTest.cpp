/*
 * Checks the registry wrapper on keys below HKEY_CURRENT_USER: typed writes, queries, the life of
 * the held handle, and deletion. RegistryKey calls answer 1 or 0 for success, while QueryValue
 * answers the number of bytes read, with 0 for failure. The TempRegistry is declared before the
 * keys in a test, so it is destroyed after them. Results are checked through a second RegistryKey
 * or the plain Windows API where the object under test could hide a mistake.
 */
#include "foundation/RegistryKey.h"

#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
constexpr const char* kSettings = "Software\\Brakmoor\\Dravolinth2000\\Settings";

// Opens the key with the plain API, because RegistryKey::Create would make a missing key and so
// spoil the answer. A failure of another kind also reads as absent.
bool KeyExists(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
}

TEST(RegistryKey, StringSizeCountsTheNulAndTypesAreKept)
{
    TempRegistry registry;
    RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSettings), 1);
    DWORD fps = 30;
    unsigned char bytes[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(key.SetString("game folder", "abc"), 1);
    EXPECT_EQ(key.SetDword("fps", &fps), 1);
    // SetBinary4 takes no size and stores the first four of the five bytes.
    EXPECT_EQ(key.SetBinary4("four", bytes), 1);
    EXPECT_EQ(key.SetBinary("five", bytes, 5), 1);

    struct Case {
        const char* name;
        // Names are looked up in another case than they were written in, since the registry
        // ignores case. "abc" has size 4 with its NUL.
        DWORD type;
        DWORD size;
    } cases[] = {{"Game Folder", REG_SZ, 4}, {"FPS", REG_DWORD, 4}, {"four", REG_BINARY, 4}, {"five", REG_BINARY, 5}};
    for (const Case& c : cases) {
        unsigned char buffer[260] = {};
        DWORD type = 0;
        EXPECT_EQ(key.QueryValue(c.name, buffer, sizeof buffer, &type), c.size) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    char text[8];
    key.QueryValue("game folder", text, sizeof text);
    EXPECT_STREQ(text, "abc");
}

TEST(RegistryKey, FailedQueriesReturnZeroAndLeaveTheBuffer)
{
    TempRegistry registry;
    RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSettings), 1);
    ASSERT_EQ(key.SetString("long", "0123456789"), 1);
    DWORD buffer = 0xDEADBEEF;
    EXPECT_EQ(key.QueryValue("missing", &buffer, 4), 0u);
    EXPECT_EQ(buffer, 0xDEADBEEF);
    // The string takes 11 bytes with its NUL, so it does not fit and not even a part is copied.
    EXPECT_EQ(key.QueryValue("long", &buffer, 4), 0u);
    EXPECT_EQ(buffer, 0xDEADBEEF);

    key.Close();
    key.Close();
    DWORD value = 1;
    EXPECT_EQ(key.QueryValue("long", &buffer, 4), 0u);
    EXPECT_EQ(key.SetDword("after close", &value), 0);
    EXPECT_EQ(key.SetString("after close", "x"), 0);
    EXPECT_EQ(key.SetBinary("after close", &value, 4), 0);
    RegistryKey reopened;
    ASSERT_EQ(reopened.Create(HKEY_CURRENT_USER, kSettings), 1);
    // Looks through a new key to prove that the refused writes left nothing behind.
    EXPECT_EQ(reopened.QueryValue("after close", &buffer, 4), 0u);
}

TEST(RegistryKey, CreateClosesTheKeyItHolds)
{
    TempRegistry registry;
    RegistryKey key;
    // The raw handles show whether the second Create closed the first. If both have the same
    // number, it must not be closed here, as the object still uses it.
    HKEY first = nullptr, second = nullptr;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\A", &first), 1);
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, "Software\\B", &second), 1);
    // Either the first handle was closed, or its number was given out again.
    EXPECT_TRUE(first == second || RegCloseKey(first) == ERROR_INVALID_HANDLE);
    DWORD value = 2;
    ASSERT_EQ(key.SetDword("v", &value), 1);
    RegistryKey b;
    ASSERT_EQ(b.Create(HKEY_CURRENT_USER, "Software\\B"), 1);
    EXPECT_EQ(b.QueryValue("v", &value, 4), 4u);

    // The doubled backslash makes an invalid path. The write after it fails too, so a failed
    // Create leaves the object without its former key.
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, "bad\\\\path"), 0);
    EXPECT_EQ(key.SetDword("v", &value), 0);

    HKEY own = nullptr;
    ASSERT_EQ(RegistryKey::CreateKey(HKEY_CURRENT_USER, "Software\\C", &own), 1);
    // CreateKey hands the handle to the caller, who has to close it.
    EXPECT_EQ(RegCloseKey(own), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists("Software\\C"));
}

TEST(RegistryKey, DeleteKeyRefusesSubkeysAndDeleteKeyTreeTakesThemAll)
{
    TempRegistry registry;
    for (const char* path : {"Software\\T\\a\\x", "Software\\T\\a\\y\\z", "Software\\T\\b", "Software\\Tail"}) {
        RegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, path), 1) << path;
    }
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CURRENT_USER, "Software\\T"), 0);
    EXPECT_TRUE(KeyExists("Software\\T\\a\\y\\z"));
    EXPECT_EQ(RegistryKey::DeleteKey(HKEY_CURRENT_USER, "Software\\T\\b"), 1);
    EXPECT_FALSE(KeyExists("Software\\T\\b"));

    // The lower-case path must still match. "Software\\Tail" begins with the same letters but is a
    // sibling, so it has to survive.
    EXPECT_EQ(RegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\t"), 1);
    EXPECT_FALSE(KeyExists("Software\\T"));
    EXPECT_FALSE(KeyExists("Software\\T\\a\\y"));
    EXPECT_TRUE(KeyExists("Software\\Tail"));
    EXPECT_EQ(RegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\T"), 0);
}
