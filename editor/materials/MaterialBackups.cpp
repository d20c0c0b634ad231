#include "editor/materials/MaterialBackups.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WinPath.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace {

constexpr char kStaleBackupQuestion[] =
    "Material \"%s\" has a backup left by a session that did not end normally. Restore it from \"%s\"?";

std::optional<std::string> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    AtomicFile file;
    if (!file.OpenPosix(path))
        return false;
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

bool Copy(const std::string& from, const std::string& to)
{
    const std::optional<std::string> bytes = ReadWhole(from);
    return bytes && WriteWhole(to, *bytes);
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

// Backups this run made or took over.
std::set<std::string>& BackupsOfThisRun()
{
    static std::set<std::string> backups;
    return backups;
}

// True when the backup was copied over the file.
bool OfferStaleBackup(const MaterialBackup& paths)
{
    const std::optional<std::string> backup = ReadWhole(paths.backup);
    if (!backup || BackupsOfThisRun().contains(paths.backup))
        return false;
    const std::optional<std::string> file = ReadWhole(paths.file);
    if (file == backup)
        return false;
    const std::string backupName = BackupName(paths.name);
    std::string text(sizeof kStaleBackupQuestion + paths.name.size() + backupName.size(), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(text.data(), text.size(), kStaleBackupQuestion, paths.name.c_str(), backupName.c_str())));
    return MessageBoxA(nullptr, text.c_str(), "Dravolinth2000", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) ==
               IDYES &&
           WriteWhole(paths.file, *backup);
}

} // namespace

std::string BackupName(const std::string& fileName)
{
    return fileName.substr(0, fileName.size() < 4 ? 0 : fileName.size() - 4) + "_bak.mtl";
}

MaterialBackup ResolveMaterialBackup(const std::string& fileName)
{
    return {fileName, ToPosixPath(fileName), ToPosixPath(BackupName(fileName))};
}

bool BackUpOnFill(const MaterialBackup& paths)
{
    if (paths.file.empty())
        return false;
    const bool restored = OfferStaleBackup(paths);
    if (SaveMaterialBackup(paths))
        BackupsOfThisRun().insert(paths.backup);
    return restored;
}

bool SaveMaterialBackup(const MaterialBackup& paths)
{
    if (paths.file.empty())
        return false;
    ClearReadOnly(paths.backup);
    return Copy(paths.file, paths.backup);
}

bool RestoreMaterialBackup(const MaterialBackup& paths)
{
    if (paths.file.empty() || IsReadOnly(paths.file))
        return false;
    return Copy(paths.backup, paths.file);
}

void PutBackMaterialBackup(const MaterialBackup& paths, const std::optional<std::string>& known)
{
    if (paths.file.empty())
        return;
    if (!IsReadOnly(paths.file)) {
        const std::optional<std::string> backup = ReadWhole(paths.backup);
        if (!backup)
            return;
        const std::optional<std::string> file = ReadWhole(paths.file);
        const bool editedOutside = known && file && file != known;
        if (!editedOutside && file != backup && !WriteWhole(paths.file, *backup))
            return;
    }
    std::remove(paths.backup.c_str());
}
