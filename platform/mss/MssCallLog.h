#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One call that reached the library.
struct MssCallRecord {
    std::string call;              // "AIL_set_sample_volume_pan"
    std::vector<std::string> args; // "sample1", "100", "0.5512", "\"\\\\\\\\5,44.wav\"", "null"
    std::string result;            // what the call returned, for calls that return something

    // "AIL_set_sample_volume_pan(sample1, 0.5512, 0.5039)", "AIL_allocate_sample_handle(driver1) = sample1".
    std::string Line() const;
};

// Every call in order, for tests. Off until enabled: the editor's driver
// runs for the whole session. Handles are named by kind and first sight
// ("driver1", "sample1", "stream2"); the names start again after AIL_shutdown.
class MssCallLog {
public:
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void Clear();

    void Add(MssCallRecord record);
    std::string HandleName(std::string_view kind, std::uintptr_t value);
    void ForgetHandles();

    std::vector<std::string> Lines() const;
    // Only the calls with one of these names.
    std::vector<std::string> Lines(std::initializer_list<std::string_view> calls) const;
    std::size_t Count(std::string_view call) const;
    // All lines joined with "\n", for failure messages.
    std::string Text() const;

private:
    mutable std::mutex lock_;
    bool enabled_ = false;
    std::vector<MssCallRecord> records_;
    std::map<std::pair<std::string, std::uintptr_t>, std::string, std::less<>> names_;
    std::map<std::string, int, std::less<>> counts_;
};

MssCallLog& MssCalls();
