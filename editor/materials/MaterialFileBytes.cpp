/*
 * Reads and writes whole material files as byte strings and turns a failed write into a reason
 * text. Writes go through an AtomicFile, and a static set of failing paths lets callers tell a
 * repeated failure once.
 */
#include "editor/materials/MaterialFileBytes.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinPath.h"

#include <cerrno>
#include <cstring>
#include <set>

std::optional<std::string> ReadMaterialBytes(const std::string& path)
{
    return WinFile::OpenForReading(path).ReadRest();
}

WriteResult WriteMaterialBytes(const std::string& path, const std::string& text)
{
    AtomicFile file;
    // Cleared first, so that CommitBytes reports this write's reason and not one left by an
    // earlier call.
    errno = 0;
    const bool opened = file.Open(path);
    return CommitBytes(file, opened, text);
}

WriteResult CommitBytes(AtomicFile& file, bool opened, const std::string& bytes)
{
    if (opened) {
        file.Write(bytes.data(), bytes.size());
        if (file.Commit())
            return {};
    }
    return {false, errno ? std::strerror(errno) : "unknown error"};
}

bool NoteMaterialWrite(const std::string& path, const WriteResult& write)
{
    static std::set<std::string> failed;
    const std::string posixPath = ToPosixPath(path);
    const std::string& key = posixPath.empty() ? path : posixPath;
    if (write.ok) {
        failed.erase(key);
        return false;
    }
    return failed.insert(key).second;
}

bool ChangedOutside(const std::optional<std::string>& file, const std::optional<std::string>& known)
{
    // A readable file with no known bytes counts as changed too.
    return file && file != known;
}
