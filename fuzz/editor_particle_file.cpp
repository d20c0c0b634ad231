// Reads any bytes as a .psf into the editor's emitter records and writes
// them: every record stands within its keys and pool, and the written file
// reads back to the same records.
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTables.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/particles/PropertyBytes.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds that define NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Checks that each property has a known kind and at least one key, that its key range lies inside
// the emitter's keys, and that string keys point into the pool.
void CheckRecord(const EmitterRecord& e)
{
    std::size_t covered = 0;
    for (const PropertyRecord& r : e.properties) {
        Check(FindPropertyKind(r.code) != nullptr && r.keyCount > 0);
        // Widened to size_t before adding, so that the sum can't wrap in a narrower type and pass
        // by mistake.
        Check(std::size_t{r.firstKey} + r.keyCount <= e.keys.size());
        covered += r.keyCount;
        if (!IsStringKind(r.code))
            continue;
        for (int k = r.firstKey; k < r.firstKey + r.keyCount; ++k) {
            // For string kinds the key's value is an offset into stringPool; 0 is accepted without
            // a lookup.
            const std::uint32_t offset = e.keys[static_cast<std::size_t>(k)].value;
            Check(offset == 0 || IsPoolOffsetValid(e.stringPool, offset));
        }
    }
    // The counts must add up to the number of keys: properties with 3 and 5 keys need exactly 8.
    Check(covered == e.keys.size() && e.keys.size() <= 256);
}

// Compares the parameters and properties as the bytes they are written as, not as structs in
// memory, so padding can't make equal records differ. For the keys it compares the count.
bool SameRecords(const EmitterRecord& a, const EmitterRecord& b)
{
    std::uint8_t blockA[kEmitterParamsSize], blockB[kEmitterParamsSize];
    WriteEmitterParams(a.params, blockA);
    WriteEmitterParams(b.params, blockB);
    return a.name == b.name && a.specialText == b.specialText && std::memcmp(blockA, blockB, sizeof blockA) == 0 &&
           PropertyRecordBytes(a.properties) == PropertyRecordBytes(b.properties) && a.stringPool == b.stringPool &&
           a.keys.size() == b.keys.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.psf");
    static const std::string output = FuzzScratchFile("written.psf");

    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    ParticleSystemRead read = ReadParticleSystemFile(input);
    // Must come before the loop, which fills row.emitters by index with no further bounds check.
    Check(read.emitters.size() <= static_cast<std::size_t>(kMaxAttachmentEmitters));
    ParticleAttachment row;
    for (auto& emitter : read.emitters) {
        CheckRecord(*emitter);
        // The row only borrows the emitters; read owns them and has to stay alive while the row is
        // written.
        row.emitters[static_cast<std::size_t>(row.emitterCount++)] = emitter.get();
    }
    if (row.emitterCount > 0) {
        Check(WriteParticleSystemFile(output, row));
        const ParticleSystemRead again = ReadParticleSystemFile(output);
        // The count is checked before the loop below indexes both lists, and a file just written
        // must not need its curves repaired.
        Check(again.emitters.size() == read.emitters.size() && !again.curvesRepaired);
        for (std::size_t i = 0; i < again.emitters.size(); ++i)
            Check(SameRecords(*read.emitters[i], *again.emitters[i]));
    }
    return 0;
}
