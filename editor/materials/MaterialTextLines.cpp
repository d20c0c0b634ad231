/*
 * Cuts a material file's text into a prelude and named sections in one pass, without judging
 * keywords. Each raw line goes through ReaderLine first, and its first character then decides what
 * it is.
 */
#include "editor/materials/MaterialTextLines.h"

#include "foundation/TextScriptSyntax.h"

namespace {

// One line as the file reader gives it: leading blanks skipped, at most
// kMaxTextScriptLine characters, trailing white space cut; then up to a NUL.
std::string_view ReaderLine(std::string_view raw)
{
    const std::size_t start = raw.find_first_not_of(" \t");
    raw = start == std::string_view::npos ? std::string_view() : raw.substr(start);
    raw = raw.substr(0, kMaxTextScriptLine);
    const std::size_t end = raw.find_last_not_of(" \t\r\n");
    raw = end == std::string_view::npos ? std::string_view() : raw.substr(0, end + 1);
    // The cut at the NUL comes after the trim, so "note \0" gives "note " with its blank; the
    // writer's Kept relies on this.
    return raw.substr(0, raw.find('\0'));
}

} // namespace

TextLines SplitMaterialText(std::string_view text)
{
    TextLines result;
    bool open = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = ReaderLine(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '{')
            continue;
        if (line[0] == '#') {
            result.sections.push_back({std::string(line.substr(1)), {}});
            open = true;
        } else if (line[0] == '}') {
            open = false;
        } else {
            // The heading opens a section, not the "{", which is dropped. After "}" lines still go
            // to the last section, marked as outside.
            std::vector<KeptLine>& lines = result.sections.empty() ? result.prelude : result.sections.back().lines;
            lines.push_back({std::string(line), 0, !open && !result.sections.empty(), false});
        }
    }
    return result;
}
