#include "editor/materials/MaterialFileBytes.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/WinFile.h"

std::optional<std::string> ReadMaterialBytes(const std::string& path)
{
    WinFile file = WinFile::OpenForReading(path);
    if (!file.IsOpen())
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

bool WriteMaterialBytes(const std::string& path, const std::string& text)
{
    AtomicFile file;
    if (!file.Open(path))
        return false;
    file.Write(text.data(), text.size());
    return file.Commit();
}

bool ChangedOutside(const std::optional<std::string>& file, const std::optional<std::string>& known)
{
    return file && file != known;
}
