/*
 * Copies one material file over another and reports the outcome as a value, testing for both
 * refusals before anything on disk is touched.
 */
#include "editor/browse/MaterialFileCopy.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "platform/win32/FileCopy.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include <filesystem>
#include <system_error>

namespace {

bool IsSameFile(const std::string& source, const std::string& target)
{
    // The error_code overload gives false instead of throwing, so a target that does not exist yet
    // counts as a different file.
    std::error_code error;
    return std::filesystem::equivalent(ToPosixPath(source), ToPosixPath(target), error);
}

} // namespace

MaterialCopy CopyMaterialFile(const std::string& source, const std::string& target)
{
    if (IsSameFile(source, target))
        return MaterialCopy::kSameFile;
    if (EditorCore::IsFileReadOnly(target.c_str())) {
        ShowEditorBox("Material " + PathAsOnDisk(target) + " is read-only. You should check-out it", "Dravolinth2000",
                      MB_OK | MB_ICONEXCLAMATION);
        return MaterialCopy::kReadOnlyTarget;
    }
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE))
        return MaterialCopy::kFailed;
    // CopyFileA carries the source's read-only attribute over to the copy, so it is cleared
    // afterwards.
    EditorCore::SetFileReadOnly(target.c_str(), false);
    return MaterialCopy::kCopied;
}
