/*
 * Sorts script lines into sections by their first character, and splits a stored line into tokens.
 * AddLine keeps the line text unsplit, so quotes and separators matter only once
 * SplitTextScriptLine is called on it.
 */
#include "foundation/TextScriptSyntax.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsSeparator(char c)
{
    return c == ',' || c == '=' || c == ';';
}

char ClosingQuote(char c)
{
    switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '(': return ')';
    default: return '\0';
    }
}

std::string_view TrimTrailing(std::string_view text, std::string_view characters)
{
    // Text made up only of the given characters becomes empty.
    std::size_t end = text.find_last_not_of(characters);
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

} // namespace

void TextScriptSectionBuilder::AddLine(std::string_view line)
{
    line = line.substr(0, line.find('\0'));
    if (line.empty() || line[0] == '{' || line[0] == '/')
        return;
    if (line[0] == '#') {
        sections.push_back({std::string(line.substr(1)), {}});
        // A '#' line also starts a new section when the previous one was not closed. Setting open
        // only after the push ensures that sections.back() exists when a line is added.
        open = true;
    } else if (line[0] == '}') {
        open = false;
    } else if (open) {
        sections.back().lines.emplace_back(line);
    }
}

std::vector<std::string> SplitTextScriptLine(std::string_view line)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    auto skipWhile = [&](auto predicate) {
        while (pos < line.size() && predicate(line[pos]))
            ++pos;
    };
    while (true) {
        skipWhile(IsBlank);
        if (pos >= line.size())
            break;
        std::string_view token;
        // Traced on Pos = (1, 2), "a b": the tokens are Pos, then 1, 2 as one token because the
        // comma is inside the brackets, then a b. A missing closing character makes the token run
        // to the end of the line.
        if (char close = ClosingQuote(line[pos])) {
            std::size_t end = line.find(close, pos + 1);
            token = line.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
            // The terminator: a separator right after the closing character, else that character.
            if (end == std::string_view::npos)
                pos = line.size();
            else
                pos = end + 1 < line.size() && IsSeparator(line[end + 1]) ? end + 1 : end;
        } else {
            // Blanks do not end an unquoted token, so "Size 10" is a single token.
            std::size_t end = pos;
            while (end < line.size() && !IsSeparator(line[end]))
                ++end;
            token = line.substr(pos, end - pos);
            pos = end;
        }
        tokens.emplace_back(TrimTrailing(token, " \t"));
        if (pos < line.size())
            ++pos; // the separator
        // A semicolon is not skipped here: "a,,b" gives two tokens, but "a;;b" gives three with an
        // empty one in the middle.
        skipWhile([](char c) { return c == ' ' || c == ',' || c == '='; });
    }
    return tokens;
}
