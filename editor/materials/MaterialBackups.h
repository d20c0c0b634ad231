#pragma once
#include "editor/materials/MaterialFileBytes.h"

#include <optional>
#include <string>

// A material file and its "_bak.mtl" backup, resolved to absolute POSIX
// paths when the record is filled (the names confirmed on the disk, as the
// fill may write the backup at once), so the release at exit needs neither
// the current directory nor the directory cache.
struct MaterialBackup {
    std::string name; // the file's name as the material has it
    std::string file;
    std::string backup;
};

// The file's name without its last four characters, then "_bak.mtl".
std::string BackupName(const std::string& fileName);
MaterialBackup ResolveMaterialBackup(const std::string& fileName);
// Unsaved edits: the file and its backup (on disk or kept in memory) both
// read, and differ.
bool HasUnsavedEdits(const MaterialBackup& paths);

// Every copy below goes through a temporary file renamed over its target,
// so the target is either whole and old or whole and new. A backup belongs
// to the run that made it (BackupClaims.h): another running editor's
// backup is never offered, written, restored or removed here.

// A record fill: another editor's backup is told once per material and left
// alone; a backup that no lock protects from another editor is told once
// too, and made all the same. A backup that this run did not make and that
// differs from the file is offered for restoring (Yes copies it over the
// file); then the file is copied to the backup. True when the backup was
// restored.
bool BackUpOnFill(const MaterialBackup& paths);

// While one lives, what record fills tell about backups is gathered; when
// the outermost ends, each kind is told in one box that lists the
// materials (a mesh's opening tells them all at once). A fill outside one
// tells at its end.
class BackupWarnings {
public:
    BackupWarnings();
    ~BackupWarnings();
    BackupWarnings(const BackupWarnings&) = delete;
    BackupWarnings& operator=(const BackupWarnings&) = delete;
};
// Save: the file is copied to this run's backup. Where the backup file
// cannot be written, the file's bytes are kept in memory as the backup, told
// once (with the reason) until the backup is written again, and a regular
// file left at the backup's place is removed: revert, release and the
// comparisons use the copy in memory. Fails only when the file cannot be
// read; that backup is never put back.
WriteResult SaveMaterialBackup(const MaterialBackup& paths);
// Writes a backup kept in memory to its file, when that works now.
void WriteHeldBackup(const MaterialBackup& paths);
// Revert: the backup is copied over the file; false for a read-only file, a
// missing backup or one that does not hold the state last loaded or saved.
bool RestoreMaterialBackup(const MaterialBackup& paths);
// Release: the backup goes back over the file, keeping the file's mode bits
// (nothing is written when they are equal), and is deleted; for a read-only
// file, or a backup that does not hold the state last loaded or saved, it is
// only deleted. A file that holds other bytes than the editor last read or
// wrote (`known`, when it has any) was changed outside the editor and keeps
// that edit: the backup is only deleted. A backup that cannot be put back
// stays. Only a regular file is deleted at the backup's place. Shows no
// dialog and resolves no path, so it also runs during static destruction.
void PutBackMaterialBackup(const MaterialBackup& paths, const std::optional<std::string>& known);
