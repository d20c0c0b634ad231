#pragma once
#include "platform/win32/WinTypes.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One call that reached the recording backend.
struct CallRecord {
    std::string call;              // "SetRenderState"
    std::vector<std::string> args; // formatted: "D3DRS_ZENABLE", "1", "0x2800", "texture3", "null"
    HRESULT result = 0;
    std::string created; // the name of the resource a creation made, if any
    std::string note;    // why a call was refused, when the backend knows

    // "SetRenderState(D3DRS_ZENABLE, 1)", "CreateTexture(...) = texture1",
    // "Reset(...) -> D3DERR_INVALIDCALL [default-pool resources alive: vb1]".
    std::string Line() const;
};

// Every call in order. Tests assert on whole line sequences or on the calls of one name.
class CallLog {
public:
    void Add(CallRecord record)
    {
        if (enabled_)
            records_.push_back(std::move(record));
    }
    // A disabled log keeps nothing (a long-running program's device).
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }
    void Clear() { records_.clear(); }

    const std::vector<CallRecord>& Records() const { return records_; }
    std::vector<std::string> Lines() const;
    // Only the calls with one of these names.
    std::vector<std::string> Lines(std::initializer_list<std::string_view> calls) const;
    std::vector<const CallRecord*> Find(std::string_view call) const;
    size_t Count(std::string_view call) const;
    // All lines joined with "\n", for failure messages.
    std::string Text() const;

private:
    std::vector<CallRecord> records_;
    bool enabled_ = true;
};
