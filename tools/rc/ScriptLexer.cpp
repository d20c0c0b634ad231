/*
 * Cuts script text into a flat token list in a single pass. Run skips blanks and comments, looks
 * at one character to choose the kind of token, and lets the matching method consume it. The
 * methods share the position and the line count, and a fault throws ScriptError with the current
 * line. The list ends with an End token, which the parser relies on to stop.
 */
#include "tools/rc/ScriptLexer.h"

#include "tools/rc/ResourceScript.h"

#include <cctype>

namespace {

struct Lexer {
    // The text and the path are held by reference, so both must outlive the Lexer.
    const std::string& text;
    const std::filesystem::path& file;
    size_t pos = 0;
    int line = 1;
    // True until the first token of a line. Blanks and comments leave it set, so an indented '#'
    // still starts a directive.
    bool lineStart = true;

    // Reading past the end gives '\0', so lookahead needs no bounds check of its own.
    char Peek(size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(file, line, message); }

    void SkipBlanksAndComments()
    {
        while (pos < text.size()) {
            char c = text[pos];
            if (c == '\n') {
                ++line;
                ++pos;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos;
            } else if (c == '/' && Peek(1) == '/') {
                while (pos < text.size() && text[pos] != '\n')
                    ++pos;
            } else if (c == '/' && Peek(1) == '*') {
                // Kept because `line` moves on through the comment; the message should name the
                // line where it was opened.
                int startLine = line;
                pos += 2;
                while (pos < text.size() && !(text[pos] == '*' && Peek(1) == '/')) {
                    if (text[pos] == '\n')
                        ++line;
                    ++pos;
                }
                if (pos >= text.size())
                    throw ScriptError(file, startLine, "unterminated comment");
                pos += 2;
            } else {
                return;
            }
        }
    }

    ScriptToken Directive()
    {
        ScriptToken token{ScriptToken::Directive, {}, 0, line};
        ++pos;
        // Stops in front of the newline, so that SkipBlanksAndComments counts it and sets
        // lineStart again. Block comments stay in the text.
        while (pos < text.size() && text[pos] != '\n' && !(text[pos] == '/' && Peek(1) == '/'))
            token.text += text[pos++];
        // This also removes the '\r' of a Windows line ending.
        while (!token.text.empty() && std::isspace(static_cast<unsigned char>(token.text.back())))
            token.text.pop_back();
        return token;
    }

    ScriptToken StringToken()
    {
        ScriptToken token{ScriptToken::String, {}, 0, line};
        ++pos;
        for (;;) {
            if (pos >= text.size() || text[pos] == '\n')
                Fail("unterminated string");
            char c = text[pos++];
            if (c == '"') {
                // A doubled quote stands for one quote: "a""b" yields a"b. A single one ends the
                // string.
                if (Peek() != '"')
                    break;
                token.text += '"';
                ++pos;
            } else if (c == '\\') {
                // At the end of the text this is '\0', which is no known escape and therefore
                // fails.
                char e = Peek();
                ++pos;
                switch (e) {
                case 'n': token.text += '\n'; break;
                case 't': token.text += '\t'; break;
                case 'r': token.text += '\r'; break;
                case 'a': token.text += '\a'; break;
                case '\\': token.text += '\\'; break;
                case '"': token.text += '"'; break;
                case '0': token.text += '\0'; break;
                default: Fail(std::string("unknown escape \\") + e + " in string");
                }
            } else {
                token.text += c;
            }
        }
        return token;
    }

    ScriptToken NumberToken()
    {
        ScriptToken token{ScriptToken::Number, {}, 0, line};
        size_t start = pos;
        int base = 10;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            base = 16;
            pos += 2;
        }
        std::uint64_t value = 0;
        size_t digits = 0;
        // Hex digits are taken in decimal numbers too, so that 12A is reported as a bad number
        // instead of splitting into 12 and a name. In 0x1F the digits give 1, then 1 * 16 + 15 =
        // 31. A leading 0 doesn't mean octal: 010 is 10.
        while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
            char c = Peek();
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (digit >= base)
                Fail("bad number " + text.substr(start, pos - start + 1));
            value = value * base + digit;
            // Checked after each digit, so the 64-bit value can't overflow however long the number
            // is.
            if (value > 0xFFFFFFFFull)
                Fail("number too large");
            ++pos;
            ++digits;
        }
        if (digits == 0)
            Fail("bad number " + text.substr(start, pos - start));
        // Suffixes such as L or UL are accepted without effect, but another letter after them is a
        // fault.
        while (Peek() == 'L' || Peek() == 'l' || Peek() == 'U' || Peek() == 'u')
            ++pos;
        if (std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '_')
            Fail("bad number " + text.substr(start, pos - start + 1));
        token.number = static_cast<std::uint32_t>(value);
        token.text = text.substr(start, pos - start);
        return token;
    }

    std::vector<ScriptToken> Run()
    {
        std::vector<ScriptToken> tokens;
        for (;;) {
            SkipBlanksAndComments();
            if (pos >= text.size())
                break;
            char c = text[pos];
            // Saved before the flag is cleared, because the token now being read is the one that
            // needs it.
            bool atLineStart = lineStart;
            lineStart = false;
            if (c == '#' && atLineStart) {
                tokens.push_back(Directive());
            } else if (c == '"') {
                tokens.push_back(StringToken());
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                tokens.push_back(NumberToken());
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                ScriptToken token{ScriptToken::Name, {}, 0, line};
                while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_')
                    token.text += text[pos++];
                tokens.push_back(token);
            } else if (std::string_view(",|{}()-+").find(c) != std::string_view::npos) {
                tokens.push_back({ScriptToken::Symbol, std::string(1, c), 0, line});
                ++pos;
            } else {
                Fail(std::string("unexpected character '") + c + "'");
            }
        }
        // It carries the last line number, so a fault at the end of the file still has a line.
        tokens.push_back({ScriptToken::End, {}, 0, line});
        return tokens;
    }
};

} // namespace

std::vector<ScriptToken> TokenizeScript(const std::string& text, const std::filesystem::path& file)
{
    return Lexer{text, file}.Run();
}
