/*
 * Keeps the recorded calls and the names given to handles, all under one lock that is separate
 * from the library's. LogMssCall and LogMssResult format the arguments, which may register handle
 * names, and then pass the finished record to Add; the readers build text from the records on
 * demand. Records hold plain strings, so forgetting the handle names does not alter lines already
 * recorded.
 */
#include "platform/mss/MssCallLog.h"

#include <algorithm>

std::string MssCallRecord::Line() const
{
    std::string line = call + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + args[i];
    line += ")";
    // An empty result marks a call that returns nothing, so no equals sign is written.
    if (!result.empty())
        line += " = " + result;
    return line;
}

MssCallLog& MssCalls()
{
    static MssCallLog* log = new MssCallLog; // AIL_shutdown runs from an exit handler
    return *log;
}

void MssCallLog::SetEnabled(bool enabled)
{
    std::lock_guard guard(lock_);
    enabled_ = enabled;
}

void MssCallLog::Clear()
{
    std::lock_guard guard(lock_);
    records_.clear();
}

void MssCallLog::Add(MssCallRecord record)
{
    std::lock_guard guard(lock_);
    // Tested again under the lock, since the log may have been switched off while the caller was
    // formatting.
    if (enabled_)
        records_.push_back(std::move(record));
}

std::string MssCallLog::HandleName(std::string_view kind, std::uintptr_t value)
{
    if (value == 0)
        return "null";
    std::lock_guard guard(lock_);
    // The kind is part of the key, so one value seen as two kinds gets two names.
    auto key = std::make_pair(std::string(kind), value);
    auto found = names_.find(key);
    if (found != names_.end())
        return found->second;
    auto count = counts_.find(kind);
    if (count == counts_.end())
        count = counts_.emplace(std::string(kind), 0).first;
    // Each kind counts from 1: a driver followed by two samples gives driver1, sample1, sample2.
    std::string name = std::string(kind) + std::to_string(++count->second);
    names_.emplace(std::move(key), name);
    return name;
}

void MssCallLog::ForgetHandles()
{
    std::lock_guard guard(lock_);
    names_.clear();
    counts_.clear();
}

std::vector<std::string> MssCallLog::Lines() const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> lines;
    for (const MssCallRecord& r : records_)
        lines.push_back(r.Line());
    return lines;
}

std::vector<std::string> MssCallLog::Lines(std::initializer_list<std::string_view> calls) const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> lines;
    for (const MssCallRecord& r : records_)
        if (std::find(calls.begin(), calls.end(), r.call) != calls.end())
            lines.push_back(r.Line());
    return lines;
}

std::size_t MssCallLog::Count(std::string_view call) const
{
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [&](const MssCallRecord& r) { return r.call == call; }));
}

std::string MssCallLog::Text() const
{
    std::string text;
    // Lines takes the lock itself; locking here as well would deadlock, as the mutex is not
    // recursive.
    for (const std::string& line : Lines())
        text += line + "\n";
    return text;
}
