/*
 * Turns recorded calls into text and searches them by name. Line() formats one record, and the
 * list and text methods build on it in the order the calls were added.
 */
#include "platform/d3d8/recording/CallLog.h"

#include "platform/d3d8/CallFormat.h"

#include <algorithm>

std::string CallRecord::Line() const
{
    std::string line = call + "(";
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + args[i];
    line += ")";
    // A failure hides the created name: the result is printed in its place, and the note follows
    // in either case.
    if (result < 0)
        line += " -> " + ResultName(result);
    else if (!created.empty())
        line += " = " + created;
    if (!note.empty())
        line += " [" + note + "]";
    return line;
}

std::vector<std::string> CallLog::Lines() const
{
    std::vector<std::string> lines;
    for (const CallRecord& r : records_)
        lines.push_back(r.Line());
    return lines;
}

std::vector<std::string> CallLog::Lines(std::initializer_list<std::string_view> calls) const
{
    std::vector<std::string> lines;
    for (const CallRecord& r : records_)
        if (std::find(calls.begin(), calls.end(), r.call) != calls.end())
            lines.push_back(r.Line());
    return lines;
}

// The pointers lead into records_, so a later Add or Clear can leave them dangling; use them
// before more calls are logged.
std::vector<const CallRecord*> CallLog::Find(std::string_view call) const
{
    std::vector<const CallRecord*> found;
    for (const CallRecord& r : records_)
        if (r.call == call)
            found.push_back(&r);
    return found;
}

size_t CallLog::Count(std::string_view call) const
{
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [&](const CallRecord& r) { return r.call == call; }));
}

std::string CallLog::Text() const
{
    std::string text;
    for (const CallRecord& r : records_)
        text += r.Line() + "\n";
    return text;
}
