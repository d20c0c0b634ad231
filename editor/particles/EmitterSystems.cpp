/*
 * Addresses emitters by system and emitter index in the shared AttachmentTable, and adds, removes,
 * stops and starts them. The list functions flatten the table into rows, a system row followed by
 * its emitters' rows, and convert between row indices and table indices. The edit functions go
 * through two bounds-checked lookups, while stopping and restarting walk the enabled systems only.
 * The remaining helpers check a name or path before it is stored or shortened.
 */
#include "editor/particles/EmitterSystems.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleSound.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/StringCompare.h"

#include <cstring>

namespace {

constexpr int kParticleSoundSources = 1024;

ParticleAttachment* System(int system)
{
    return system >= 0 && system < AttachmentTable.count ? &AttachmentTable.records[system] : nullptr;
}

// A non-null result also proves that the system index is valid, which DeleteEmitter relies on when
// it dereferences System(system) without a test.
EmitterRecord* Emitter(int system, int emitter)
{
    ParticleAttachment* row = System(system);
    if (!row || emitter < 0 || emitter >= row->emitterCount)
        return nullptr;
    return row->emitters[static_cast<std::size_t>(emitter)];
}

// Every slot below emitterCount must hold a record, since the action gets a dereferenced pointer.
// Emitters of a disabled system are passed over, so a stop leaves them as they are.
template <typename Action>
void ForEachEnabledEmitter(Action action)
{
    for (int s = 0; s < AttachmentTable.count; ++s) {
        ParticleAttachment& row = AttachmentTable.records[s];
        if (row.flags & kAttachmentEnabled)
            for (int e = 0; e < row.emitterCount; ++e)
                action(*row.emitters[static_cast<std::size_t>(e)]);
    }
}

} // namespace

int EmitterListRowCount()
{
    int rows = 0;
    for (int s = 0; s < AttachmentTable.count; ++s)
        rows += AttachmentTable.records[s].emitterCount + 1;
    return rows;
}

// With 2 emitters in system 0 and 1 in system 1, index 4 is not below 3, becomes 1, is below 2,
// and gives system 1, emitter 0.
EmitterListRow EmitterListRowAt(int index)
{
    if (index < 0)
        return {};
    for (int s = 0; s < AttachmentTable.count; ++s) {
        const int rows = AttachmentTable.records[s].emitterCount + 1;
        if (index < rows)
            return {s, index - 1};
        index -= rows;
    }
    return {};
}

// Emitter e of the system is at this index + 1 + e. A system at or past the table's end gives the
// total row count.
int EmitterListIndexOf(int system)
{
    int index = 0;
    for (int s = 0; s < system && s < AttachmentTable.count; ++s)
        index += AttachmentTable.records[s].emitterCount + 1;
    return index;
}

bool InsertEmitter(int system)
{
    ParticleAttachment* row = System(system);
    if (!row || row->emitterCount >= kMaxInsertedEmitters)
        return false;
    // The old count is the first free slot, so the new emitter comes last.
    row->emitters[static_cast<std::size_t>(row->emitterCount++)] = new EmitterRecord;
    return true;
}

bool DeleteEmitter(int system, int emitter)
{
    EmitterRecord* record = Emitter(system, emitter);
    if (!record)
        return false;
    ParticleAttachment& row = *System(system);
    DeleteEmitterRecord(record);
    // Deleting emitter 1 of 4 moves slots 2 and 3 down to 1 and 2; slot 3 is then cleared, as it
    // would still hold a pointer that slot 2 now owns.
    for (int e = emitter; e + 1 < row.emitterCount; ++e)
        row.emitters[static_cast<std::size_t>(e)] = row.emitters[static_cast<std::size_t>(e + 1)];
    row.emitters[static_cast<std::size_t>(--row.emitterCount)] = nullptr;
    return true;
}

// The selected system is only a gate: with any selection, all enabled systems are stopped, not
// just that one.
void StopAllParticleSystems(int selectedSystem)
{
    if (selectedSystem < 0)
        return;
    ForEachEnabledEmitter([](EmitterRecord& e) { StopEmitterRecord(e); });
    for (int source = 0; source < kParticleSoundSources; ++source)
        StopParticleSound(source);
}

void RestartAllParticleSystems(int selectedSystem, float time)
{
    if (selectedSystem < 0)
        return;
    StopAllParticleSystems(selectedSystem);
    ForEachEnabledEmitter([time](EmitterRecord& e) { StartEmitterRecord(e, time); });
}

void ToggleEmitter(int system, int emitter, float time)
{
    EmitterRecord* record = Emitter(system, emitter);
    if (!record)
        return;
    // An id can outlast its engine emitter, so -1 alone does not decide; a stale id leads to a
    // fresh start.
    if (record->emitterId != -1 && EmitterExists(record->emitterId))
        StopEmitterRecord(*record);
    else
        StartEmitterRecord(*record, time);
}

bool SetKillSystemName(EmitterParams& params, const std::string& name)
{
    // Equality is refused too, because the last byte of the field is kept for the terminating NUL.
    if (name.size() >= sizeof params.killSystemName) {
        MessageBoxA(nullptr, "Particle System <Dir\\Filename> is longer than 48 chars", "Error",
                    MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        return false;
    }
    // Clearing the whole field first supplies that NUL and leaves no tail of a longer earlier
    // name.
    std::memset(params.killSystemName, 0, sizeof params.killSystemName);
    std::memcpy(params.killSystemName, name.data(), name.size());
    return true;
}

std::optional<std::string> NameInFolder(const EditorCore& core, const std::string& path, const std::string& folder,
                                        const std::string& folderName)
{
    // The size test comes first so that the separator can be read within the path. That separator
    // keeps "C:\fx2\a.psf" out of "C:\fx", and the + 1 demands at least one character after it.
    // The folder must therefore be given without a trailing backslash.
    const bool inside = !folder.empty() && path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
                        EqualsNoCase(std::string_view(path).substr(0, folder.size()), folder);
    if (!inside) {
        ShowEditorError("File \"" + path + "\" is not inside the " + folderName + " \"" + folder + "\"");
        return std::nullopt;
    }
    return core.MakeRelativePath(path, folder);
}

std::optional<std::string> ParticleNameOfPath(const EditorCore& core, const std::string& path)
{
    return NameInFolder(core, path, core.particleFolder, "particle folder");
}
