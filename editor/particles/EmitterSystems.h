#pragma once
#include <optional>
#include <string>

class EditorCore;

struct EmitterParams;

// The particle systems of the attachment table as the emitter window lists
// them and the emitter dialog edits them.

// One list row: a system row (emitter -1) or an emitter row; system -1
// outside the list.
struct EmitterListRow {
    int system = -1;
    int emitter = -1;
};
// One row per system plus one per emitter.
int EmitterListRowCount();
EmitterListRow EmitterListRowAt(int index);
// The list index of the system's row.
int EmitterListIndexOf(int system);

// "Insert new emitter" stops at this many emitters.
constexpr int kMaxInsertedEmitters = 31;
// Appends a new record; false for no system or a full one.
bool InsertEmitter(int system);
// Stops and deletes the record and closes the gap; false when there is none.
bool DeleteEmitter(int system, int emitter);

// With a selected system: the engine emitters of every enabled system are
// stopped and their ids forgotten, then the sound sources 0 to 1023.
void StopAllParticleSystems(int selectedSystem);
// With a selected system: stops all, then starts every emitter of the
// enabled systems at one time.
void RestartAllParticleSystems(int selectedSystem, float time);
// Starts the record's engine emitter when none runs, else stops it.
void ToggleEmitter(int system, int emitter, float time);

// Stores the kill system name when it is shorter than 48 characters; a
// longer one shows the message and keeps the old name.
bool SetKillSystemName(EmitterParams& params, const std::string& name);

// The name of a chosen file relative to the folder, without extension; a
// file outside it shows an error naming the folder and gives none.
std::optional<std::string> NameInFolder(const EditorCore& core, const std::string& path, const std::string& folder,
                                        const std::string& folderName);
// The name of a chosen .psf file relative to the particle folder, without
// extension; a file outside the folder shows an error and gives none.
std::optional<std::string> ParticleNameOfPath(const EditorCore& core, const std::string& path);
