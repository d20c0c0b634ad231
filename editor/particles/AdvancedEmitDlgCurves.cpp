// The emitter dialog's property tree and the editors of its selected key.
#include "editor/particles/AdvancedEmitDlg.h"

#include "editor/app/EditorCore.h"
#include "editor/particles/EmitterFields.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterSystems.h"
#include "editor/particles/EmitterTables.h"
#include "editor/particles/PropertyCurves.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Shows the current emitter's properties and their keys as a two-level tree and writes edits of
// the selected key straight into the emitter record. Tree items carry a property code and a key
// position, which FindSelectedKey turns into an index into the emitter's keys. Notifications
// arrive through OnCurveNotify, and filling a control raises them just as typing does, so display
// code re-enters the edit handlers. The flags timeFromSlider_ and followingKey_, and a briefly
// null currentEmitter, mute the unwanted echoes. FindKeyControls must run before anything reaches
// a control through KeyControl.
constexpr int kKeyEditorIds[] = {
    IDC_VALUE,       IDC_VARIANCE,    IDC_STRING_VALUE,         IDC_VALUE_LABEL,   IDC_VARIANCE_LABEL,
    IDC_STATE_LABEL, IDC_COLOR_LABEL, IDC_COLOR2_LABEL,         IDC_VALUE_COLOR,   IDC_VARIANCE_COLOR,
    IDC_STATE,       IDC_PICK_FILE,   IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP,
    IDC_VALUE_GROUP};
// The key editors, then the two value buttons.
constexpr int kKeyControlIds[] = {
    IDC_VALUE,       IDC_VARIANCE,     IDC_STRING_VALUE,         IDC_VALUE_LABEL,   IDC_VARIANCE_LABEL,
    IDC_STATE_LABEL, IDC_COLOR_LABEL,  IDC_COLOR2_LABEL,         IDC_VALUE_COLOR,   IDC_VARIANCE_COLOR,
    IDC_STATE,       IDC_PICK_FILE,    IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP,
    IDC_VALUE_GROUP, IDC_INSERT_VALUE, IDC_REMOVE_VALUE};

// Marks the item of a property itself rather than of one of its keys. A property holds at most 255
// keys, so no key position reaches this value.
constexpr std::uintptr_t kPropertyPosition = 0xFFFF;

// Item data holds the code above bit 16 and the position in the low 16 bits: code 3 with position
// 2 gives 0x00030002, and the property's own item gives 0x0003FFFF.
std::uintptr_t ItemValue(std::uint32_t code, std::uintptr_t position) { return std::uintptr_t{code} << 16 | position; }
std::uint32_t ItemCode(std::uintptr_t value) { return static_cast<std::uint32_t>(value >> 16); }
std::uintptr_t ItemPosition(std::uintptr_t value) { return value & 0xFFFF; }

// COLORREF 0x00BBGGRR against the key word 0x00RRGGBB.
std::uint32_t ExchangeRedBlue(std::uint32_t colour)
{
    // Swaps the outer two bytes, keeps the middle one and clears the top one: 0x00112233 becomes
    // 0x00332211. The swap undoes itself, so the same function serves both directions.
    return (colour & 0x00FF00u) | (colour >> 16 & 0xFFu) | (colour & 0xFFu) << 16;
}

// A whole percent as a key time (0.6 for 60, as the time field shows it).
float PercentTime(int percent) { return static_cast<float>(percent * 0.01); }

// Numeric is whatever no other test claims, so a new group of kinds needs its own exclusion here
// or its words would be parsed and stored as floats.
bool IsNumericKind(std::uint32_t code) { return !IsColourKind(code) && !IsStateKind(code) && !IsStringKind(code); }

} // namespace

void CAdvancedEmitDlg::FindKeyControls()
{
    // The window pointers are stored in the order of the id table, so the two must have the same
    // length; adding an id without enlarging the array stops the build here.
    static_assert(std::size(kKeyControlIds) == std::tuple_size_v<decltype(keyControls_)>);
    for (std::size_t i = 0; i < keyControls_.size(); ++i)
        keyControls_[i] = GetDlgItem(kKeyControlIds[i]);
}

CWnd& CAdvancedEmitDlg::KeyControl(int id) const
{
    // The id's place in the table is the pointer's place in the array. The id must be in the
    // table: a miss would give index 18, one past the last pointer.
    const auto found = std::find(std::begin(kKeyControlIds), std::end(kKeyControlIds), id);
    return *keyControls_[static_cast<std::size_t>(found - std::begin(kKeyControlIds))];
}

void CAdvancedEmitDlg::SetUpKeyPickers()
{
    // The property code itself is the index here. A code without a kind entry is treated as having
    // no picker folder, and its text is cleared, so nothing remains from an earlier setup.
    for (std::uint32_t code = 0; code < pickerFolders.size(); ++code) {
        const PropertyKindInfo* kind = FindPropertyKind(code);
        switch (kind ? kind->pickerFolder : PickerFolder::None) {
        case PickerFolder::Sounds: pickerFolders[code] = g_editorCore.soundsFolder; break;
        case PickerFolder::Particles: pickerFolders[code] = g_editorCore.particleFolder; break;
        case PickerFolder::GameModels: pickerFolders[code] = g_editorCore.gameFolder + "\\Models"; break;
        case PickerFolder::None: pickerFolders[code].clear(); break;
        }
    }
}

CAdvancedEmitDlg::SelectedKey CAdvancedEmitDlg::FindSelectedKey() const
{
    // Every failed lookup gives the empty result, so callers need to test just the record.
    if (!currentEmitter)
        return {};
    const HTREEITEM item = propertyTree.GetSelectedItem();
    if (!item)
        return {};
    const std::uintptr_t value = propertyTree.GetItemData(item);
    const std::uintptr_t position = ItemPosition(value);
    PropertyRecord* record = FindProperty(*currentEmitter, ItemCode(value));
    // Item data can be out of step with the record while keys are being inserted, removed or
    // sorted, so the position is checked against both the property's count and the whole key
    // vector. Positions count from the property's first key: firstKey 12 and position 3 give index
    // 15.
    if (position == kPropertyPosition || !record || position >= record->keyCount ||
        record->firstKey + position >= currentEmitter->keys.size())
        return {};
    return {record, record->firstKey + position};
}

// Rebuilds the whole tree from the record, which drops the selection; callers that want a certain
// item selected must pick it again afterwards.
void CAdvancedEmitDlg::FillPropertyTree()
{
    if (!currentEmitter)
        return;
    EmitterRecord* emitter = currentEmitter;
    currentEmitter = nullptr; // the deletion's selection changes find no emitter
    propertyTree.DeleteAllItems();
    currentEmitter = emitter;
    for (const PropertyRecord& record : emitter->properties) {
        const PropertyKindInfo* kind = FindPropertyKind(record.code);
        const HTREEITEM root = propertyTree.InsertItem(kind ? kind->name : "");
        propertyTree.SetItemData(root, ItemValue(record.code, kPropertyPosition));
        for (std::size_t position = 0; position < record.keyCount; ++position) {
            const std::size_t index = record.firstKey + position;
            if (index >= emitter->keys.size())
                break;
            const std::string text = PropertyKeyText(*emitter, record.code, emitter->keys[index]);
            const HTREEITEM child = propertyTree.InsertItem(text.c_str(), root);
            propertyTree.SetItemData(child, ItemValue(record.code, position));
        }
        // Bit 0 remembers that the property was open; OnCurveNotify keeps it up to date. The
        // expansion comes after the key items because an item without children cannot be expanded.
        if (record.editorFlags & 1)
            propertyTree.Expand(root, TVE_EXPAND);
    }
    ShowKeyEditors();
}

void CAdvancedEmitDlg::ShowKeyEditors()
{
    if (!currentEmitter)
        return;
    // Everything is hidden first, so no editor of the previously selected kind stays visible, also
    // when the new selection is a property and the method ends early.
    for (int id : kKeyEditorIds)
        KeyControl(id).ShowWindow(SW_HIDE);
    const SelectedKey selected = FindSelectedKey();
    KeyControl(IDC_REMOVE_VALUE).EnableWindow(selected.record != nullptr);
    if (!selected.record)
        return;
    auto show = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            KeyControl(id).ShowWindow(SW_SHOW);
    };
    show({IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP, IDC_VALUE_GROUP});
    const std::uint32_t code = selected.record->code;
    // A copy, because setting the texts below runs the edit handlers, which write into the stored
    // key while its other words are still to be shown.
    const PropertyKey key = currentEmitter->keys[selected.index];
    if (IsColourKind(code)) {
        show({IDC_VALUE_COLOR, IDC_VARIANCE_COLOR, IDC_COLOR_LABEL, IDC_COLOR2_LABEL});
        valueColour = ExchangeRedBlue(key.value);
        varianceColour = ExchangeRedBlue(key.variance);
        KeyControl(IDC_VALUE_COLOR).Invalidate();
        KeyControl(IDC_VARIANCE_COLOR).Invalidate();
    } else if (IsStateKind(code)) {
        show({IDC_STATE, IDC_STATE_LABEL});
        // Any nonzero word shows as the second entry; choosing an entry stores exactly 0 or 1.
        keyStateList.SetCurSel(key.value != 0 ? 1 : 0);
    } else if (IsStringKind(code)) {
        show({IDC_STRING_VALUE});
        // A zero word stands for no string and is shown as empty text without a look into the
        // pool.
        keyStringEdit.SetWindowText(key.value == 0 ? "" : PoolString(currentEmitter->stringPool, key.value).c_str());
        if (FindPropertyKind(code)->pickerFilter)
            show({IDC_PICK_FILE});
    } else {
        show({IDC_VALUE, IDC_VALUE_LABEL});
        if (HasVariance(code))
            show({IDC_VARIANCE, IDC_VARIANCE_LABEL});
        keyValueEdit.SetWindowText(FormatFloat(KeyFloat(key.value)).c_str());
        keyVarianceEdit.SetWindowText(FormatFloat(KeyFloat(key.variance)).c_str());
    }
    // Keys of constant kinds get no time editing, so the time controls shown for every key above
    // are hidden again.
    if (IsConstantKind(code))
        for (int id : {IDC_PROPERTY_TIME_SLIDER, IDC_PROPERTY_TIME, IDC_TIME_GROUP})
            KeyControl(id).ShowWindow(SW_HIDE);
    // The shown texts write back through the fields' handlers.
    const int percent = KeyTimePercent(currentEmitter->keys[selected.index].time);
    // Setting the text below runs OnTimeEdited, which stores the whole percent in the key. Merely
    // selecting a key can therefore replace a time that lies between two percents.
    timeSlider.SetPos(percent);
    keyTimeEdit.SetWindowText(std::to_string(percent).c_str());
}

void CAdvancedEmitDlg::RefreshKeyRow()
{
    if (!currentEmitter)
        return;
    const HTREEITEM item = propertyTree.GetSelectedItem();
    // A new value can be added from a property item or a key item, so any selection will do, while
    // removal needs an actual key.
    KeyControl(IDC_INSERT_VALUE).EnableWindow(item != nullptr);
    const SelectedKey selected = FindSelectedKey();
    KeyControl(IDC_REMOVE_VALUE).EnableWindow(selected.record != nullptr);
    if (!selected.record)
        return;
    const std::string text =
        PropertyKeyText(*currentEmitter, selected.record->code, currentEmitter->keys[selected.index]);
    // This runs at every step of a slider drag; leaving an equal text alone spares the tree a
    // redraw.
    if (propertyTree.GetItemText(item) != text)
        propertyTree.SetItemText(item, text.c_str());
}

// Sorts the keys in the record, then makes the tree agree without moving items: each item keeps
// its place and takes over the text of the key now at that position. The selection then moves to
// the item that shows the followed key.
void CAdvancedEmitDlg::ResortPropertyKeys(std::uint32_t code, HTREEITEM propertyItem, KeyItems renew)
{
    if (!currentEmitter)
        return;
    const SelectedKey selected = FindSelectedKey();
    const HTREEITEM selectedItem = propertyTree.GetSelectedItem();
    const bool following = selected.record && selected.record->code == code;
    const PropertyRecord* record = FindProperty(*currentEmitter, code);
    if (!record)
        return;
    const std::vector<PropertyKey>& keys = currentEmitter->keys;
    const std::size_t first = std::min<std::size_t>(record->firstKey, keys.size());
    const std::size_t count = std::min<std::size_t>(record->keyCount, keys.size() - first);
    // The sort works in place, so the old order is copied first; comparing it byte by byte with
    // the new one tells which positions changed.
    const std::vector<PropertyKey> before(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                          keys.begin() + static_cast<std::ptrdiff_t>(first + count));
    // An index one past the last key tells the sort that there is no key to follow.
    const std::size_t followed =
        SortPropertyKeys(*currentEmitter, code, following ? selected.index : currentEmitter->keys.size());
    const auto stayed = [&](std::size_t position) {
        return std::memcmp(&before[position], &keys[first + position], sizeof(PropertyKey)) == 0;
    };
    // The span of positions to renew: every one, or those from the first to
    // the last whose key moved, with the followed key's old and new place.
    std::size_t low = 0, high = count;
    // With five keys, moving the one at position 1 to position 3 changes positions 1 to 3: low
    // stops at 1 and high at 4, so the first and last items are not touched.
    if (renew == KeyItems::Moved) {
        while (low < count && stayed(low))
            ++low;
        while (high > low && stayed(high - 1))
            --high;
        if (following) {
            // The followed key's places are added even if the comparison skipped them, as it does
            // when identical keys trade places; otherwise the loop below could miss the item to
            // select.
            for (const std::size_t position : {selected.index - first, followed - first}) {
                low = std::min(low, position);
                high = std::max(high, position + 1);
            }
        }
    }
    // Walk to the span from the selected item when it is one of these keys
    // (each item's data gives its place, but for the item "Insert value" adds).
    const bool fromSelected =
        renew == KeyItems::Moved && following && propertyTree.GetParentItem(selectedItem) == propertyItem;
    // During a drag the selected item is usually next to the span, so starting there avoids
    // walking a long list from its first child at every step.
    HTREEITEM child = fromSelected ? selectedItem : propertyTree.GetChildItem(propertyItem);
    std::size_t position = fromSelected ? selected.index - first : 0;
    for (; child && position > low; --position)
        child = propertyTree.GetPrevSiblingItem(child);
    for (; child && position < low; ++position)
        child = propertyTree.GetNextSiblingItem(child);
    HTREEITEM remembered = nullptr;
    for (; child && position < high; child = propertyTree.GetNextSiblingItem(child), ++position) {
        const std::size_t index = first + position;
        if (following && index == followed)
            remembered = child;
        // An item whose key stayed in place already shows it.
        if (renew == KeyItems::Moved && stayed(position))
            continue;
        if (propertyTree.GetItemData(child) != ItemValue(code, position))
            propertyTree.SetItemData(child, ItemValue(code, position));
        const std::string text = PropertyKeyText(*currentEmitter, code, keys[index]);
        if (propertyTree.GetItemText(child) != text)
            propertyTree.SetItemText(child, text.c_str());
    }
    // The selection belongs to an item, not to a key, so after a move it would point at whichever
    // key took the old place, and further edits would change that one.
    if (remembered && remembered != propertyTree.GetSelectedItem()) {
        // The editors already show this key: it only moved to another item.
        followingKey_ = true;
        propertyTree.SelectItem(remembered);
        followingKey_ = false;
    }
}

void CAdvancedEmitDlg::SetKeyString(const std::string& text)
{
    // The text goes to the free function of the same name; without the leading :: below, the call
    // would find this member instead.
    const SelectedKey selected = FindSelectedKey();
    if (selected.record)
        ::SetKeyString(*currentEmitter, selected.index, text);
}

void CAdvancedEmitDlg::OnCurveNotify(int id, int code, NMHDR* header)
{
    if (!currentEmitter)
        return;
    // A selection made by ResortPropertyKeys is skipped here, since refilling the editors in the
    // middle of a drag would write to the fields the user is working with.
    if (id == IDC_PROPERTY_TREE && code == TVN_SELCHANGED && !followingKey_) {
        ShowKeyEditors();
        RefreshKeyRow();
    } else if (id == IDC_PROPERTY_TREE && code == TVN_ITEMEXPANDED && header) {
        const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
        const std::uintptr_t value = propertyTree.GetItemData(change->itemNew);
        PropertyRecord* record = FindProperty(*currentEmitter, ItemCode(value));
        if (record && ItemPosition(value) == kPropertyPosition) {
            // Only the property's own item records its state, which FillPropertyTree reads back
            // when it rebuilds the tree.
            if (change->action == TVE_EXPAND)
                record->editorFlags |= 1;
            else
                record->editorFlags &= static_cast<std::uint8_t>(~1u);
        }
    } else if (id == IDC_PROPERTY_TIME_SLIDER && code == NM_CUSTOMDRAW) {
        // The slider sends this whenever it is drawn, which covers each step of a drag but also
        // plain repaints, so OnSliderMoved has to cope with calls where nothing moved.
        OnSliderMoved(false);
    } else if (code == EN_CHANGE && (id == IDC_VALUE || id == IDC_VARIANCE || id == IDC_STRING_VALUE)) {
        OnKeyFieldEdited(id);
    } else if (code == EN_CHANGE && id == IDC_PROPERTY_TIME) {
        OnTimeEdited();
    } else if (code == CBN_SELCHANGE && id == IDC_STATE) {
        OnKeyStateChosen();
    } else if (code == BN_CLICKED) {
        switch (id) {
        case IDC_INSERT_PROPERTY: InsertPropertyClicked(); break;
        case IDC_INSERT_VALUE: InsertValueClicked(); break;
        case IDC_REMOVE_VALUE: RemoveValueClicked(); break;
        case IDC_VALUE_COLOR:
        case IDC_VARIANCE_COLOR: PickKeyColour(id); break;
        case IDC_PICK_FILE: PickKeyFile(); break;
        default: break;
        }
    }
}

void CAdvancedEmitDlg::OnKeyFieldEdited(int id)
{
    // Setting a field from code also ends here, possibly for a kind the field does not belong to;
    // the kind tests below keep such a text out of the key.
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    PropertyKey& key = currentEmitter->keys[selected.index];
    const std::string text = KeyControl(id).GetWindowText();
    const std::uint32_t code = selected.record->code;
    if (id == IDC_STRING_VALUE) {
        if (IsStringKind(code)) {
            // the name of a file to pick, typed with '/', is kept in the Windows form
            const std::string stored = FindPropertyKind(code)->pickerFilter ? WindowsFormOf(text) : text;
            // Showing a key sends its own text back through here, and an equal text is not stored
            // again.
            if (stored != PoolString(currentEmitter->stringPool, key.value))
                SetKeyString(stored);
        }
    } else if (IsNumericKind(code)) {
        (id == IDC_VALUE ? key.value : key.variance) = FloatKeyWord(ParseFloat(text));
    }
    RefreshKeyRow();
}

void CAdvancedEmitDlg::OnKeyStateChosen()
{
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    // No choice at all gives -1 from the list and is stored as 0.
    currentEmitter->keys[selected.index].value = keyStateList.GetCurSel() == 1 ? 1u : 0u;
    RefreshKeyRow();
}

void CAdvancedEmitDlg::PickKeyColour(int id)
{
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    COLORREF& colour = id == IDC_VALUE_COLOR ? valueColour : varianceColour;
    CColorDialog dialog(colour, CC_FULLOPEN, this);
    // After Cancel the colour keeps its former value, and the lines below simply store that again.
    if (dialog.DoModal() == IDOK)
        colour = dialog.GetColor();
    PropertyKey& key = currentEmitter->keys[selected.index];
    (id == IDC_VALUE_COLOR ? key.value : key.variance) = ExchangeRedBlue(colour);
    KeyControl(id).Invalidate();
    RefreshKeyRow();
}

void CAdvancedEmitDlg::PickKeyFile()
{
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    const std::uint32_t code = selected.record->code;
    const PropertyKindInfo* kind = FindPropertyKind(code);
    if (!kind->pickerFilter)
        return;
    const std::string& folder = pickerFolders[code];
    CFileDialog dialog(TRUE, kind->pickerExtension, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kind->pickerFilter,
                       this);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    const std::optional<std::string> name = NameInFolder(g_editorCore, dialog.GetPathName(), folder, "folder");
    // The file dialog can change the process's current directory, so it is set back to the game
    // folder for relative paths used later.
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    // The name is stored by way of the field: its change notification runs OnKeyFieldEdited, which
    // writes the string and refreshes the row. Without a name the key stays as it was.
    if (name)
        keyStringEdit.SetWindowText(name->c_str());
}

void CAdvancedEmitDlg::OnTimeEdited()
{
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    const int typed = ParseInteger(keyTimeEdit.GetWindowText());
    const int percent = std::clamp(typed, 0, 100);
    // Typing 150 puts 100 into the field, which calls this method again; the inner call stores 1.0
    // and the outer one then stores the same value.
    if (percent != typed)
        keyTimeEdit.SetWindowText(std::to_string(percent).c_str());
    // When the slider caused the change it already stands at this position and may still be in the
    // user's grip, so it is left alone.
    if (!timeFromSlider_)
        timeSlider.SetPos(percent);
    currentEmitter->keys[selected.index].time = PercentTime(percent);
    RefreshKeyRow();
}

void CAdvancedEmitDlg::OnSliderMoved(bool released)
{
    if (!currentEmitter)
        return;
    const int position = timeSlider.GetPos();
    // Comparing with the shown text filters out repaints, and also ends the echo when OnTimeEdited
    // has just moved the slider to match the field.
    if (ParseInteger(keyTimeEdit.GetWindowText()) != position) {
        timeFromSlider_ = true;
        // This runs OnTimeEdited before returning, so the new time is already in the key when the
        // resort below needs it.
        keyTimeEdit.SetWindowText(std::to_string(position).c_str());
        timeFromSlider_ = false;
        RefreshKeyRow();
        const SelectedKey selected = FindSelectedKey();
        if (selected.record)
            ResortPropertyKeys(selected.record->code, propertyTree.GetParentItem(propertyTree.GetSelectedItem()));
    }
    // Looked up afresh, because the resort may have moved the key to another index.
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    float& time = currentEmitter->keys[selected.index].time;
    const float sliderTime = PercentTime(position);
    if (time != sliderTime) {
        time = sliderTime;
        RefreshKeyRow();
    }
    // Restarting waits for the release, so a drag does not restart the emitters at every step.
    if (released && restartOnSliderBox.GetCheck()) {
        if (restartAllBox.GetCheck())
            RestartAllParticleSystems();
        else
            RestartCurrentEmitter();
    }
}

void CAdvancedEmitDlg::OnHScroll(UINT code, UINT, CWnd* bar)
{
    // Movement during the drag arrives as custom draw notifications; this message adds the end of
    // it, the one moment when a restart is allowed.
    if (bar == &timeSlider && code == TB_ENDTRACK)
        OnSliderMoved(true);
}

bool CAdvancedEmitDlg::WarnWhenKeysFull(const PropertyRecord* record)
{
    // A null record asks about a property that is yet to be added. True means the user has been
    // warned and the caller must not insert.
    if (HasRoomForKey(*currentEmitter, record))
        return false;
    MessageBoxA(GetSafeHwnd(), "An emitter holds at most 256 values and a property at most 255", "Warning",
                MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CAdvancedEmitDlg::InsertPropertyClicked()
{
    const int selection = kindList.GetCurSel();
    if (selection < 0)
        return;
    // The list's row number is the property code, so the list must be filled in code order and
    // left unsorted.
    const auto code = static_cast<std::uint32_t>(selection);
    // The order matters: a property the emitter already has ends quietly, and the room is checked,
    // with its warning, before anything is inserted.
    if (FindProperty(*currentEmitter, code) || WarnWhenKeysFull(nullptr) || !InsertProperty(*currentEmitter, code))
        return;
    FillPropertyTree();
    // The rebuilt tree has new item handles, so the added property is found by its item data.
    // Selecting its first key then brings up the editors through the selection notification.
    for (HTREEITEM root = propertyTree.GetRootItem(); root; root = propertyTree.GetNextSiblingItem(root)) {
        if (propertyTree.GetItemData(root) != ItemValue(code, kPropertyPosition))
            continue;
        propertyTree.Expand(root, TVE_EXPAND);
        propertyTree.SelectItem(propertyTree.GetChildItem(root));
        break;
    }
}

void CAdvancedEmitDlg::InsertValueClicked()
{
    const HTREEITEM item = propertyTree.GetSelectedItem();
    if (!item)
        return;
    const std::uintptr_t value = propertyTree.GetItemData(item);
    const std::uint32_t code = ItemCode(value);
    const PropertyRecord* record = FindProperty(*currentEmitter, code);
    if (!record || IsConstantKind(code) || WarnWhenKeysFull(record) || !InsertKey(*currentEmitter, code))
        return;
    const HTREEITEM property = ItemPosition(value) == kPropertyPosition ? item : propertyTree.GetParentItem(item);
    // The item goes to the end of the list while its key sits at position 0. Selecting it makes
    // that key the followed one, and the full resort then renumbers all items: with three keys
    // before, this item ends up showing position 3 and the selection moves to wherever the new key
    // was sorted.
    const HTREEITEM added = propertyTree.InsertItem("new", property);
    propertyTree.SetItemData(added, ItemValue(code, 0));
    propertyTree.SelectItem(added);
    ResortPropertyKeys(code, property, KeyItems::All); // every key moved one place
    // The resort changes the selection silently, so the editors are filled here.
    ShowKeyEditors();
}

void CAdvancedEmitDlg::RemoveValueClicked()
{
    const SelectedKey selected = FindSelectedKey();
    if (!selected.record)
        return;
    // RemoveKey wants the position within the property, not the index in the emitter: index 15
    // with firstKey 12 gives 3.
    RemoveKey(*currentEmitter, selected.record->code, selected.index - selected.record->firstKey);
    FillPropertyTree();
    // The rebuild does not update the button for inserting a value; this call does, from the
    // selection that is left.
    RefreshKeyRow();
}
