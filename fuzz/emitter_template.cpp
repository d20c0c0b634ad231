// Loads any bytes as an emitter template into a record: a refused template
// leaves the record as it was, a loaded one holds curves within its keys and
// pool, and saving and loading it again gives the same record.
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTables.h"
#include "editor/particles/EmitterTemplate.h"
#include "editor/particles/PropertyBytes.h"
#include "platform/win32/MessageBox.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Ends the process on a broken rule, which libFuzzer reports as a crash. Unlike assert, it still
// works when NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Every box is answered OK without showing anything.
class SilentBoxes : public MessageBoxHost {
public:
    int Show(HWND, const std::string&, const std::string&, unsigned) override { return IDOK; }
};

// Builds the same filled record on each call, so a fresh copy can serve as the reference for what
// a refused load must leave behind.
EmitterRecord Target()
{
    EmitterRecord e;
    e.name = "target";
    e.stringPool = {0, 'a', 0, 'b', 'c', 0};
    e.properties = {{kPropSpeed, 0, 1}};
    e.keys = {{0.0f, 0, 0}};
    return e;
}

std::vector<std::uint8_t> Block(const EmitterParams& params)
{
    std::vector<std::uint8_t> bytes(kEmitterParamsSize);
    WriteEmitterParams(params, bytes.data());
    return bytes;
}

// Compares serialised bytes for the parameters, records and keys, so a float holding NaN can match
// itself, which operator== would deny.
bool Same(const EmitterRecord& a, const EmitterRecord& b)
{
    return Block(a.params) == Block(b.params) && PropertyRecordBytes(a.properties) == PropertyRecordBytes(b.properties) &&
           PropertyKeyBytes(a.keys) == PropertyKeyBytes(b.keys) && a.name == b.name && a.stringPool == b.stringPool;
}

} // namespace

// Writes the input as a template, loads it over a filled record, then checks either that nothing
// changed or that the result is consistent and survives a save and reload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        const std::string scratch = FuzzScratchFile("templates");
        std::filesystem::create_directories(scratch + "/Templates");
        return scratch;
    }();
    static SilentBoxes boxes;
    // Runs once, before the first load. The host is static because its address stays installed
    // across runs.
    static MessageBoxHost* installed = (SetMessageBoxHost(&boxes), &boxes);
    (void)installed;

    WriteFileBytes(folder + "/Templates/input", std::string_view(reinterpret_cast<const char*>(data), size));
    EmitterRecord record = Target();
    if (!LoadEmitterTemplate(folder, "input", record)) {
        Check(Same(record, Target()));
        return 0;
    }
    for (const PropertyRecord& r : record.properties) {
        // The sum is taken as size_t and may equal the key count: first key 2 with 3 keys needs at
        // least 5 keys.
        Check(FindPropertyKind(r.code) && r.keyCount > 0 && std::size_t{r.firstKey} + r.keyCount <= record.keys.size());
        if (IsStringKind(r.code))
            for (int k = r.firstKey; k < r.firstKey + r.keyCount; ++k) {
                // For string kinds the key's value is an offset into the string pool. Offset 0 is
                // accepted without asking the pool.
                const std::uint32_t offset = record.keys[static_cast<std::size_t>(k)].value;
                Check(offset == 0 || IsPoolOffsetValid(record.stringPool, offset));
            }
    }
    Check(SaveEmitterTemplate(folder, "output", record));
    // Starts from the filled target instead of the loaded record, so a field that the second load
    // failed to replace would show up as a difference.
    EmitterRecord again = Target();
    Check(LoadEmitterTemplate(folder, "output", again) && Same(again, record));
    return 0;
}
