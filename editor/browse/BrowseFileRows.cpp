/*
 * Fills the browse list from a folder, draws its rows and the preview, and brings in their
 * pictures. FillFileList writes one table entry per listed file; a row without a picture then asks
 * the cache first and the loader second. Finished pictures come back through DeliverThumbnails,
 * which stores them in the cache and passes them to the row or the preview. A generation number,
 * raised whenever the pending work is dropped, keeps late results away from rows that now stand
 * for other files.
 */
#include "editor/browse/BrowseImagesWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/Cursors.h"
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/WinPath.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kThumbnailSize = 120;
constexpr const char* kNoTextureName = "<No Texture Name>";

std::string WithoutExtension(const std::string& name)
{
    // Cuts at the last dot, so "brick.old.tga" becomes "brick.old".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool EndsWith(const std::string& text, const char* end)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    const std::string_view tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The list's rows repaint on its viewport.
void RepaintListRow(CListBox& list, int row)
{
    // GetItemRect is negative when it fails for the row; there is nothing to repaint then.
    auto* area = qobject_cast<QAbstractScrollArea*>(list.GetWidget());
    RECT rect;
    if (!area || list.GetItemRect(row, &rect) < 0)
        return;
    area->viewport()->update(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

CFont RowFont()
{
    CFont font;
    font.CreateFont(10, "MS Sans Serif");
    return font;
}

} // namespace

// The check box alone does not decide: OpenParticleMode sets noThumbnails, which overrides a
// checked box.
bool CBrowseImagesWindow::ThumbnailsDrawn() const
{
    return thumbnailsCheck.GetCheck() && !noThumbnails;
}

// Lists the folder's files with the current extension, replacing the previous rows. Old thumbnail
// work is dropped before the tables are overwritten. A folder that can't be searched leaves an
// empty list.
void CBrowseImagesWindow::FillFileList(const std::string& folder)
{
    CWaitCursor wait;
    DropThumbnailWork();
    DirectorySearch search;
    const bool found = search.Start(JoinFolder(folder, "*." + extension));
    entryCount = 0;
    fileList.ResetContent();
    // Without pictures the height is 1 rather than 0.
    thumbnailHeight = ThumbnailsDrawn() ? kThumbnailSize : 1;
    const bool materials = browseMode == kBrowseMaterial;
    // Files beyond kMaxBrowseFiles are left out, since the tables have no slot for them.
    while (found && entryCount < kMaxBrowseFiles) {
        const DirectoryCache::Entry* match = search.Next();
        if (!match)
            break;
        if (match->isDirectory)
            continue;
        const auto e = static_cast<std::size_t>(entryCount);
        files.title[e] = WithoutExtension(match->name);
        files.path[e] = JoinFolder(folder, match->name);
        files.displayName[e] = files.title[e];
        files.procedural[e] = 0;
        if (materials) {
            // Skipping here does not advance entryCount, so the next file overwrites the same
            // slot. "wall_bak.mtl" has the title "wall_bak" and is left out this way.
            if (EndsWith(files.title[e], "_bak"))
                continue;
            std::optional<MaterialDiffuse> diffuse = ReadMaterialDiffuse(files.path[e].c_str());
            if (!diffuse)
                continue;
            files.procedural[e] = diffuse->procedural ? 1 : 0;
            // From here the path is that of the texture to picture, no longer the .mtl file. It is
            // empty when the material names none, and the title still identifies the material.
            files.path[e] = diffuse->name.empty() ? std::string() : g_editorCore.GetTextureFilePath(diffuse->name);
            files.displayName[e] = diffuse->name.empty() ? kNoTextureName : diffuse->name;
        }
        // The slots may hold values from an earlier folder, so picture, size and state are reset
        // for each entry.
        files.rowBitmap[e] = QImage();
        files.sizeText[e] = std::string();
        files.thumbnail[e] = ThumbnailState::kNone;
        const int row = fileList.AddString(" ");
        // The row carries its entry number, which drawing and selection read back.
        fileList.SetItemData(row, e);
        ++entryCount;
    }
    if (ThumbnailsDrawn())
        RequestVisibleThumbnails(fileList.GetTopIndex());
    Invalidate();
}

// Discards queued requests and makes results already under way count as outdated. Called before
// the list is refilled and when the window closes or is destroyed.
void CBrowseImagesWindow::DropThumbnailWork()
{
    loader_->DropPending();
    // what is being sampled still reaches the cache, not the rows
    ++generation_;
    // No entry is being previewed any more, so a late preview result finds no match.
    previewEntry_ = -1;
}

// Asks for the pictures within two pages on either side of a row, from the far rows inwards.
void CBrowseImagesWindow::RequestVisibleThumbnails(int around)
{
    CRect client;
    fileList.GetClientRect(&client);
    // The inner max avoids a division by zero, and the added 1 covers a partly visible row. A
    // client height of 500 with rows of 122 gives 4 + 1 = 5, so the loop runs from distance 10
    // down to 0.
    const int page = std::max(1, client.Height() / std::max(1, RowHeight()) + 1);
    // the rows nearest the one asked for are queued last, so sampled first
    for (int distance = 2 * page; distance >= 0; --distance) {
        RequestThumbnails(around + distance, around + distance);
        if (distance > 0)
            RequestThumbnails(around - distance, around - distance);
    }
}

// Takes any range and clips it to the filled entries. Row and entry number are treated as the same
// here, so the list has to keep the rows in the order FillFileList added them.
void CBrowseImagesWindow::RequestThumbnails(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, entryCount - 1);
    for (int row = first; row <= last; ++row) {
        const auto e = static_cast<std::size_t>(row);
        // Rows already requested or done are passed over, so overlapping ranges don't queue the
        // same picture twice.
        if (files.thumbnail[e] != ThumbnailState::kNone)
            continue;
        // With no file to picture the entry counts as done, which stops OnDrawItem from asking for
        // it on each repaint.
        if (files.path[e].empty()) {
            files.thumbnail[e] = ThumbnailState::kDone;
            continue;
        }
        ThumbnailKey key = CurrentThumbnailKey(ToPosixPath(files.path[e]), kThumbnailSize);
        if (std::optional<ThumbnailPicture> cached = cache_.Find(key)) {
            ApplyThumbnail(row, *cached);
            continue;
        }
        files.thumbnail[e] = ThumbnailState::kRequested;
        // The job takes the current generation along for the comparison in DeliverThumbnails;
        // false marks it as a row picture, not a preview.
        loader_->Request({row, generation_, std::move(key), false});
    }
}

void CBrowseImagesWindow::ApplyThumbnail(int entry, const ThumbnailPicture& picture)
{
    const auto e = static_cast<std::size_t>(entry);
    files.rowBitmap[e] = picture.image;
    // An empty size text does not erase one that is already known, for instance from a preview.
    if (!picture.sizeText.empty())
        files.sizeText[e] = picture.sizeText;
    files.thumbnail[e] = ThumbnailState::kDone;
    RepaintListRow(fileList, entry);
}

// Runs on the UI thread, posted there by the callback set up in the constructor.
void CBrowseImagesWindow::DeliverThumbnails()
{
    for (ThumbnailResult& result : loader_->TakeResults()) {
        // Stored before the generation is checked, so a picture finished too late still helps when
        // its folder is listed again.
        cache_.Store(result.job.key, result.picture);
        const int entry = result.job.entry;
        // An older generation means the entry number belongs to a list that has since been
        // replaced.
        if (result.job.generation != generation_ || entry < 0 || entry >= entryCount)
            continue;
        if (!result.job.preview) {
            ApplyThumbnail(entry, result.picture);
        } else if (entry == previewEntry_) {
            ShowPreview(result.picture);
        }
    }
}

void CBrowseImagesWindow::OnMeasureItem(int id, MEASUREITEMSTRUCT* item)
{
    if (id != IDC_FILE_LIST)
        return;
    // Worked out again here because the row height depends on it and measuring may come before a
    // refill.
    thumbnailHeight = ThumbnailsDrawn() ? kThumbnailSize : 1;
    item->itemHeight = static_cast<UINT>(RowHeight());
}

void CBrowseImagesWindow::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (id == IDC_PREVIEW_AREA) {
        DrawPreview(*item->hDC, item->rcItem);
        return;
    }
    // An item number of -1 means the list has no row to draw.
    if (id != IDC_FILE_LIST || item->itemID == static_cast<UINT>(-1))
        return;
    const int entry = static_cast<int>(item->itemData);
    if (entry < 0 || entry >= entryCount)
        return;
    const auto e = static_cast<std::size_t>(entry);
    CDC& dc = *item->hDC;
    const RECT& row = item->rcItem;
    const int height = row.bottom - row.top;
    dc.FillSolidRect(row.left, row.top, row.right - row.left, std::max(0, height - 2), GetSysColor(COLOR_BTNFACE));
    const QImage& picture = files.rowBitmap[e];
    if (!picture.isNull()) {
        // The picture is cut at the bottom if the row is too low. A row of 149 with a text band of
        // 27 leaves 149 - 2 - 27 = 120 lines for it.
        const int shown = std::min(picture.height(), height - 2 - textLineHeight);
        if (shown > 0)
            dc.DrawImage(row.left, row.top + textLineHeight, picture.width(), shown, picture, 0, 0, picture.width(),
                         shown);
    }
    // Scrolling relies on this: a row that comes into view without a request queues itself and its
    // neighbours.
    if (ThumbnailsDrawn() && files.thumbnail[e] == ThumbnailState::kNone)
        RequestVisibleThumbnails(entry);
    CFont font = RowFont();
    CFont* previous = dc.SelectObject(&font);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT), band = GetSysColor(COLOR_MENU);
    if (item->itemState & ODS_SELECTED) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        // Selection wins over the procedural colour, as the two are tested in one chain.
        band = GetSysColor(COLOR_HIGHLIGHT);
    } else if (files.procedural[e]) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        band = GetSysColor(COLOR_BTNSHADOW);
    }
    dc.FillSolidRect(row.left, row.top, row.right - row.left, textLineHeight, band);
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(row.left + 4, row.top + 2, "  " + files.title[e]);
    // Particle rows have no picture size, and their lower text band has no room for a second line.
    if (!IsParticleMode())
        dc.TextOut(row.left + 4, row.top + 14, "  " + files.sizeText[e]);
    // The font is a local object, so it has to leave the device context before the function ends.
    dc.SelectObject(previous);
    // the row the arrow keys move from, while the list has the focus
    if (item->itemState & ODS_FOCUS)
        dc.DrawFocusRect(CRect(row.left, row.top, row.right, row.top + textLineHeight));
}

// Updates the preview for the selected row, and does nothing while the preview box is unchecked.
void CBrowseImagesWindow::OnListSelChange()
{
    const int row = fileList.GetCurSel();
    if (row < 0 || !previewCheck.GetCheck())
        return;
    const int entry = static_cast<int>(fileList.GetItemData(row));
    if (entry < 0 || entry >= entryCount)
        return;
    const auto e = static_cast<std::size_t>(entry);
    previewEntry_ = entry;
    previewName_ = files.displayName[e];
    // Clears the old picture at once, so it isn't shown under the new name while the next one
    // loads or when the entry has no file.
    ShowPreview({});
    if (files.path[e].empty())
        return;
    CRect area;
    previewArea.GetClientRect(&area);
    // The preview is sampled to the height of its own area, so its key is built with that size
    // instead of the row's.
    ThumbnailKey key = CurrentThumbnailKey(ToPosixPath(files.path[e]), area.Height());
    if (std::optional<ThumbnailPicture> cached = cache_.Find(key))
        ShowPreview(*cached);
    else
        loader_->Request({entry, generation_, std::move(key), true});
}

void CBrowseImagesWindow::ShowPreview(const ThumbnailPicture& picture)
{
    preview_ = picture;
    // A preview can deliver the size text before the row's own thumbnail does; the empty picture
    // used for clearing leaves the table alone.
    if (previewEntry_ >= 0 && previewEntry_ < entryCount && !picture.sizeText.empty())
        files.sizeText[static_cast<std::size_t>(previewEntry_)] = picture.sizeText;
    previewArea.Invalidate();
}

void CBrowseImagesWindow::DrawPreview(CDC& dc, const RECT& area) const
{
    dc.FillSolidRect(area.left, area.top, area.right - area.left, area.bottom - area.top + 4,
                     GetSysColor(COLOR_BTNFACE));
    if (preview_.image.isNull())
        return;
    // The text line above the picture takes its share of the area first. A result of zero or less
    // means the picture is not drawn at all.
    const int shown = std::min(preview_.image.height(), static_cast<int>(area.bottom - area.top) - textLineHeight);
    if (shown > 0)
        dc.DrawImage(area.left, area.top + textLineHeight, preview_.image.width(), shown, preview_.image, 0, 0,
                     preview_.image.width(), shown);
    dc.TextOut(area.left + 4, area.top + 5, preview_.sizeText + "  " + previewName_);
}

void CBrowseImagesWindow::OnThumbnailsCheck()
{
    // While the window is hidden, as it can be when OnInitDialog calls this, no list is filled;
    // OpenForMode does that on opening.
    if (!IsWindowVisible())
        return;
    thumbnailHeight = ThumbnailsDrawn() ? kThumbnailSize : 1;
    FillFileList(currentFolder);
}
