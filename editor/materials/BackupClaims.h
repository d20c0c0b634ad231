#pragma once
#include <string>

// A material's backup belongs to the editor run that made it: the run holds
// a lock (flock) on a hidden lock file beside it, "." + the backup's name +
// ".lock", which the kernel drops when the process ends. A backup whose lock
// nobody holds was left by a run that is gone.

struct BackupClaim {
    bool claimed = true; // false: another running editor holds the backup
    // Why no lock protects this run's backup from another run (the system's
    // reason: too many open files, another user's lock file); empty when it
    // is locked, or where no run can have a lock file: a folder without
    // write access, in which no other run can make one either.
    std::string unprotected;
};

// Takes the backup for this run, unless another running editor holds it.
BackupClaim ClaimBackup(const std::string& backupPath);
bool IsOwnBackup(const std::string& backupPath);
// Whether this run's backup holds the state last loaded or saved: only
// then may it go back over the file.
void NoteBackupSaved(const std::string& backupPath, bool holdsSavedState);
bool HoldsSavedState(const std::string& backupPath);
// Gives the backup up: its lock file is removed, where it is still the one
// this run locked, and the lock dropped.
void ReleaseBackupClaim(const std::string& backupPath);
// The lock file of the backup.
std::string BackupLockFile(const std::string& backupPath);
