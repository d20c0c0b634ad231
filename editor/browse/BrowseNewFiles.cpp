/*
 * Handles the browse window's buttons that put new files into currentFolder: a default material or
 * a black image, a copy of an earlier chosen material under a typed name, and the results of a
 * material directory scan. Creating and pasting take the same path: the typed name is checked, the
 * target path is joined, an existing target needs the user's consent, and the file is written.
 * FillFileList then reads the folder again, even after a failed write, whereas a rejected name or
 * a refused overwrite returns before it.
 */
#include "editor/browse/BrowseImagesWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/browse/MaterialFileCopy.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialText.h"
#include "foundation/TgaImage.h"
#include "platform/win32/FileAttributes.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>

namespace {

// A folder of that name counts as existing too, since the attributes call succeeds for it.
bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when the target may be written: it is new, or the user agreed.
bool MayWrite(const std::string& target)
{
    return !FileExists(target) || AskFileOverwrite();
}

constexpr std::string_view kSeparators = "\\/";

// True when the typed name reaches outside the folder it is joined to: an
// absolute path (a leading separator or a drive) or a ".." component.
bool LeavesFolder(std::string_view name)
{
    if (name.find_first_of(kSeparators) == 0)
        return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    // Each component between separators is compared whole, so "a\..\b" is caught at its second
    // component while "a..b" passes. At the end of the name the search finds nothing, and std::min
    // turns that into the name's length, so the last component is tested as well.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find_first_of(kSeparators, start), name.size());
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The decimal value of the text up to its first non-digit, low 16 bits.
std::uint16_t SizeValue(const std::string& text)
{
    // "256px" gives 256; empty text, "-5" and 65536 all give 0, which OnCreateNew rejects.
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::uint16_t>(value);
}

int DepthOfListEntry(int entry)
{
    // Any index other than 0 and 2, a negative one included, means 24 bits.
    return entry == 0 ? 8 : entry == 2 ? 32 : 24;
}

// A black image of the size, rows from the top; false when its pixels
// cannot be had.
bool MakeBlankImage(TgaImage& image, std::uint16_t width, std::uint16_t height, int depth)
{
    TgaHeader header;
    header.imageType = depth == 8 ? kTgaGrayScale : kTgaTrueColor;
    header.width = width;
    header.height = height;
    header.pixelDepth = static_cast<std::uint8_t>(depth);
    header.descriptor = kTgaTopToBottom;
    // Typed sizes reach 65535 by 65535, about 17 GB at 32 bits, so running out of memory is an
    // expected result here.
    try {
        image.Create(header);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

void CBrowseImagesWindow::OnCreateNew()
{
    const std::string name = nameEdit.GetWindowText();
    if (browseMode == kBrowseMaterial) {
        if (name.empty() || LeavesFolder(name))
            return ShowEditorError("Wrong filename");
        const std::string target = JoinFolder(currentFolder, name + ".mtl");
        if (!MayWrite(target))
            return;
        // A null argument asks for the text without a source material.
        if (!WriteMaterialBytes(target, DefaultMaterialText(nullptr)))
            ShowEditorError("Cannot write " + target);
    } else if (browseMode >= 0) {
        // The particle modes are below -1 and match neither branch, so for them only the list is
        // refilled.
        const std::uint16_t width = SizeValue(widthEdit.GetWindowText());
        const std::uint16_t height = SizeValue(heightEdit.GetWindowText());
        if (name.empty() || LeavesFolder(name) || width == 0 || height == 0)
            return ShowEditorError("Wrong filename / parameters");
        const std::string target = JoinFolder(currentFolder, name + ".tga");
        if (!MayWrite(target))
            return;
        TgaImage image;
        if (!MakeBlankImage(image, width, height, DepthOfListEntry(depthList.GetCurSel())))
            return ShowEditorError("Wrong filename / parameters");
        if (image.Save(target.c_str()) != kTgaOk)
            ShowEditorError("Cannot write " + target);
    }
    FillFileList(currentFolder);
}

void CBrowseImagesWindow::OnCopy()
{
    const int entry = SelectedEntry();
    if (browseMode != kBrowseMaterial || entry < 0)
        return;
    // Only the path is stored; OnPasteAs joins its target from the folder current at that time, so
    // a copy can land in another folder.
    copySource = JoinFolder(currentFolder, files.title[static_cast<std::size_t>(entry)] + ".mtl");
}

void CBrowseImagesWindow::OnPasteAs()
{
    if (browseMode != kBrowseMaterial || copySource.empty())
        return;
    const std::string name = nameEdit.GetWindowText();
    if (name.empty() || LeavesFolder(name))
        return ShowEditorError("Wrong filename");
    const std::string target = JoinFolder(currentFolder, name + ".mtl");
    if (!MayWrite(target))
        return;
    if (CopyMaterialFile(copySource, target) == MaterialCopy::kFailed)
        ShowEditorError("Cannot copy " + copySource + " to " + target);
    FillFileList(currentFolder);
}

void CBrowseImagesWindow::OnMaterialsFromTextures()
{
    g_editorCore.ScanMaterialDirectory(nullptr);
    FillFileList(currentFolder);
}
