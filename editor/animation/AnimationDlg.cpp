/*
 * Runs the Animation dialog's tree and detail panel, which edit sound and particle events directly
 * in the clip that g_editorCore holds. FillTree takes that clip over and adds rows tagged with
 * event ids; selecting a row sends TVN_SELCHANGED, and UpdateDetailPanel copies the event into the
 * controls. Typing goes the other way: change notifications reach ApplyPanelToEvent, which writes
 * the controls into the event and refreshes its row. The updating flag keeps the first path from
 * setting off the second. ClassifyItem must run before the row flags are read, since they describe
 * the item classified last, which need not be the selected one.
 */
#include "editor/animation/AnimationDlg.h"

#include "editor/animation/AnimationCalls.h"
#include "editor/animation/EventTexts.h"
#include "editor/app/AutoFocusOff.h"
#include "editor/app/EditorCore.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/resources/Resource.h"
#include "editor/view3d/FunctionWindow.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/KeyframeAnimation.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/TextNumbers.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <strings.h>

namespace {

// ShowPanel shows or hides these groups by the kind of the selected row. The controls here serve
// both kinds of event; the two groups below belong to one kind each.
constexpr int kEventRowControls[] = {IDC_ENTRY_TIME_LABEL, IDC_ENTRY_TIME,        IDC_ENTRY_FILE_LABEL,
                                     IDC_ENTRY_FILE,       IDC_BROWSE_SOUND_FILE, IDC_USE_ANIMATION_TIME};
constexpr int kParticleRowControls[] = {IDC_ANIMATION_EMITTER, IDC_ANIMATION_EMITTER_LABEL};
constexpr int kSoundRowControls[] = {IDC_SOUND_GROUP,       IDC_SOUND_PARAMETER_1_LABEL, IDC_SOUND_PARAMETER_2_LABEL,
                                     IDC_LOOP_COUNT_LABEL,  IDC_3D_SOUND,                IDC_SOUND_PARAMETER_1,
                                     IDC_SOUND_PARAMETER_2, IDC_LOOP_COUNT};
// IDC_ENTRY_TIME is left out because its changes go through OnTimeChanged, which checks the number
// before applying the panel.
constexpr int kPanelEdits[] = {IDC_ENTRY_FILE, IDC_SOUND_PARAMETER_1, IDC_SOUND_PARAMETER_2, IDC_LOOP_COUNT};

// An empty prefix matches any text, and "gun" matches "Gun_L" as well as "GUN".
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The clip object of the attachment row's mesh object; -1 when the animated
// object has none of that name (or there is no such row).
int AttachmentClipObject(int row)
{
    // The row leads to a mesh object through the attachment table, and that object's name leads to
    // the clip object. Mesh and clip number their objects separately, so the mesh index must not
    // be stored in an event. A combo box without a selection gives row -1, which ends here too.
    const EditorCore& core = g_editorCore;
    if (row < 0 || row >= AttachmentTable.count || !core.mesh || !core.animationManager)
        return -1;
    const int meshObject = AttachmentTable.records[row].meshObjectIndex;
    if (meshObject < 0 || meshObject >= core.mesh->GetObjectCount())
        return -1;
    int clipIndex = -1;
    int objectIndex = -1;
    if (!core.animationManager->FindObject(core.mesh->GetObjectName(meshObject), clipIndex, objectIndex))
        return -1;
    return clipIndex == -1 ? -1 : objectIndex;
}

// The typed time in seconds; false when a float cannot hold it (beyond its
// range, infinite or not a number).
bool TypedTime(const std::string& text, float& seconds)
{
    seconds = static_cast<float>(TypedNumber(text));
    return std::isfinite(seconds);
}

// Whether the clip scaled by the factor keeps finite times and, where it had
// a length, a length of full precision (not zero nor subnormal) that the
// Functions window's time slider can hold.
bool KeepsTimes(const KeyframeAnimation& clip, float factor)
{
    const auto finite = [factor](float time) { return std::isfinite(time * factor); };
    const float length = clip.GetLength() * factor;
    // A length of 2 scaled by 1e-39 gives 2e-39, below the smallest normal float (about 1.18e-38),
    // and is refused. A clip whose length was already 0 passes this test, as it has no precision
    // to lose.
    if (!std::isfinite(length) || (clip.GetLength() > 0.0f && !std::isnormal(length)) ||
        !CFunctionWindow::CanShowClipLength(length))
        return false;
    for (const KeyTrack track : {kScaleTrack, kTranslationTrack, kRotationTrack})
        for (int i = 0; i < clip.GetObjectCount(); ++i) {
            const float* times = clip.GetKeyTimes(track, i);
            if (!std::all_of(times, times + clip.GetKeyCount(track, i), finite))
                return false;
        }
    // Event times are tested beside the key times because OnRescale multiplies them by the same
    // factor.
    for (int i = 0; i < clip.GetSoundEventCount(); ++i)
        if (!finite(clip.GetSoundEvent(i)->time))
            return false;
    for (int i = 0; i < clip.GetParticleEventCount(); ++i)
        if (!finite(clip.GetParticleEvent(i)->time))
            return false;
    return true;
}

} // namespace

CAnimationDlg::CAnimationDlg()
{
    MapNotify(TVN_SELCHANGED, IDC_ANIMATION_TREE, [this](NMHDR*, LRESULT*) { UpdateDetailPanel(); });
    MapControl(BN_CLICKED, IDC_INSERT_ENTRY, [this] { OnInsert(); });
    MapControl(BN_CLICKED, IDC_REMOVE_ENTRY, [this] { OnRemove(); });
    MapControl(BN_CLICKED, IDC_BROWSE_SOUND_FILE, [this] { OnBrowse(); });
    MapControl(BN_CLICKED, IDC_USE_ANIMATION_TIME, [this] { OnUseAnimationTime(); });
    MapControl(BN_CLICKED, IDC_RESCALE, [this] { OnRescale(); });
    MapControl(BN_CLICKED, IDC_OPEN_ANIMATION, [this] { OnOpenAnimation(); });
    MapControl(BN_CLICKED, IDC_SAVE_ANIMATION, [this] { OnSaveAnimation(); });
    MapControl(BN_CLICKED, IDC_SAVE_ANIMATION_AS, [this] { OnSaveAnimationAs(); });
    MapControl(BN_CLICKED, IDC_CLOSE_ANIMATION, [this] { OnCloseAnimation(); });
    MapControl(BN_CLICKED, IDC_3D_SOUND, [this] { ApplyPanelToEvent(); });
    // SetDlgItemText on an edit control raises EN_CHANGE just as typing does. OnBrowse's sound
    // branch and OnUseAnimationTime rely on this to get their text into the event, while
    // UpdateDetailPanel has to suppress it.
    MapControl(EN_CHANGE, IDC_ENTRY_TIME, [this] { OnTimeChanged(); });
    for (int edit : kPanelEdits)
        MapControl(EN_CHANGE, static_cast<UINT>(edit), [this] { ApplyPanelToEvent(); });
    // A choice from the drop-down list arrives as a selection change.
    for (int code : {CBN_CLOSEUP, CBN_EDITCHANGE, CBN_SELCHANGE})
        MapControl(code, IDC_ANIMATION_EMITTER, [this] { ApplyPanelToEvent(); });
}

BOOL CAnimationDlg::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

// Ties the two members to their control windows, so they can't be used before the dialog has a
// window; FillTree and UpdateDetailPanel test GetSafeHwnd for that reason.
void CAnimationDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_ANIMATION_EMITTER, particleCombo);
    DDX_Control(dx, IDC_ANIMATION_TREE, tree);
}

void CAnimationDlg::FillTree()
{
    // The clip is taken over before the window test, so the dialog drops its pointer to a replaced
    // or freed clip even when it has no window. Callers that changed the clip themselves must set
    // clipChanged again afterwards, as OnRescale does.
    clipChanged = false; // a clip as it was read
    clip = g_editorCore.animationClip;
    if (!GetSafeHwnd())
        return;
    tree.DeleteAllItems();
    soundsNode = tree.InsertItem("Sounds");
    // Without attachments there is no Particles node, and the clip's particle events get no rows.
    // The null node is what the other methods test for.
    particlesNode = AttachmentTable.count > 0 ? tree.InsertItem("Particles") : nullptr;
    particleCombo.ResetContent();
    if (!clip) {
        SetWindowText("Animation");
        UpdateDetailPanel();
        tree.EnableWindow(FALSE);
        return;
    }
    if (particlesNode) {
        // Entries are added in table order because ApplyToParticleEvent uses the combo box index
        // as the attachment row.
        for (int row = 0; row < AttachmentTable.count; ++row)
            particleCombo.AddString(AttachmentTable.records[row].objectName.c_str());
        particleCombo.SetCurSel(0);
        particleCombo.EnableWindow(TRUE);
        AddEventRows(particlesNode, clip->GetParticleEventCount());
    } else {
        particleCombo.EnableWindow(FALSE);
    }
    AddEventRows(soundsNode, clip->GetSoundEventCount());
    // String 0 of the clip is its file path, the same one that OnSaveAnimation writes to.
    SetWindowText(("Animation - " + PathAsOnDisk(clip->GetString(0))).c_str());
    UpdateDetailPanel();
    tree.EnableWindow(TRUE);
}

void CAnimationDlg::AddEventRows(HTREEITEM node, int count)
{
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        HTREEITEM row = tree.InsertItem("", node);
        // The row keeps the event's id, not its index, because sorting reorders the rows and
        // removing an event can shift the indices of others. The tag has to be set before
        // RefreshItemText, which finds the event by it.
        const std::int32_t tag = node == soundsNode ? clip->GetSoundEvent(i)->id : clip->GetParticleEvent(i)->id;
        tree.SetItemData(row, static_cast<std::uint32_t>(tag));
        RefreshItemText(row);
    }
    tree.Expand(node, TVE_EXPAND);
    // Sorting goes by row text, so it comes after the rows have been given theirs.
    tree.SortChildren(node);
}

void CAnimationDlg::ClassifyItem(HTREEITEM item)
{
    HTREEITEM parent = item ? tree.GetParentItem(item) : nullptr;
    // The node is tested for null because a top-level item has a null parent: without the test,
    // the Sounds node would count as a particle row whenever there is no Particles node.
    particleRow = item && particlesNode && parent == particlesNode;
    soundRow = item && soundsNode && parent == soundsNode;
    eventRow = item && parent;
}

void CAnimationDlg::RefreshItemText(HTREEITEM item)
{
    if (!clip)
        return;
    // This overwrites the row flags with those of the given item, so a caller that needs the
    // selection's flags afterwards must classify again.
    ClassifyItem(item);
    const auto tag = static_cast<std::uint32_t>(tree.GetItemData(item));
    if (particleRow) {
        if (const int i = FindParticleEvent(tag); i >= 0)
            tree.SetItemText(item, ParticleRowText(*clip->GetParticleEvent(i), *clip).c_str());
    } else if (soundRow) {
        if (const int i = FindSoundEvent(tag); i >= 0)
            tree.SetItemText(item, SoundRowText(*clip->GetSoundEvent(i)).c_str());
    }
}

int CAnimationDlg::FindParticleEvent(std::uint32_t tag) const
{
    // Ids are compared as unsigned 32-bit values, the form in which AddEventRows and
    // AddSelectedRow store them; an id of -1 is matched as 4294967295. Having no clip gives -1
    // like an unknown tag.
    for (int i = 0; clip && i < clip->GetParticleEventCount(); ++i)
        if (static_cast<std::uint32_t>(clip->GetParticleEvent(i)->id) == tag)
            return i;
    return -1;
}

int CAnimationDlg::FindSoundEvent(std::uint32_t tag) const
{
    for (int i = 0; clip && i < clip->GetSoundEventCount(); ++i)
        if (static_cast<std::uint32_t>(clip->GetSoundEvent(i)->id) == tag)
            return i;
    return -1;
}

void CAnimationDlg::UpdateDetailPanel()
{
    if (!GetSafeHwnd())
        return;
    // Filling the edits raises EN_CHANGE one control at a time. Without this flag the first of
    // them would write a half-filled panel, still holding the previous event's values, into the
    // newly selected event.
    updating = true;
    ClassifyItem(tree.GetSelectedItem());
    for (int id : {IDC_INSERT_ENTRY, IDC_SAVE_ANIMATION, IDC_SAVE_ANIMATION_AS})
        GetDlgItem(id)->EnableWindow(clip != nullptr);
    GetDlgItem(IDC_REMOVE_ENTRY)->EnableWindow(eventRow);
    ShowPanel();
    if (particleRow)
        ShowParticleEvent();
    else if (soundRow)
        ShowSoundEvent();
    updating = false;
}

void CAnimationDlg::ShowPanel()
{
    auto show = [this](std::span<const int> ids, bool on) {
        for (int id : ids)
            GetDlgItem(id)->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(kEventRowControls, eventRow);
    show(kParticleRowControls, particleRow);
    show(kSoundRowControls, soundRow);
}

void CAnimationDlg::ShowParticleEvent()
{
    const int i = FindParticleEvent(static_cast<std::uint32_t>(tree.GetItemData(tree.GetSelectedItem())));
    if (i < 0)
        return;
    const ParticleTrackEvent& event = *clip->GetParticleEvent(i);
    SetDlgItemText(IDC_ENTRY_TIME, FormatEventNumber(event.time).c_str());
    // The unsigned comparison also rejects an index of -1, which is stored as 4294967295.
    const bool named = event.objectIndex < static_cast<std::uint32_t>(clip->GetObjectCount());
    const char* object = named ? clip->GetObjectName(static_cast<int>(event.objectIndex)) : nullptr;
    int entry = -1;
    for (int k = 0; entry < 0 && k < particleCombo.GetCount(); ++k) {
        std::string text;
        particleCombo.GetLBText(k, text);
        if (StartsWithNoCase(text, object ? object : ""))
            entry = k;
    }
    // An entry still at -1 clears the selection, and ApplyToParticleEvent then leaves the event's
    // object alone.
    particleCombo.SetCurSel(entry);
    SetDlgItemText(IDC_ENTRY_FILE, event.GetName());
}

void CAnimationDlg::ShowSoundEvent()
{
    const int i = FindSoundEvent(static_cast<std::uint32_t>(tree.GetItemData(tree.GetSelectedItem())));
    if (i < 0)
        return;
    const SoundTrackEvent& event = *clip->GetSoundEvent(i);
    SetDlgItemText(IDC_ENTRY_TIME, FormatEventNumber(event.time).c_str());
    SetDlgItemText(IDC_ENTRY_FILE, event.GetName());
    ShowSoundLabels(event.kind == 1);
    CheckDlgButton(IDC_3D_SOUND, event.kind == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The unsigned fields are shown as signed numbers and cast back when applied, so 4294967295
    // appears as -1 and typing -1 stores the same bits again.
    SetDlgItemText(IDC_SOUND_PARAMETER_1, FormatEventNumber(static_cast<int>(event.parameter1)).c_str());
    SetDlgItemText(IDC_SOUND_PARAMETER_2, FormatEventNumber(static_cast<int>(event.parameter2)).c_str());
    SetDlgItemText(IDC_LOOP_COUNT, FormatEventNumber(static_cast<int>(event.loopCount)).c_str());
}

void CAnimationDlg::ShowSoundLabels(bool threeD)
{
    SetDlgItemText(IDC_SOUND_PARAMETER_1_LABEL, threeD ? "3D Range" : "2D Volume");
    SetDlgItemText(IDC_SOUND_PARAMETER_2_LABEL, threeD ? "3D Falloff" : "2D Panning");
}

void CAnimationDlg::ApplyPanelToEvent()
{
    if (updating || !clip || !GetSafeHwnd())
        return;
    ClassifyItem(tree.GetSelectedItem());
    // a name typed with '/' is kept in the Windows form
    const std::string fileName = WindowsFormOf(GetDlgItemText(IDC_ENTRY_FILE));
    if (particleRow)
        ApplyToParticleEvent(fileName);
    else if (soundRow)
        ApplyToSoundEvent(fileName);
}

void CAnimationDlg::OnTimeChanged()
{
    if (updating || !clip || !GetSafeHwnd())
        return;
    ClassifyItem(tree.GetSelectedItem());
    float time = 0;
    if (eventRow && !TypedTime(GetDlgItemText(IDC_ENTRY_TIME), time)) {
        // the event keeps its time, and the edit shows it again
        MessageBoxA(GetSafeHwnd(), "Time must be a finite number", "Dravolinth", MB_ICONEXCLAMATION);
        // Refilling the panel restores the old number with updating set, so the restored text does
        // not come back through this handler.
        UpdateDetailPanel();
        return;
    }
    ApplyPanelToEvent();
}

void CAnimationDlg::ApplyToParticleEvent(const std::string& fileName)
{
    HTREEITEM row = tree.GetSelectedItem();
    const int i = FindParticleEvent(static_cast<std::uint32_t>(tree.GetItemData(row)));
    if (i < 0)
        return;
    ParticleTrackEvent& event = *clip->GetParticleEvent(i);
    // The copy lets clipChanged be set for a real difference only, as notifications also arrive
    // when nothing has changed. The flag is combined with |= so that earlier unsaved edits stay
    // recorded.
    const ParticleTrackEvent before = event;
    // Without a chosen attachment (or one the clip lacks) the event keeps its object.
    if (const int object = AttachmentClipObject(particleCombo.GetCurSel()); object >= 0)
        event.objectIndex = static_cast<std::uint32_t>(object);
    event.SetName(fileName.empty() ? nullptr : fileName.c_str());
    // A time that does not fit a float is passed over silently here, so a change to another
    // control never disturbs the stored time; OnTimeChanged is where the user is told.
    if (float time = 0; TypedTime(GetDlgItemText(IDC_ENTRY_TIME), time))
        event.time = time;
    clipChanged |= event.objectIndex != before.objectIndex || event.name != before.name || event.time != before.time;
    RefreshItemText(row);
    tree.SortChildren(particlesNode);
}

void CAnimationDlg::ApplyToSoundEvent(const std::string& fileName)
{
    HTREEITEM row = tree.GetSelectedItem();
    const int i = FindSoundEvent(static_cast<std::uint32_t>(tree.GetItemData(row)));
    if (i < 0)
        return;
    SoundTrackEvent& event = *clip->GetSoundEvent(i);
    const SoundTrackEvent before = event;
    event.SetName(fileName.c_str());
    if (float time = 0; TypedTime(GetDlgItemText(IDC_ENTRY_TIME), time))
        event.time = time;
    event.kind = IsDlgButtonChecked(IDC_3D_SOUND) ? 1 : 0;
    // Ticking or clearing the 3D box changes what the two parameters mean, so their labels follow
    // at once without refilling the panel.
    ShowSoundLabels(event.kind == 1);
    event.parameter1 = static_cast<std::uint32_t>(TextToInt(GetDlgItemText(IDC_SOUND_PARAMETER_1).c_str()));
    event.parameter2 = static_cast<std::uint32_t>(TextToInt(GetDlgItemText(IDC_SOUND_PARAMETER_2).c_str()));
    event.loopCount = static_cast<std::uint32_t>(TextToInt(GetDlgItemText(IDC_LOOP_COUNT).c_str()));
    clipChanged |= event.kind != before.kind || event.parameter1 != before.parameter1 ||
                   event.parameter2 != before.parameter2 || event.loopCount != before.loopCount ||
                   event.time != before.time || event.name != before.name;
    RefreshItemText(row);
    tree.SortChildren(soundsNode);
}

void CAnimationDlg::OnInsert()
{
    if (!clip)
        return;
    HTREEITEM selected = tree.GetSelectedItem();
    HTREEITEM parent = selected ? tree.GetParentItem(selected) : nullptr;
    // Either the section's node or one of its event rows may be selected; with neither, nothing is
    // inserted.
    if (particlesNode && selected && (selected == particlesNode || parent == particlesNode))
        InsertParticleEvent();
    else if (selected && (selected == soundsNode || parent == soundsNode))
        InsertSoundEvent();
    UpdateDetailPanel();
}

void CAnimationDlg::InsertParticleEvent()
{
    // A new particle event starts on the object of the first attachment row, and is refused when
    // the clip has no object of that name.
    const int object = AttachmentClipObject(0);
    if (object < 0) {
        MessageBoxA(GetSafeHwnd(), "(anim_num == -1)", nullptr, MB_OK);
        return;
    }
    clip->AddParticleEvent(nullptr, 0.0f, static_cast<std::uint32_t>(object));
    // The id is read from the last event, which relies on the clip appending new events at the
    // end.
    AddSelectedRow(particlesNode, clip->GetParticleEvent(clip->GetParticleEventCount() - 1)->id);
}

void CAnimationDlg::InsertSoundEvent()
{
    clip->AddSound3DEvent("", 100, 200, 1, 0.0f);
    AddSelectedRow(soundsNode, clip->GetSoundEvent(clip->GetSoundEventCount() - 1)->id);
}

void CAnimationDlg::AddSelectedRow(HTREEITEM node, std::int32_t tag)
{
    clipChanged = true;
    HTREEITEM row = tree.InsertItem("", node);
    // The tag must be in place before SelectItem, whose selection notice makes UpdateDetailPanel
    // look the event up by it.
    tree.SetItemData(row, static_cast<std::uint32_t>(tag));
    tree.Expand(node, TVE_EXPAND);
    tree.SortChildren(node);
    tree.SelectItem(row);
    RefreshItemText(row);
}

void CAnimationDlg::OnRemove()
{
    HTREEITEM row = tree.GetSelectedItem();
    ClassifyItem(row);
    if (!clip || !eventRow)
        return;
    const auto tag = static_cast<std::uint32_t>(tree.GetItemData(row));
    if (particleRow) {
        const int i = FindParticleEvent(tag);
        if (i < 0)
            return;
        // The event goes before its row, so a tag that is not found returns above with tree and
        // clip both untouched.
        clip->EraseParticleEvent(i);
    } else if (soundRow) {
        const int i = FindSoundEvent(tag);
        if (i < 0)
            return;
        clip->EraseSoundEvent(i);
    }
    clipChanged = true;
    tree.DeleteItem(row);
    UpdateDetailPanel();
}

void CAnimationDlg::OnBrowse()
{
    ClassifyItem(tree.GetSelectedItem());
    if (particleRow)
        OpenBrowseWindowForAnimation();
    else if (soundRow)
        BrowseForSound();
}

void CAnimationDlg::BrowseForSound()
{
    EditorCore& core = g_editorCore;
    AutoFocusOff focus;
    CFileDialog dialog(TRUE, ".wav", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Sound (*.wav)|*.wav||", this);
    // The dialog keeps only a pointer to this text, so the string must live until DoModal returns.
    const std::string start = lastSoundFolder.empty() ? core.soundsFolder : lastSoundFolder;
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    if (dialog.DoModal() == IDOK) {
        const std::string path = dialog.GetPathName();
        // made relative without its extension
        const std::string name = core.MakeSoundRelative(path) + ".wav";
        const std::size_t slash = path.find_last_of('\\');
        lastSoundFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        // A file dialog can change the process's current directory, so it is set back to the game
        // folder on which relative paths depend.
        SetCurrentDirectoryA(core.gameFolder.c_str());
        SetDlgItemText(IDC_ENTRY_FILE, name.c_str());
    }
}

void CAnimationDlg::OnUseAnimationTime()
{
    SetDlgItemText(IDC_ENTRY_TIME, FormatEventNumber(g_editorCore.animationTime).c_str());
}

void CAnimationDlg::OnRescale()
{
    if (!clip)
        return;
    const std::string text = GetDlgItemText(IDC_RESCALE_RATIO);
    if (text.empty())
        return;
    const double typed = TypedNumber(text);
    // beyond the float range the clip's factor would be infinite
    const float ratio = typed > 0.0 && typed <= std::numeric_limits<float>::max() ? static_cast<float>(typed) : 0.0f;
    if (!(ratio > 0.0f) || !KeepsTimes(*clip, ratio)) {
        MessageBoxA(GetSafeHwnd(), "Ratio must be > 0", "Dravolinth", MB_ICONEXCLAMATION);
        return;
    }
    clip->Rescale(ratio);
    g_editorCore.animationLength = g_editorCore.animationManager->GetShortestClipLength();
    for (int i = 0; i < clip->GetSoundEventCount(); ++i)
        clip->GetSoundEvent(i)->time *= ratio;
    for (int i = 0; i < clip->GetParticleEventCount(); ++i)
        clip->GetParticleEvent(i)->time *= ratio;
    UpdateFunctionWindowAnimationTime();
    FillTree();
    // Set last because FillTree clears the flag; in the other order the rescaled clip could be
    // dropped without the question about saving.
    clipChanged = true;
}
