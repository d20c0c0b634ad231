/*
 * Turns REGEDIT4 text into a RegistryTree and back. ParseRegistryFile pulls lines from a
 * LineReader, creates the key for a section line, and joins a value line with its continuations
 * before passing it through ReadValueLine to ReadData and the hex readers. An error costs one line
 * or value and parsing goes on; only a wrong header stops it. FormatRegistryFile walks the keys in
 * the tree's order and AppendValue picks the notation. Reader and writer depend on each other: a
 * notation written here has to read back as the same type and bytes.
 */
#include "platform/win32/RegistryFile.h"

#include "platform/win32/StringCompare.h"

#include <cstdio>

namespace {
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
// The same numbers as REG_SZ, REG_BINARY and REG_DWORD in Registry.h.
constexpr DWORD kString = 1;
constexpr DWORD kBinary = 3;
constexpr DWORD kDword = 4;
constexpr std::size_t kHexBytesPerLine = 25;

// Returns a view into the caller's text. A '\r' is cut only at the back, where a line break leaves
// it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Gives -1 for other characters. 'F' is folded to 'f' and gives 5 + 10 = 15.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiToLower(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// Reads a quoted text at the start of s (\\ and \" are the only escapes) and
// removes it from s.
bool ReadQuoted(std::string_view& s, std::string& out)
{
    if (s.empty() || s.front() != '"')
        return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            // i is at the closing quote; what follows it stays in s for the caller, such as the
            // '=' after a value name.
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            // A backslash at the end of the text or before another character makes the whole text
            // malformed.
            if (++i == s.size() || (s[i] != '\\' && s[i] != '"'))
                return false;
            c = s[i];
        }
        out += c;
    }
    return false;
}

// Takes 1 to maxDigits digits without sign or prefix; callers pass 8 at most, so 32 bits suffice.
// For "1e", value is 1, then 1 << 4 | 14 = 30.
bool ReadHexNumber(std::string_view s, std::uint32_t& value, std::size_t maxDigits)
{
    if (s.empty() || s.size() > maxDigits)
        return false;
    value = 0;
    for (char c : s) {
        int digit = HexDigit(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// An empty list is valid and gives no bytes, but an empty item is not: "01,,02" and "01," both
// fail.
bool ReadHexBytes(std::string_view s, std::vector<BYTE>& data)
{
    data.clear();
    s = Trim(s);
    if (s.empty())
        return true;
    while (true) {
        std::size_t comma = s.find(',');
        std::uint32_t byte;
        if (!ReadHexNumber(Trim(s.substr(0, comma)), byte, 2))
            return false;
        data.push_back(static_cast<BYTE>(byte));
        if (comma == std::string_view::npos)
            return true;
        s.remove_prefix(comma + 1);
    }
}

// The start of s picks the notation, with dword and hex matched in lower case only. On failure
// value may be half filled, and ParseRegistryFile then drops it.
bool ReadData(std::string_view s, RegistryValue& value, std::string& error)
{
    if (!s.empty() && s.front() == '"') {
        std::string text;
        if (!ReadQuoted(s, text) || !Trim(s).empty()) {
            error = "malformed string";
            return false;
        }
        value.type = kString;
        value.data.assign(text.begin(), text.end());
        // The file's text leaves out the final NUL that a REG_SZ holds; AppendValue cuts it off
        // again.
        value.data.push_back(0);
        return true;
    }
    if (s.starts_with("dword:")) {
        std::uint32_t number;
        if (!ReadHexNumber(Trim(s.substr(6)), number, 8)) {
            error = "malformed dword";
            return false;
        }
        value.type = kDword;
        // Lowest byte first: dword:0000001e is stored as 1e 00 00 00.
        value.data = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
        return true;
    }
    std::size_t colon = s.find(':');
    std::string_view kind = s.substr(0, colon);
    if (colon == std::string_view::npos) {
        error = "unknown value kind";
        return false;
    }
    if (kind == "hex") {
        value.type = kBinary;
    } else if (kind.starts_with("hex(") && kind.ends_with(")")) {
        // "hex(7)" has 6 characters, so this takes 1 character from position 4, the "7". The tests
        // above ensure at least 5 characters, so the length cannot wrap; "hex()" leaves no digits
        // and fails.
        if (!ReadHexNumber(kind.substr(4, kind.size() - 5), value.type, 8)) {
            error = "malformed value type";
            return false;
        }
    } else {
        error = "unknown value kind";
        return false;
    }
    if (!ReadHexBytes(s.substr(colon + 1), value.data)) {
        error = "malformed hex bytes";
        return false;
    }
    return true;
}

// The line must not be empty; the caller has already seen a quote or '@' at its front. '@' stands
// for the default value, whose name is empty.
bool ReadValueLine(std::string_view line, RegistryValue& value, std::string& error)
{
    if (line.front() == '@') {
        value.name.clear();
        line.remove_prefix(1);
    } else if (!ReadQuoted(line, value.name)) {
        error = "malformed value name";
        return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') {
        error = "'=' expected after the value name";
        return false;
    }
    return ReadData(Trim(line.substr(1)), value, error);
}

// The key path of a section line "[HKEY_CURRENT_USER\...]".
bool ReadSection(std::string_view line, std::vector<std::string>& path)
{
    // The last ']' closes the section, so a key name may hold one: [HKEY_CURRENT_USER\a]b] names
    // the key a]b.
    std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || !Trim(line.substr(close + 1)).empty())
        return false;
    std::string_view name = line.substr(1, close - 1);
    if (!EqualsNoCase(name.substr(0, kRoot.size()), kRoot))
        return false;
    name.remove_prefix(kRoot.size());
    if (name.empty()) {
        path.clear();
        return true;
    }
    // Needs a backslash and a name after the root, so HKEY_CURRENT_USERX and a bare trailing
    // backslash are both refused.
    return name.front() == '\\' && !name.substr(1).empty() && SplitRegistryPath(name.substr(1), path);
}

// Walks the text once, handing out views into it, so the text must outlive the reader. Parsing and
// JoinContinuations share one reader, which keeps the line count right across joined lines.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its line break; false at the end.
    bool Next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Without a final line break this lands past the end, which the test at the top allows
        // for. A final line break adds no empty line after it.
        pos_ = end + 1;
        ++number_;
        return true;
    }
    int Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int number_ = 0;
};

// A value line with the lines that continue it (after a trailing backslash).
std::string JoinContinuations(std::string_view first, LineReader& reader)
{
    std::string joined(Trim(first));
    std::string_view next;
    // A line ending in "hex:01,\" followed by "  02" becomes "hex:01,02". On the text's last line
    // the backslash stays and the value fails to parse. A complete quoted string ends in a quote,
    // so its own backslashes do not count as continuations.
    while (!joined.empty() && joined.back() == '\\' && reader.Next(next)) {
        joined.pop_back();
        joined += Trim(next);
    }
    return joined;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Tells whether the quoted form can carry the value. A line break in the text would cut the value
// line in two, so bytes 61 0a 00 go out as hex(1):61,0a,00 instead.
bool IsPlainString(const RegistryValue& value)
{
    if (value.type != kString || value.data.empty() || value.data.back() != 0)
        return false;
    for (std::size_t i = 0; i + 1 < value.data.size(); ++i)
        if (value.data[i] < 0x20 || value.data[i] == 0x7F)
            return false;
    return true;
}

void AppendHex(std::string& out, const std::vector<BYTE>& data)
{
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The comma comes before the backslash, so the joined lines form one list again. The first
        // break falls after byte 25.
        if (i > 0)
            out += (i % kHexBytesPerLine == 0) ? ",\\\n  " : ",";
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += byte;
    }
}

void AppendValue(std::string& out, const RegistryValue& value)
{
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, value.name);
    out += '=';
    if (IsPlainString(value)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    } else if (value.type == kDword && value.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x",
            value.data[0] | value.data[1] << 8 | value.data[2] << 16 | unsigned(value.data[3]) << 24);
        out += number;
    } else {
        if (value.type == kBinary) {
            out += "hex:";
        } else {
            char kind[24];
            std::snprintf(kind, sizeof kind, "hex(%x):", unsigned(value.type));
            out += kind;
        }
        AppendHex(out, value.data);
    }
    out += '\n';
}
}

void ParseRegistryFile(std::string_view text, RegistryTree& tree, std::vector<RegistryFileError>& errors)
{
    LineReader reader(text);
    std::string_view line;
    // Blank lines may precede the header. Empty text leaves line empty and so fails the header
    // test, with line number 0.
    while (reader.Next(line) && Trim(line).empty()) {
    }
    if (Trim(line) != kHeader) {
        errors.push_back({reader.Number(), "not a REGEDIT4 file"});
        return;
    }
    RegistryKeyData* key = nullptr;
    // Tells a key refused as malformed from no section yet: values under a malformed key are
    // dropped without an error of their own.
    bool inRefusedSection = false;
    std::vector<std::string> path;
    while (reader.Next(line)) {
        // Taken before continuations are joined, so an error names the value's first line.
        int number = reader.Number();
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';')
            continue;
        if (trimmed.front() == '[') {
            inRefusedSection = !ReadSection(trimmed, path);
            key = inRefusedSection ? nullptr : tree.Find(tree.Create("", path));
            if (inRefusedSection)
                errors.push_back({number, "malformed key"});
            continue;
        }
        if (trimmed.front() != '"' && trimmed.front() != '@') {
            errors.push_back({number, "unrecognised line"});
            continue;
        }
        // Joined even when the value will be dropped; otherwise its continuation lines would each
        // be reported as unrecognised.
        std::string joined = JoinContinuations(trimmed, reader);
        RegistryValue value;
        std::string error;
        if (!key) {
            if (!inRefusedSection)
                errors.push_back({number, "value outside a key"});
        } else if (!ReadValueLine(joined, value, error)) {
            errors.push_back({number, error});
        } else {
            SetRegistryValue(*key, std::move(value));
        }
    }
}

std::string FormatRegistryFile(const RegistryTree& tree)
{
    std::string out(kHeader);
    out += '\n';
    for (const auto& [folded, key] : tree.Keys()) {
        // The root needs no section unless it has values. Other keys are written even when empty,
        // since the section line is what records that they exist.
        if (folded.empty() && key.values.empty())
            continue;
        out += "\n[";
        out += kRoot;
        if (!key.path.empty()) {
            out += '\\';
            out += key.path;
        }
        out += "]\n";
        for (const RegistryValue& value : key.values)
            AppendValue(out, value);
    }
    return out;
}
