#include "editor/materials/MaterialBackups.h"

#include "editor/materials/BackupClaims.h"
#include "editor/materials/MaterialWarnings.h"
#include "foundation/LogChannels.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr char kStaleBackupQuestion[] =
    "Material \"%s\" has a backup left by a session that did not end normally. Restore it from \"%s\"?";

// None when the path is no regular file or cannot be read, with errno saying why.
std::optional<std::string> ReadWhole(const std::string& path)
{
    return WinFile::OpenRegularForReading(path).ReadRest();
}

WriteResult WriteWhole(const std::string& path, const std::string& bytes)
{
    AtomicFile file;
    errno = 0;
    const bool opened = file.OpenPosix(path);
    return CommitBytes(file, opened, bytes);
}

// Nothing is written when the file already holds the bytes.
WriteResult Replace(const std::string& path, const std::string& bytes)
{
    if (ReadWhole(path) == bytes)
        return {};
    return WriteWhole(path, bytes);
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Removes what stands at the path only when it is a regular file; true when
// no regular file is left there (a folder in its place stays).
bool RemoveRegularFile(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT;
    return !S_ISREG(status.st_mode) || std::remove(path.c_str()) == 0;
}

// The saved states whose backup file could not be written, by backup path:
// this run's backups until the disk takes them. Never destroyed: the release
// at exit runs during static destruction.
std::map<std::string, std::string>& HeldBackups()
{
    static auto* held = new std::map<std::string, std::string>;
    return *held;
}

// The backup's bytes, held in memory or on disk.
std::optional<std::string> ReadBackup(const MaterialBackup& paths)
{
    const auto held = HeldBackups().find(paths.backup);
    if (held != HeldBackups().end())
        return held->second;
    return ReadWhole(paths.backup);
}

bool IsReadOnly(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

void ClearReadOnly(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & 0222) == 0)
        ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
}

std::string Formatted(const char* format, const std::string& first, const std::string& second)
{
    std::string text(std::strlen(format) + first.size() + second.size() + 1, '\0');
    text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str())));
    return text;
}

// True when the backup was copied over the file.
bool OfferStaleBackup(const MaterialBackup& paths)
{
    const std::optional<std::string> backup = ReadWhole(paths.backup);
    if (!backup)
        return false;
    const std::optional<std::string> file = ReadWhole(paths.file);
    if (file == backup)
        return false;
    const std::string text =
        Formatted(kStaleBackupQuestion, PathAsOnDisk(paths.name), PathAsOnDisk(BackupName(paths.name)));
    return MessageBoxA(nullptr, text.c_str(), "Dravolinth2000", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) ==
               IDYES &&
           WriteWhole(paths.file, *backup);
}

// What record fills have to tell about backups, gathered while a
// BackupWarnings lives; each list is one box.
struct PendingWarnings {
    int gatherers = 0;
    std::vector<std::string> editedElsewhere;
    std::vector<std::string> unprotected;
    std::vector<std::string> held;
};

PendingWarnings& Pending()
{
    static PendingWarnings pending;
    return pending;
}

// The material and its backup, as a line of a list.
std::string ListLine(const MaterialBackup& paths)
{
    return "\"" + PathAsOnDisk(paths.name) + "\" (backup \"" + PathAsOnDisk(BackupName(paths.name)) + "\")";
}

// The list's box; the list is empty again before the box shows.
void ShowPendingList(const char* heading, std::vector<std::string>& lines)
{
    ShowMaterialWarningList(heading, std::exchange(lines, {}));
}

void TellEditedElsewhere(const MaterialBackup& paths)
{
    static std::set<std::string> told;
    if (told.insert(paths.backup).second)
        Pending().editedElsewhere.push_back(ListLine(paths));
}

void TellUnprotected(const MaterialBackup& paths, const std::string& reason)
{
    static std::set<std::string> told;
    if (!told.insert(paths.backup).second)
        return;
    LogError("Backup %s cannot be protected from another editor: lock file %s: %s\n", paths.backup.c_str(),
             BackupLockFile(paths.backup).c_str(), reason.c_str());
    Pending().unprotected.push_back(ListLine(paths) + ": " + reason);
}

void TellBackupHeld(const MaterialBackup& paths, const std::string& reason)
{
    LogError("Backup %s could not be written: %s; the saved state of %s is kept in memory\n", paths.backup.c_str(),
             reason.c_str(), paths.file.c_str());
    Pending().held.push_back(ListLine(paths) + ": " + reason);
}

// The bytes become the backup: its file, or, where that cannot be written,
// a copy in memory until it can. Told once, when it first stays in memory.
void KeepBackup(const MaterialBackup& paths, const std::string& bytes)
{
    ClearReadOnly(paths.backup);
    const WriteResult write = Replace(paths.backup, bytes);
    NoteBackupSaved(paths.backup, true);
    std::map<std::string, std::string>& held = HeldBackups();
    if (write.ok) {
        held.erase(paths.backup);
        return;
    }
    RemoveRegularFile(paths.backup); // it holds an older state than the file
    const bool told = held.contains(paths.backup);
    held[paths.backup] = bytes;
    if (!told)
        TellBackupHeld(paths, write.failure);
}

// The backup over the file, unless the file was changed outside the editor;
// false when it had to go back and could not. A missing backup has nothing
// to put back; one that cannot be read stays.
bool PutBack(const MaterialBackup& paths, const std::optional<std::string>& known)
{
    const std::optional<std::string> backup = ReadBackup(paths);
    if (!backup)
        return !Exists(paths.backup);
    const std::optional<std::string> file = ReadWhole(paths.file);
    const bool editedOutside = known && file && file != known;
    return editedOutside || file == backup || WriteWhole(paths.file, *backup);
}

} // namespace

std::string BackupName(const std::string& fileName)
{
    return fileName.substr(0, fileName.size() < 4 ? 0 : fileName.size() - 4) + "_bak.mtl";
}

MaterialBackup ResolveMaterialBackup(const std::string& fileName)
{
    return {fileName, ResolvePathOnDisk(fileName).path, ResolvePathOnDisk(BackupName(fileName)).path};
}

BackupWarnings::BackupWarnings()
{
    ++Pending().gatherers;
}

BackupWarnings::~BackupWarnings()
{
    if (--Pending().gatherers > 0)
        return;
    ShowPendingList("These materials are being edited in another editor; their backups belong to that editor, so "
                    "changes made here cannot be reverted:",
                    Pending().editedElsewhere);
    ShowPendingList("The backups of these materials cannot be protected from another editor, as their lock files "
                    "cannot be used:",
                    Pending().unprotected);
    ShowPendingList("The backups of these materials could not be written; their saved states are kept in memory "
                    "until they can be, so a crash would leave the edits in the material files:",
                    Pending().held);
}

bool HasUnsavedEdits(const MaterialBackup& paths)
{
    const std::optional<std::string> file = ReadWhole(paths.file);
    const std::optional<std::string> backup = ReadBackup(paths);
    return file && backup && *file != *backup;
}

bool BackUpOnFill(const MaterialBackup& paths)
{
    if (paths.file.empty())
        return false;
    const BackupWarnings warnings;
    const bool ownBefore = IsOwnBackup(paths.backup);
    if (!ownBefore) {
        const BackupClaim claim = ClaimBackup(paths.backup);
        if (!claim.claimed) {
            TellEditedElsewhere(paths);
            return false;
        }
        if (!claim.unprotected.empty())
            TellUnprotected(paths, claim.unprotected);
    }
    const bool restored = !ownBefore && OfferStaleBackup(paths);
    SaveMaterialBackup(paths);
    return restored;
}

WriteResult SaveMaterialBackup(const MaterialBackup& paths)
{
    if (paths.file.empty() || !IsOwnBackup(paths.backup))
        return {};
    const BackupWarnings warnings;
    errno = 0;
    const std::optional<std::string> bytes = ReadWhole(paths.file);
    if (!bytes) {
        const WriteResult failure{false, errno ? std::strerror(errno) : "the file cannot be read"};
        NoteBackupSaved(paths.backup, false);
        HeldBackups().erase(paths.backup);
        RemoveRegularFile(paths.backup); // it holds an older state than the file
        return failure;
    }
    KeepBackup(paths, *bytes);
    return {};
}

void WriteHeldBackup(const MaterialBackup& paths)
{
    const auto held = HeldBackups().find(paths.backup);
    if (held != HeldBackups().end() && WriteWhole(paths.backup, held->second).ok)
        HeldBackups().erase(held);
}

bool RestoreMaterialBackup(const MaterialBackup& paths)
{
    if (paths.file.empty() || IsReadOnly(paths.file) || !HoldsSavedState(paths.backup))
        return false;
    const std::optional<std::string> backup = ReadBackup(paths);
    return backup && Replace(paths.file, *backup).ok;
}

void PutBackMaterialBackup(const MaterialBackup& paths, const std::optional<std::string>& known)
{
    if (paths.file.empty() || !IsOwnBackup(paths.backup))
        return;
    if (!IsReadOnly(paths.file) && HoldsSavedState(paths.backup) && !PutBack(paths, known))
        return;
    if (!RemoveRegularFile(paths.backup))
        return;
    HeldBackups().erase(paths.backup);
    ReleaseBackupClaim(paths.backup);
}
