// The editor core's operations on the particle systems of the attachment rows.
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/ParticleSystemFile.h"
#include "foundation/LogChannels.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// By row: the system's bytes when it was last read or saved.
std::vector<std::optional<std::vector<std::uint8_t>>> savedSystems;

// Gives null for a row outside the table. Otherwise the pointer leads into the table itself, so
// writes through it change the row.
ParticleAttachment* AttachmentRow(int row)
{
    if (row < 0 || row >= AttachmentTable.count)
        return nullptr;
    return &AttachmentTable.records[row];
}

void RememberLastOpenedParticles(const std::string& name)
{
    RegistryKey settings;
    // A key that cannot be created only loses the remembered name; nothing is reported.
    if (settings.Create(HKEY_CURRENT_USER, kSettingsKey))
        settings.SetString("last opened particles", name.c_str());
}

void WarnAboutRead(const std::string& name, const ParticleSystemRead& read)
{
    std::string text;
    if (read.emittersInFile > kMaxAttachmentEmitters)
        text = "Particle file \"" + name + "\" holds " + std::to_string(read.emittersInFile) +
               " emitters; only the first " + std::to_string(kMaxAttachmentEmitters) +
               " are loaded and saving it drops the rest";
    if (read.curvesRepaired)
        text += (text.empty() ? "" : "\n") + std::string("Particle file \"") + name +
                "\" holds damaged particle properties; they were dropped or repaired";
    if (!text.empty())
        ShowEditorWarning(text);
}

// False, with the file named in an error box, for a damaged file: the row is left as it was.
bool ReadRowSystem(EditorCore& core, ParticleAttachment& attachment)
{
    // No system opens no file: the row stays empty like one whose file is missing.
    const std::string name = attachment.particleSystemName;
    ParticleSystemRead read;
    if (!name.empty()) {
        const std::string path = core.GetParticleFilePath(name);
        read = ReadParticleSystemFile(path);
        if (read.damaged) {
            ShowEditorError("Particle file \"" + PathAsOnDisk(path) + "\" is damaged");
            return false;
        }
    }
    // Must stay below the damage test, because from here on the row's old emitters are gone.
    DeleteAttachmentEmitters(attachment);
    attachment.flags = kAttachmentEnabled;
    // A read without emitters still succeeds and leaves the row empty, but it gives no warning and
    // is not remembered as last opened.
    if (!read.hasEmitters)
        return true;
    // release() hands each record to a raw pointer of the attachment, which owns it from here. The
    // loop tests no limit, so the list must already be cut to the attachment's slots.
    for (std::unique_ptr<EmitterRecord>& emitter : read.emitters)
        attachment.emitters[static_cast<std::size_t>(attachment.emitterCount++)] = emitter.release();
    WarnAboutRead(name, read);
    RememberLastOpenedParticles(name);
    return true;
}

} // namespace

void RememberParticleSystemAsSaved(int row)
{
    const ParticleAttachment* attachment = AttachmentRow(row);
    if (!attachment)
        return;
    // Rows skipped while growing hold no bytes: row 3 on an empty list gives four entries, of
    // which only the last is filled below.
    if (savedSystems.size() <= static_cast<std::size_t>(row))
        savedSystems.resize(static_cast<std::size_t>(row) + 1);
    savedSystems[static_cast<std::size_t>(row)] = ParticleSystemBytes(*attachment);
}

// Builds the row's bytes again and compares them with the remembered ones, so an edit that was set
// back by hand does not count as a change. A row without a name or without remembered bytes counts
// as unchanged.
bool ParticleSystemChanged(int row)
{
    const ParticleAttachment* attachment = AttachmentRow(row);
    if (!attachment || attachment->particleSystemName.empty() || savedSystems.size() <= static_cast<std::size_t>(row))
        return false;
    const std::optional<std::vector<std::uint8_t>>& saved = savedSystems[static_cast<std::size_t>(row)];
    return saved && *saved != ParticleSystemBytes(*attachment);
}

bool AnyParticleSystemChanged()
{
    for (int row = 0; row < AttachmentTable.count; ++row)
        if (ParticleSystemChanged(row))
            return true;
    return false;
}

// Entries go by row number, not by attachment, so they no longer fit once a row stands for another
// attachment. After this no row counts as changed until it is remembered again.
void ForgetSavedParticleSystems() { savedSystems.clear(); }

bool EditorCore::SaveParticleSystem(int row)
{
    const ParticleAttachment* attachment = AttachmentRow(row);
    if (!attachment || attachment->particleSystemName.empty())
        return false;
    const std::string& name = attachment->particleSystemName;
    const std::string path = GetParticleFilePath(name);
    if (IsFileReadOnly(path.c_str())) {
        ShowEditorBox("Particle file \"" + name + "\" is read-only. You should check-out it", "Dravolinth2000",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::string failure;
    if (!WriteParticleSystemFile(path, *attachment, &failure)) {
        const std::string text = "Particle file \"" + PathAsOnDisk(path) + "\" could not be written: " + failure;
        LogError("%s\n", text.c_str());
        ShowEditorError(text);
        return false;
    }
    // Reached only after a successful write, so a refused or failed save keeps the earlier bytes
    // to compare with.
    RememberParticleSystemAsSaved(row);
    return true;
}

// Tries each row, changed or not. Rows without a name are passed over, and a row that fails does
// not stop the rest.
void EditorCore::SaveCurrentParticleSystem()
{
    for (int row = 0; row < AttachmentTable.count; ++row)
        SaveParticleSystem(row);
}

// A row outside the table counts as success, as there is nothing to read; false means a damaged
// file. In that case the remembered bytes stay too, and still belong to the emitters the row kept.
bool EditorCore::LoadParticleSystem(int row)
{
    ParticleAttachment* attachment = AttachmentRow(row);
    if (!attachment)
        return true;
    if (!ReadRowSystem(*this, *attachment))
        return false;
    RememberParticleSystemAsSaved(row);
    return true;
}

void EditorCore::SetObjectParticleSystem(int row, const char* name)
{
    ParticleAttachment* attachment = AttachmentRow(row);
    if (!attachment)
        return;
    // Only the name changes here; the row keeps its emitters until LoadParticleSystem reads the
    // new file. The name is stored before the mesh is checked, so it holds even when there is no
    // mesh object to show it on.
    attachment->particleSystemName = name ? name : "";
    const int object = attachment->meshObjectIndex;
    if (!mesh || object < 0 || object >= mesh->GetObjectCount())
        return;
    mesh->SetTextureOverride(object, attachment->particleSystemName.empty() ? nullptr
                                                                           : attachment->particleSystemName.c_str());
    SetMeshObjectFlags(object, mesh->GetObjectFlags(object));
}
