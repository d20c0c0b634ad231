#pragma once
#include <string>

// A material's backup belongs to the editor run that made it: the run holds
// a lock (flock) on a hidden lock file beside it, "." + the backup's name +
// ".lock", which the kernel drops when the process ends. A backup whose lock
// nobody holds was left by a run that is gone.

// Takes the backup for this run; false when another running editor holds it.
// Where no lock file can be had (a folder without write access), no other
// run can hold one either and the backup is this run's without it.
bool ClaimBackup(const std::string& backupPath);
bool IsOwnBackup(const std::string& backupPath);
// Whether this run's backup holds the state last loaded or saved: only
// then may it go back over the file.
void NoteBackupSaved(const std::string& backupPath, bool holdsSavedState);
bool HoldsSavedState(const std::string& backupPath);
// Gives the backup up: its lock file is removed and the lock dropped.
void ReleaseBackupClaim(const std::string& backupPath);
