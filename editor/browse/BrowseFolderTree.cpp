/*
 * Builds the folder tree recursively below the root folder and turns a tree item back into a path.
 * Selecting an item, by the user or while the tree is being filled, leads to OnTreeSelChanged,
 * which makes it the current folder and lists its files. Both directions must agree on whether the
 * tree shows an item for the root itself, which rootItemShown tells.
 */
#include "editor/browse/BrowseImagesWindow.h"

#include "platform/win32/DirectorySearch.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WinPath.h"

#include <algorithm>
#include <filesystem>

namespace {

// The text after the last backslash.
std::string LastComponent(const std::string& folder)
{
    const std::size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// The folder's real place, so a link back to a folder being filled is seen.
std::string RealFolder(const std::string& folder)
{
    // The error_code form does not throw for a folder that can't be resolved; the plain path
    // serves as a substitute.
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(ToPosixPath(folder), error);
    return error ? ToPosixPath(folder) : real.string();
}

} // namespace

bool CBrowseImagesWindow::FillFolderTree(HTREEITEM parent, const std::string& folder)
{
    DirectorySearch search;
    if (!search.Start(JoinFolder(folder, "*.*")))
        return false;
    const bool top = parent == TVI_ROOT;
    // The subfolders go below this new item, so parent is replaced after top has been noted.
    if (rootItemShown && top)
        parent = folderTree.InsertItem(LastComponent(rootFolder).c_str(), 0, 1, TVI_ROOT, TVI_LAST);
    // Holds the real paths from the root down to the folder being filled. A child already among
    // them gets an item but is not entered, which ends the recursion for links that lead back up.
    treePath_.push_back(RealFolder(folder));
    while (const DirectoryCache::Entry* entry = search.Next()) {
        if (!entry->isDirectory)
            continue;
        HTREEITEM item = folderTree.InsertItem(entry->name.c_str(), 0, 1, parent, TVI_SORT);
        const std::string child = JoinFolder(folder, entry->name);
        if (std::find(treePath_.begin(), treePath_.end(), RealFolder(child)) == treePath_.end())
            FillFolderTree(item, child);
        // Selected after its subfolders are inserted, so that expanding the item has something to
        // show.
        if (EqualsNoCase(rootFolder + "\\" + GetTreeItemPath(item), currentFolder)) {
            folderTree.SelectItem(item);
            folderTree.Expand(item, TVE_EXPAND);
        }
    }
    treePath_.pop_back();
    if (top && EqualsNoCase(rootFolder, currentFolder)) {
        HTREEITEM first = folderTree.GetRootItem();
        folderTree.SelectItem(first);
        folderTree.Expand(first, TVE_EXPAND);
    }
    return true;
}

// Collects the texts from the item up to the top and joins them in reverse. With a root item
// shown, "Textures" > "walls" > "brick" gives "walls\brick", and the root item itself gives an
// empty path.
std::string CBrowseImagesWindow::GetTreeItemPath(HTREEITEM item) const
{
    std::vector<std::string> texts;
    for (HTREEITEM at = item; at; at = folderTree.GetParentItem(at))
        texts.push_back(folderTree.GetItemText(at));
    if (rootItemShown && !texts.empty())
        texts.pop_back();
    std::string path;
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        if (!path.empty() && path.back() != '\\')
            path += '\\';
        path += *text;
    }
    return path;
}

void CBrowseImagesWindow::OnTreeSelChanged()
{
    HTREEITEM item = folderTree.GetSelectedItem();
    // OpenForMode sets clearingTree_ while it deletes the items, so selection changes reported
    // then don't start listing folders.
    if (clearingTree_ || !item)
        return;
    // For the root item this ends in a backslash, which JoinFolder does not double.
    currentFolder = rootFolder + "\\" + GetTreeItemPath(item);
    FillFileList(currentFolder);
}
