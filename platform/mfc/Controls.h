/*
 * Gives dialog code MFC-style control classes that stand in front of Qt widgets. Several classes
 * declare a private accessor that yields the Qt widget of the matching type, while the public
 * members keep the MFC names and argument order. Items in lists and combo boxes are addressed by
 * integer index, and items in trees by an HTREEITEM handle. CImageList holds the pictures by
 * value, and CTreeCtrl refers to such a list through a plain pointer, so the two have separate
 * lifetimes.
 */
#pragma once
#include "platform/mfc/DC.h"
#include "platform/mfc/Wnd.h"

#include <QPixmap>
#include <string>
#include <vector>

// The widget classes appear here only as pointers, so naming them is enough. QPixmap needs its
// full header because CImageList stores pixmaps by value in a vector.
class QAbstractButton;
class QListWidget;
class QComboBox;
class QSlider;
class QTreeWidget;
class UpDownWidget;

// The controls of dialogs. Each wraps the widget its dialog made from the
// template; a control object is bound with DDX_Control or handed out by
// GetDlgItem, and casting GetDlgItem's window to the control's class is safe.

class CButton : public CWnd {
public:
    void SetCheck(int check);
    int GetCheck() const;
    UINT GetState() const;
    void SetState(BOOL highlight);

private:
    // QAbstractButton is Qt's common base of push buttons, check boxes and radio buttons, so one
    // accessor type covers them all.
    QAbstractButton* Button() const;
};

class CStatic : public CWnd {
public:
    void SetBitmap(const CBitmap& bitmap);
};

class CEdit : public CWnd {
public:
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    void SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int count = 0);
    int GetLineCount() const;
};

class CListBox : public CWnd {
public:
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    // The index is unsigned here but signed in the neighbouring members, so a -1 from a failed
    // search would arrive as a very large number.
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, std::string& text) const;
    int GetTextLen(int index) const;
    // The data is an integer wide enough to hold a pointer. A pointer stored this way carries no
    // ownership, so its object has to be kept alive and released by whoever stored it.
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    int GetItemRect(int index, RECT* rect) const;
    int FindStringExact(int startAfter, const char* text) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;

private:
    // The accessor is const but yields a modifiable widget, so a const control object does not
    // protect the widget's contents.
    QListWidget* List() const;
};

class CComboBox : public CWnd {
public:
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    int FindStringExact(int startAfter, const char* text) const;
    int SelectString(int startAfter, const char* text);
    BOOL LimitText(int count);

private:
    QComboBox* Combo() const;
};

// Adds nothing to CWnd, so calls on a scroll bar object resolve to members of CWnd. The separate
// type lets dialogs declare and cast to it.
class CScrollBar : public CWnd {};

class CSliderCtrl : public CWnd {
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    void SetTicFreq(int frequency);
    int SetPageSize(int size);
    int SetLineSize(int size);

private:
    QSlider* Slider() const;
};

class CSpinButtonCtrl : public CWnd {
public:
    // The arguments are narrowed to short before they are forwarded, so 40000 would arrive as
    // -25536. Ranges beyond 32767 need SetRange32.
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    // The 32-bit names forward to SetPos and GetPos, which already take and return int, so the two
    // pairs cannot differ.
    int SetPos32(int pos) { return SetPos(pos); }
    int GetPos32() const { return GetPos(); }
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;

private:
    UpDownWidget* UpDown() const;
};

// The colour depths are not single bits: 0x18 sets two of them. ILC_MASK occupies bit 0, which
// neither depth uses, so it can be combined with either, as in 0x18 | 0x01 = 0x19.
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILC_MASK = 0x0001;
// Zero cannot be tested with &; normal drawing is the absence of other style bits.
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

// Same-sized pictures addressed by index.
class CImageList {
public:
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Adds every cx-wide picture of the bitmap; pixels of `mask` become transparent.
    int Add(const CBitmap* bitmap, COLORREF mask);
    // Valid picture indices run from 0 to this count minus 1.
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style) const;
    const QPixmap* Image(int index) const;
    CSize ImageSize() const { return {cx_, cy_}; }

private:
    // An object on which Create has not been called reports a size of 16 by 16 with no pictures.
    int cx_ = 16;
    int cy_ = 16;
    bool masked_ = false;
    // Growing a vector may move its elements, so a pointer to a pixmap in here must not be kept
    // across an addition.
    std::vector<QPixmap> images_;
};

inline constexpr int TVSIL_NORMAL = 0;
// TVE_TOGGLE is 3, the same bits as collapse and expand together (1 | 2). Compare the whole code,
// since a bit test for TVE_EXPAND would also match a toggle.
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;
// Sent after the user expanded or collapsed an item (action TVE_EXPAND or
// TVE_COLLAPSE, itemNew the item); Expand by program sends nothing.
inline constexpr int TVN_ITEMEXPANDED = -406;
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_CARET = 0x0009;
// Combines three bits (0x40 + 0x04 + 0x02), so a hit is tested with & and a non-zero result, not
// with equality.
inline constexpr UINT TVHT_ONITEM = 0x0046;
// These four are marker values in the handle type, not items, and must never be dereferenced. The
// negative number is widened to pointer size first, which puts it at the very top of the address
// range. They are const rather than constexpr because reinterpret_cast is not allowed in a
// constant expression.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD));

class CTreeCtrl : public CWnd {
public:
    // The tree refers to the list by pointer and the class declares no destructor that would
    // delete it, so the owner has to keep the list alive while the tree uses it.
    CImageList* SetImageList(CImageList* images, int kind);
    // With the defaults an item goes to the end of the top level. Literal zeros after the text
    // choose this overload, because int matches them exactly while a handle would need a
    // conversion.
    HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    BOOL SetItemData(HTREEITEM item, std::uintptr_t data);
    std::uintptr_t GetItemData(HTREEITEM item) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    BOOL Expand(HTREEITEM item, UINT code);
    // The item's children in the order TVI_SORT inserts by (case-insensitive
    // texts, equal texts in their present order); the selection stays.
    BOOL SortChildren(HTREEITEM item);
    BOOL ItemHasChildren(HTREEITEM item) const;
    UINT GetCount() const;
    BOOL EnsureVisible(HTREEITEM item);
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;

private:
    QTreeWidget* Tree() const;
    // The sibling that many places after (before, when negative) the item.
    HTREEITEM SiblingItem(HTREEITEM item, int offset) const;
    // Null until a list is set; not owned.
    CImageList* images_ = nullptr;
};

// Finds a dialog's control by id; null when there is none.
QWidget* FindControl(QWidget* dialog, int id);
// A control object of the right class for a control widget, owned by `parent`.
CWnd* WrapControl(CWnd* parent, QWidget* control, int id);
void SetButtonCheck(QAbstractButton* button, int check);
int ButtonCheck(QAbstractButton* button);
