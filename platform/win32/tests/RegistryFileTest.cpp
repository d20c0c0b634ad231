/*
 * Checks the text form of a registry tree in both directions. One test formats a tree and parses
 * the text back, which must give an equal tree; the others feed written text to the parser and
 * look at the tree and the list of errors it fills. Parsing goes on after a malformed line, so the
 * tests also check what is kept around it.
 */
#include "platform/win32/RegistryFile.h"

#include <gtest/gtest.h>

namespace {
// Copies the whole view, NUL bytes included; callers that need a NUL inside or at the end pass a
// view with an explicit length.
std::vector<BYTE> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Folds the key path before the lookup, so tests may spell it in any case. Null means that the key
// or the value is missing.
const RegistryValue* Value(const RegistryTree& tree, const char* key, const char* name)
{
    const RegistryKeyData* data = tree.Find(FoldRegistryPath(key));
    return data ? FindRegistryValue(*data, name) : nullptr;
}
}

TEST(RegistryFile, EveryValueSurvivesFormatAndParse)
{
    // The bytes wrap around: index 36 gives 252 and index 37 gives 259 - 256 = 3.
    std::vector<BYTE> long_binary(100);
    for (std::size_t i = 0; i < long_binary.size(); ++i)
        long_binary[i] = static_cast<BYTE>(i * 7);
    // Many of these do not fit the plain text form: a string without its closing NUL, one with a
    // NUL inside, a dword type with three bytes. Their exact bytes and type must come back all the
    // same.
    std::vector<RegistryValue> values = {
        {"path", 1, Bytes(std::string_view("C:\\Game \"x\"\0", 12))},
        {"no nul", 1, Bytes("abc")},
        {"two lines", 1, Bytes(std::string_view("a\nb\0", 4))},
        {"inner nul", 1, Bytes(std::string_view("a\0b\0", 4))},
        {"empty text", 1, Bytes(std::string_view("\0", 1))},
        {"fps", 4, {0x1e, 0, 0, 0x80}},
        {"short dword", 4, {1, 2, 3}},
        {"empty", 3, {}},
        {"bar state", 3, long_binary},
        {"multi", 7, Bytes(std::string_view("a\0b\0\0", 5))},
        {"odd type", 0x12345, {0xff}},
        {"", 1, Bytes(std::string_view("default\0", 8))},
        {"q\"uo\\te", 3, {1}},
        {"latin \xe4", 1, Bytes(std::string_view("\xe4\xf6\0", 3))},
    };
    RegistryTree tree;
    std::string key = tree.Create("", {"Software", "Brakmoor", "Dravolinth2000"});
    // A key without values must be written too, or it would be gone after reading.
    tree.Create("", {"Software", "Empty key"});
    for (const RegistryValue& value : values)
        SetRegistryValue(*tree.Find(key), value);
    // The root is found under the empty path without having been created.
    SetRegistryValue(*tree.Find(""), {"root value", 4, {1, 0, 0, 0}});

    std::string text = FormatRegistryFile(tree);
    RegistryTree read;
    std::vector<RegistryFileError> errors;
    ParseRegistryFile(text, read, errors);
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
    EXPECT_EQ(read, tree) << text;
    // The bytes are stored lowest first: 1e 00 00 80 reads as 8000001e.
    EXPECT_NE(text.find("\"fps\"=dword:8000001e\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\"=\"C:\\\\Game \\\"x\\\"\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Empty key]\n"), std::string::npos) << text;
}

TEST(RegistryFile, ReadsHandWrittenText)
{
    const char* text =
        "\r\nREGEDIT4\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\A]\r\n"
        "\"Width\" = dword:1f4\r\n"
        "\"bytes\"=hex:01,02,\\\r\n"
        "    03 , 0A\r\n"
        "[hkey_current_user\\SOFTWARE\\a]\r\n"
        "\"width\"=dword:00000010\r\n"
        "@=\"x\"\r\n";
    RegistryTree tree;
    std::vector<RegistryFileError> errors;
    ParseRegistryFile(text, tree, errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(Value(tree, "software\\a", "WIDTH"));
    // The second section names the same key in another case, so its width replaces the first one:
    // 0x1f4 becomes 0x10.
    EXPECT_EQ(Value(tree, "software\\a", "WIDTH")->data, (std::vector<BYTE>{0x10, 0, 0, 0}));
    // The backslash at the end of the line carries the list on to the next one, where blanks
    // around the commas are allowed.
    EXPECT_EQ(Value(tree, "software\\a", "bytes")->data, (std::vector<BYTE>{1, 2, 3, 10}));
    EXPECT_EQ(Value(tree, "software\\a", "")->data, Bytes(std::string_view("x\0", 2)));
    EXPECT_EQ(tree.Find("software\\a")->path, "Software\\A");
    // Width, bytes and the unnamed value; the second spelling of Width adds none.
    EXPECT_EQ(tree.Find("software\\a")->values.size(), 3u);
}

TEST(RegistryFile, MalformedLinesAreReportedAndSkipped)
{
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"\"a\"=dword:123456789", "malformed dword"},
        {"\"a\"=dword:xyz", "malformed dword"},
        {"\"a\"=hex:1,2,300", "malformed hex bytes"},
        {"\"a\"=hex:1,,2", "malformed hex bytes"},
        {"\"a\"=hex(zz):01", "malformed value type"},
        {"\"a\"=\"open", "malformed string"},
        {"\"a\"=\"bad \\n escape\"", "malformed string"},
        {"\"a\"=\"x\" tail", "malformed string"},
        {"\"a\"=-", "unknown value kind"},
        {"\"a\" dword:1", "'=' expected after the value name"},
        {"\"a=dword:1", "malformed value name"},
        {"garbage", "unrecognised line"},
        {"[HKEY_LOCAL_MACHINE\\Software]", "malformed key"},
        {"[HKEY_CURRENT_USER\\a\\\\b]", "malformed key"},
        {"[HKEY_CURRENT_USER\\a", "malformed key"},
    };
    for (const Case& c : cases) {
        // The bad line is the fourth, after the header, the key and "before". The key line is
        // repeated behind it because a malformed key line leaves the values below it without a
        // key.
        std::string text = std::string("REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"before\"=dword:1\n") + c.line +
            "\n[HKEY_CURRENT_USER\\k]\n\"after\"=dword:2\n";
        RegistryTree tree;
        std::vector<RegistryFileError> errors;
        ParseRegistryFile(text, tree, errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 4) << c.line;
        EXPECT_EQ(errors[0].message, c.message) << c.line;
        EXPECT_TRUE(Value(tree, "k", "before")) << c.line;
        EXPECT_TRUE(Value(tree, "k", "after")) << c.line;
    }
}

TEST(RegistryFile, RefusesTextWithoutHeaderAndValuesOutsideKeys)
{
    RegistryTree tree;
    std::vector<RegistryFileError> errors;
    ParseRegistryFile("[HKEY_CURRENT_USER\\k]\n\"a\"=dword:1\n", tree, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "not a REGEDIT4 file");
    // Without the header nothing is taken over, and a single error stands for the whole text.
    EXPECT_EQ(tree, RegistryTree());

    errors.clear();
    ParseRegistryFile("REGEDIT4\n\"a\"=dword:1\n[HKEY_CURRENT_USER\\bad\\\\]\n\"b\"=dword:1\n", tree, errors);
    // The value "b" below the malformed key is dropped without an error of its own, hence two
    // errors and not three.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "value outside a key");
    EXPECT_EQ(errors[1].message, "malformed key");
    EXPECT_EQ(tree, RegistryTree());
}
