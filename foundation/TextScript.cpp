/*
 * Reads a whole script into sections at construction, then serves every later call from memory.
 * FindSection or NextSection chooses a section and puts the line cursor before its first line;
 * NextLine splits the following line into tokens, which GetKeyword and GetValue read. Changing
 * section or line replaces the tokens, so a keyword pointer must not be kept across such a call.
 */
#include "foundation/TextScript.h"

#include "foundation/FileStream.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/TextNumbers.h"

#include <cstdint>
#include <cstring>

namespace {

template <typename T>
void Store(void* out, T value)
{
    // Copying bytes lets out have any alignment.
    std::memcpy(out, &value, sizeof value);
}

void CopyText(const std::string& text, void* out, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    auto* destination = static_cast<char*>(out);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

std::uint8_t TruncateToByte(int value)
{
    // Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
    return static_cast<std::uint8_t>(static_cast<unsigned>(value));
}

// Four bytes from "r, g, b, a"; 255 for each byte after the list ends.
void ReadByteList(const char* text, std::uint8_t bytes[4])
{
    for (int i = 0; i < 4; ++i) {
        if (*text == '\0') {
            bytes[i] = 255;
            continue;
        }
        bytes[i] = TruncateToByte(TextToInt(text));
        // "10, 20" gives 10, 20, 255, 255: with no further comma, text moves to the terminating
        // NUL. Skipping commas as well means that "1,,2" has no empty entry and gives 1, 2, 255,
        // 255.
        const char* comma = std::strchr(text, ',');
        text = comma ? comma + 1 : text + std::strlen(text);
        text += std::strspn(text, " \t,");
    }
}

bool IsTrueWord(const std::string& text)
{
    // Any other word counts as false, "1" included.
    return EqualsNoCase(text, "True") || EqualsNoCase(text, "Yes") || EqualsNoCase(text, "On");
}

} // namespace

TextScript::TextScript(const char* fileName)
{
    FileStream file(fileName, kFileRead);
    if (!file.IsOpen())
        return;
    TextScriptSectionBuilder builder;
    std::vector<char> line(kMaxTextScriptLine + 1);
    int length;
    bool tail = false; // the pieces of a cut line after its first are dropped
    // An empty line has length 0 and continues the loop; only a negative length ends it.
    while ((length = file.ReadLine(line, 1, kMaxTextScriptLine)) >= 0) {
        if (!tail)
            builder.AddLine({line.data(), static_cast<std::size_t>(length)});
        // Updated after the piece is handled, so the first piece of a cut line is kept and the
        // flag applies to the next read.
        tail = file.LineWasCut();
    }
    sections_ = std::move(builder.sections);
}

bool TextScript::FindSection(const char* name)
{
    // The line cursor is rewound even when the search fails, while section_ then stays on the
    // earlier section.
    ResetLine();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (EqualsNoCase(sections_[i].name, name)) {
            section_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool TextScript::NextSection()
{
    ResetLine();
    // The first call goes from -1 to section 0. At the end section_ stops at the section count, so
    // repeated calls keep returning false.
    if (section_ < static_cast<int>(sections_.size()))
        ++section_;
    return section_ < static_cast<int>(sections_.size());
}

const char* TextScript::GetSectionName() const
{
    if (section_ < 0 || section_ >= static_cast<int>(sections_.size()))
        return nullptr;
    return sections_[section_].name.c_str();
}

bool TextScript::NextLine()
{
    tokens_.clear();
    if (section_ < 0 || section_ >= static_cast<int>(sections_.size()))
        return false;
    const std::vector<std::string>& lines = sections_[section_].lines;
    if (line_ + 1 >= static_cast<int>(lines.size())) {
        // Parking the cursor at the line count makes further calls fail too, until a section
        // change rewinds it.
        line_ = static_cast<int>(lines.size());
        return false;
    }
    ++line_;
    tokens_ = SplitTextScriptLine(lines[line_]);
    return true;
}

const char* TextScript::GetKeyword() const
{
    return tokens_.empty() ? nullptr : tokens_[0].c_str();
}

int TextScript::GetValueCount() const
{
    return static_cast<int>(tokens_.size()) - 1;
}

bool TextScript::GetValue(int type, int valueIndex, void* out, std::size_t capacity) const
{
    // Without a current line the count is -1, so this refuses every index before tokens_ is
    // accessed.
    if (valueIndex < 0 || valueIndex >= GetValueCount()) {
        if (type == kText)
            CopyText({}, out, capacity);
        return false;
    }
    const std::string& text = tokens_[valueIndex + 1];
    switch (type) {
    case kInt32: Store(out, static_cast<std::int32_t>(TextToInt(text.c_str()))); break;
    case kFloat: Store(out, static_cast<float>(TextToDouble(text.c_str()))); break;
    case kText: CopyText(text, out, capacity); break;
    case kBool: Store(out, static_cast<std::uint8_t>(IsTrueWord(text) ? 1 : 0)); break;
    // Going through uint16_t keeps the low 16 bits: 40000 is stored as -25536.
    case kInt16: Store(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(TextToInt(text.c_str())))); break;
    case kBytes4: {
        std::uint8_t bytes[4];
        ReadByteList(text.c_str(), bytes);
        std::memcpy(out, bytes, sizeof bytes);
        break;
    }
    default: break;
    }
    return true;
}

void TextScript::ResetLine()
{
    line_ = -1;
    tokens_.clear();
}
