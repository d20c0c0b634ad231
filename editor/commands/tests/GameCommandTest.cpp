/*
 * Checks SplitGameCommand against a table: blanks and tabs part words, a double quote is dropped
 * and only turns that parting off or on, even inside a word, and an empty pair of quotes still
 * yields a word.
 */
#include "editor/commands/GameMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GameCommandTest, TheCommandSplitsAtBlanksOutsideDoubleQuotes)
{
    const struct {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {".\\Vexhol.exe", {".\\Vexhol.exe"}},
        {"  launcher   -a\t-b  ", {"launcher", "-a", "-b"}},
        {"\"C:\\Program Files\\game.exe\" -level \"one two\"", {"C:\\Program Files\\game.exe", "-level", "one two"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"game \"\" last", {"game", "", "last"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitGameCommand(c.command), c.words) << c.command;
}
