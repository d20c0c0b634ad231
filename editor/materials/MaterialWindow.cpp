/*
 * Edits the current material through a tool dialog: most handlers store a control's value in
 * g_currentMaterial, then call UpdateFromMaterial, which shows the record again and lets
 * WriteThrough write its file. Typing differs: it changes the record alone, and the file waits
 * until the edit loses the focus or the value had to be clamped. Setting an edit's text raises the
 * same change notification as typing, so refreshing_ keeps a running refresh or write from
 * starting another. The tables at the top tie control ids to record fields, and the handlers
 * receive an index into them.
 */
#include "editor/materials/MaterialWindow.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/materials/TextEditorCommand.h"
#include "editor/materials/ValueText.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/ProcessLauncher.h"
#include "platform/win32/TextNumbers.h"
#include "platform/win32/WinPath.h"
#include "render/Material.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kLayoutKey = "MaterialWindow";
constexpr const char* kPanelKey = "Software\\Brakmoor\\Dravolinth2000\\MaterialWindow";
// LayOutPanel gives entry i to section i, so the order here has to match the order of the
// sections.
constexpr const char* kSectionNames[] = {"Values", "Textures", "Flags CheckBoxes", "End"};
constexpr int kMaxTypedChars = 15;

// Ties an edit and its spin to one float of the record. Both bounds are inclusive and hold for
// typing and spinning alike. The decimals must be enough to show one step: a divisor of 100 steps
// by 0.01 and needs two, a divisor of 1 needs none.
struct ValueField {
    int editId;
    int spinId;
    float MaterialRecord::*field;
    float low;
    float high;
    float divisor; // value of one spin step: 1 / divisor
    int decimals;  // shown with that many
};

// A row's position is its identity: the handlers get it as their index, and m_values and m_spins
// are bound in the same order.
constexpr ValueField kValueFields[6] = {
    {IDC_AMBIENT_INTENSITY, IDC_AMBIENT_INTENSITY_SPIN, &MaterialRecord::ambientIntensity, 0, 1, 100, 2},
    {IDC_BUMP_SCALE, IDC_BUMP_SCALE_SPIN, &MaterialRecord::bumpScale, 0, 1, 100, 2},
    {IDC_SPECULAR_INTENSITY, IDC_SPECULAR_INTENSITY_SPIN, &MaterialRecord::specularIntensity, 0, 1, 100, 2},
    {IDC_REFLECTION_INTENSITY, IDC_REFLECTION_INTENSITY_SPIN, &MaterialRecord::reflectionIntensity, 0, 1, 100, 2},
    {IDC_SPECULAR_POWER, IDC_SPECULAR_POWER_SPIN, &MaterialRecord::specularPower, 1, 16, 1, 0},
    {IDC_FORCE_TEXTURE_DETAIL, IDC_FORCE_TEXTURE_DETAIL_SPIN, &MaterialRecord::forcedTextureDetail, 0, 3, 1, 0},
};

// A nonzero field shows as a checked box; a click stores exactly 1 or 0.
struct FlagBox {
    int checkId;
    std::int32_t MaterialRecord::*field;
};

// The procedural box first, then the four bound flags.
constexpr FlagBox kFlagBoxes[5] = {
    {IDC_PROCEDURAL_SHADER, &MaterialRecord::procedural},
    {IDC_LIGHT_ILLUMINATION, &MaterialRecord::lightIllumination},
    {IDC_LIGHT_REFLECTION, &MaterialRecord::lightReflection},
    {IDC_CLAMP_DIFFUSE_MAP, &MaterialRecord::clampDiffuseMap},
    {IDC_NO_MIPMAPS, &MaterialRecord::noMipmaps},
};

// Position k is also the index into the record's maps, so this table and kBrowseButtonIds must
// keep the order of the kMap constants.
constexpr int kMapButtonIds[kMapCount] = {IDC_DIFFUSE_MAP, IDC_BUMP_MAP, IDC_GLOSS_MAP, IDC_REFLECTION_MAP};
constexpr int kBrowseButtonIds[kMapCount] = {IDC_BROWSE_DIFFUSE_MAP, IDC_BROWSE_BUMP_MAP, IDC_BROWSE_GLOSS_MAP,
                                             IDC_BROWSE_REFLECTION_MAP};
// "Del" of the bump, gloss and reflection maps and the names they set.
struct DeleteButton {
    int buttonId;
    int map;
    const char* name;
};
constexpr DeleteButton kDeleteButtons[3] = {
    {IDC_DELETE_BUMP_MAP, kMapBump, "common\\default_bump"},
    {IDC_DELETE_GLOSS_MAP, kMapGloss, "common\\default_gloss"},
    {IDC_DELETE_REFLECTION_MAP, kMapReflection, "common\\default_reflection"},
};
constexpr int kDividerIds[4] = {IDC_MATERIAL_DIVIDER_1, IDC_MATERIAL_DIVIDER_2, IDC_MATERIAL_DIVIDER_3,
                                IDC_MATERIAL_DIVIDER_END};

// value clamped into [low, high]; `clamped` tells whether it had to be.
float Clamp(float value, float low, float high, bool& clamped)
{
    // The bounds themselves pass unflagged: with 0 to 1, an input of 1 returns 1 and leaves
    // clamped false, while 1.7 returns 1 and sets it.
    const float result = value < low ? low : value > high ? high : value;
    clamped = result != value;
    return result;
}

bool HasSceneObjects()
{
    return SceneObjectTable.records && SceneObjectTable.count > 0;
}

// The row is tested against the table at each call, so a negative or outdated row gives null
// instead of a record outside the table.
SceneObject* CurrentSceneObject()
{
    const int row = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || row < 0 || row >= SceneObjectTable.count)
        return nullptr;
    return &SceneObjectTable.records[row];
}

// Null both without a current object and when that object has no runtime material; callers need
// only the one test.
Material* CurrentRuntimeMaterial()
{
    SceneObject* object = CurrentSceneObject();
    return object ? object->runtimeMaterial : nullptr;
}

std::string Variable(const char* name)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null;
    // unset and empty look alike to the caller.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Sets the four fields together so that they describe one and the same texture. The slot is a map
// index, or kSlotStageTexture for a texture of a shader stage.
void TakeEntry(MaterialRecord& record, const TextureEntry& entry, int slot)
{
    record.currentImage = entry.image;
    record.currentTextureName = entry.name;
    record.currentTextureHandle = entry.textureHandle;
    record.currentTextureSlot = slot;
}

} // namespace

CMaterialWindow::CMaterialWindow() : CPanelDialog(kTemplateId, kLayoutKey)
{
    MapDividers(kDividerIds);
    // The handlers run long after this loop has ended, so each lambda captures its index by value.
    for (int i = 0; i < 6; ++i) {
        MapControl(EN_CHANGE, static_cast<UINT>(kValueFields[i].editId), [this, i] { OnValueEditChange(i); });
        // Leaving an edit is what writes a typed value to the file, through the refresh.
        MapControl(EN_KILLFOCUS, static_cast<UINT>(kValueFields[i].editId), [this] { UpdateFromMaterial(); });
        // NMUPDOWN starts with its NMHDR, which is why the header pointer can be cast to the whole
        // structure for this notification.
        MapNotify(UDN_DELTAPOS, static_cast<UINT>(kValueFields[i].spinId), [this, i](NMHDR* header, LRESULT* result) {
            const LRESULT answer = OnValueSpin(i, *reinterpret_cast<NMUPDOWN*>(header));
            if (result)
                *result = answer;
        });
    }
    for (int i = 0; i < 5; ++i)
        MapControl(BN_CLICKED, static_cast<UINT>(kFlagBoxes[i].checkId), [this, i] { OnCheckBox(i); });
    for (int k = 0; k < kMapCount; ++k) {
        // The map buttons share one handler without an index: SelectTextureSlot finds out for
        // itself which button is checked.
        MapControl(BN_CLICKED, static_cast<UINT>(kMapButtonIds[k]), [this] { SelectTextureSlot(); });
        MapControl(BN_CLICKED, static_cast<UINT>(kBrowseButtonIds[k]), [this, k] { OnBrowseMap(k); });
    }
    for (const DeleteButton& button : kDeleteButtons)
        MapControl(BN_CLICKED, static_cast<UINT>(button.buttonId), [this, button] { OnDeleteMap(button.map); });
    MapControl(BN_CLICKED, IDC_SELF_ILLUMINATION_COLOR, [this] { OnPickSelfIllumination(); });
    MapControl(BN_CLICKED, IDC_REVERT_MATERIAL, [this] { RevertMaterial(); });
    MapControl(BN_CLICKED, IDC_MATERIAL_IN_NOTEPAD, [this] { OnMaterialInNotepad(); });
    MapControl(BN_CLICKED, IDC_RELOAD_MATERIAL, [this] { OnReloadMaterial(); });
}

void CMaterialWindow::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROCEDURAL_SHADER, m_procedural);
    for (int k = 0; k < kMapCount; ++k)
        DDX_Control(dx, kMapButtonIds[k], m_maps[k]);
    for (int i = 0; i < 6; ++i) {
        DDX_Control(dx, kValueFields[i].editId, m_values[i]);
        DDX_Control(dx, kValueFields[i].spinId, m_spins[i]);
    }
    // The procedural box has a member of its own, so m_flags is shifted by one against the table:
    // m_flags[0] belongs to kFlagBoxes[1].
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, kFlagBoxes[i + 1].checkId, m_flags[i]);
}

BOOL CMaterialWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    EnableWindow(g_currentMaterial ? TRUE : FALSE);
    // The spin's own position is not read; OnValueSpin uses only the step's delta, and the real
    // limits are in kValueFields.
    for (CSpinButtonCtrl& spin : m_spins)
        spin.SetRange(0, 100);
    // Comes last because it makes PanelLaidOut true, and until then OnValueEditChange ignores
    // changes of the edits.
    LayOutPanel(kPanelKey, kSectionNames);
    return TRUE;
}

void CMaterialWindow::UpdateFromMaterial()
{
    MaterialRecord* record = g_currentMaterial;
    // With refreshing_ set, this call came from a notification raised by a running refresh or
    // write, and going on would recurse.
    if (!record || !HasSceneObjects() || refreshing_ || !GetWidget())
        return;
    refreshing_ = true;
    // Setting the text runs OnValueEditChange, which parses it back into the record, so the stored
    // value takes the shown precision: 0.123 is shown as 0.12 and becomes 0.12. A stored 1.5 with
    // a limit of 1 is shown as 1.50, clamped to 1, and then shown again as 1.00.
    for (const ValueField& field : kValueFields) {
        const float shown = record->*field.field;
        SetDlgItemText(field.editId, FixedText(shown, field.decimals).c_str());
        // the change notification clamped what was shown: show what is stored
        if (record->*field.field != shown)
            SetDlgItemText(field.editId, FixedText(record->*field.field, field.decimals).c_str());
    }
    // A procedural material takes its diffuse look from the shader, so the button shows a fixed
    // caption; the map's name stays in the record and returns when the flag is cleared.
    SetDlgItemText(kMapButtonIds[kMapDiffuse],
                   record->procedural ? "<Procedural Shader>" : record->maps[kMapDiffuse].name.c_str());
    for (int k = kMapBump; k < kMapCount; ++k)
        SetDlgItemText(kMapButtonIds[k], record->maps[k].name.c_str());
    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(box.checkId, record->*box.field ? BST_CHECKED : BST_UNCHECKED);
    g_shaderWindow.ShowWindow(record->procedural ? SW_SHOW : SW_HIDE);
    if (CWnd* swatch = GetDlgItem(IDC_SELF_ILLUMINATION_COLOR))
        swatch->Invalidate();
    // Must be cleared before WriteThrough, which returns without writing while it is set.
    refreshing_ = false;
    WriteThrough();
}

void CMaterialWindow::ShowNoMaterial()
{
    if (!GetWidget())
        return;
    // Setting these texts also runs OnValueEditChange, which leaves a record alone only if
    // g_currentMaterial is null, so that pointer has to be cleared before this method is called.
    for (const ValueField& field : kValueFields)
        SetDlgItemText(field.editId, "");
    for (const int id : kMapButtonIds)
        SetDlgItemText(id, "");
    for (const FlagBox& box : kFlagBoxes)
        CheckDlgButton(box.checkId, BST_UNCHECKED);
    if (CWnd* swatch = GetDlgItem(IDC_SELF_ILLUMINATION_COLOR))
        swatch->Invalidate();
}

void CMaterialWindow::WriteThrough()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || !HasSceneObjects() || refreshing_)
        return;
    // (a message box of the write takes the focus from an edit: no refresh meanwhile)
    refreshing_ = true;
    const bool reloaded = g_editorCore.WriteMaterialFile(record, nullptr);
    refreshing_ = false;
    // The object is selected again only when the write reports a reload, and after refreshing_ is
    // cleared, so that a refresh is possible again by then.
    if (reloaded)
        g_editorCore.SelectCurrentObject();
}

void CMaterialWindow::OnValueEditChange(int index)
{
    MaterialRecord* record = g_currentMaterial;
    // Changes before the panel is laid out or after the window is destroyed are not the user's
    // typing and must not reach the record.
    if (!PanelLaidOut() || !record)
        return;
    const ValueField& field = kValueFields[index];
    const std::string text = GetDlgItemText(field.editId);
    bool clamped = false;
    const float typed =
        Clamp(static_cast<float>(ParseValueText(text, kMaxTypedChars)), field.low, field.high, clamped);
    // During a refresh the text comes from the record itself, so a difference is only rounding or
    // clamping and does not count as an edit.
    if (record->*field.field != typed && !refreshing_)
        g_editorCore.materialsChanged = 1; // in the record only, until the file is written
    record->*field.field = typed;
    // the file is written when the edit loses the focus, so a failed write is
    // told once, after the typing; a clamped value is shown and written at once
    if (clamped)
        UpdateFromMaterial();
}

// Adds the step to the stored value, not to the edit's text. A delta of 1 takes an intensity from
// 0.50 to 0.51 and a specular power from 8 to 9; at 16 the sum of 17 is clamped back to 16. The
// clamped flag is not needed, since the refresh follows either way.
LRESULT CMaterialWindow::OnValueSpin(int index, const NMUPDOWN& step)
{
    MaterialRecord* record = g_currentMaterial;
    if (!record)
        return 0;
    const ValueField& field = kValueFields[index];
    bool clamped = false;
    record->*field.field = Clamp(record->*field.field + static_cast<float>(step.iDelta) / field.divisor, field.low,
                                 field.high, clamped);
    UpdateFromMaterial();
    return 0;
}

void CMaterialWindow::OnCheckBox(int index)
{
    if (MaterialRecord* record = g_currentMaterial)
        record->*kFlagBoxes[index].field = IsDlgButtonChecked(kFlagBoxes[index].checkId) == BST_CHECKED ? 1 : 0;
    // For the procedural box this refresh also changes the diffuse caption and shows or hides the
    // shader window.
    UpdateFromMaterial();
}

void CMaterialWindow::OnBrowseMap(int map)
{
    g_browseImagesWindow.OpenForMode(map, -1);
}

void CMaterialWindow::OnDeleteMap(int map)
{
    MaterialRecord* record = g_currentMaterial;
    if (!record)
        return;
    // A map that has no row in the table, such as the diffuse map, keeps its entry and only gets
    // the refresh.
    for (const DeleteButton& button : kDeleteButtons) {
        if (button.map != map)
            continue;
        TextureEntry& entry = record->maps[map];
        entry.name = button.name;
        // a new name: its picture is taken again, and the old one is no longer edited
        entry.flags = static_cast<std::uint16_t>((entry.flags | kTextureNeedsRefresh) & ~kTextureChanged);
    }
    UpdateFromMaterial();
}

// Copies the texture behind the checked map button into the record's current texture fields, then
// updates the projection and texture windows. If no usable texture is found, the fields keep their
// former values and the windows are still updated.
void CMaterialWindow::SelectTextureSlot()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record || !HasSceneObjects() || !GetWidget())
        return;
    for (int k = 0; k < kMapCount; ++k) {
        if (IsDlgButtonChecked(kMapButtonIds[k]) != BST_CHECKED)
            continue;
        // For a procedural material the diffuse button stands for the texture selected in the
        // shader window. That selection may be empty or beyond the record's present stages, so
        // both indices are checked before use.
        if (k == kMapDiffuse && record->procedural) {
            const int stage = g_shaderWindow.SelectedStage();
            const int texture = g_shaderWindow.SelectedStageTexture();
            if (stage < 0 || stage >= record->stageCount || texture < 0
                || texture >= record->stages[stage].textureCount)
                continue;
            const TextureEntry& entry = record->stages[stage].textures[texture];
            // A stage texture with handle -1 is passed over, which leaves the previous texture
            // current.
            if (entry.textureHandle == -1)
                continue;
            TakeEntry(*record, entry, kSlotStageTexture);
            // The stage fields are set only here; after a plain map is taken they hold older
            // values, so currentTextureSlot tells whether they apply.
            record->currentStage = stage;
            record->currentStageTexture = texture;
        } else {
            TakeEntry(*record, record->maps[k], k);
        }
    }
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    // Zoom and pan are reset only for a different image, so choosing the same one again keeps the
    // user's view.
    if (record->currentImage != lastShownImage_) {
        g_textureWindow.zoom = 1.0;
        g_textureWindow.panX = 0;
        g_textureWindow.panY = 0;
        lastShownImage_ = record->currentImage;
    }
    g_textureWindow.EnableWindow(HasCurrentMaterial() ? TRUE : FALSE);
    g_textureWindow.Invalidate();
}

COLORREF CMaterialWindow::PickColor(COLORREF initial)
{
    // CC_RGBINIT makes the dialog start from the given colour; without it the initial value would
    // be ignored.
    CColorDialog dialog(initial, CC_FULLOPEN | CC_RGBINIT, this);
    dialog.DoModal();
    return dialog.GetColor();
}

void CMaterialWindow::OnPickSelfIllumination()
{
    MaterialRecord* record = g_currentMaterial;
    if (!record)
        return;
    std::uint8_t* rgb = record->selfIllumination;
    // RGB puts red in the lowest byte: 255, 128, 0 becomes 0x000080FF, and the three Get macros
    // split it up again in that order. After Cancel the same bytes are stored back and the refresh
    // still runs.
    const COLORREF chosen = PickColor(RGB(rgb[0], rgb[1], rgb[2]));
    rgb[0] = GetRValue(chosen);
    rgb[1] = GetGValue(chosen);
    rgb[2] = GetBValue(chosen);
    UpdateFromMaterial();
}

void CMaterialWindow::RevertMaterial()
{
    Material* runtime = CurrentRuntimeMaterial();
    if (!runtime)
        return;
    const MaterialRecord* record = g_currentMaterial;
    // The record's own backup is preferred; with no record, or none noted in it, the backup is
    // looked up by the runtime material's name. Restoring has to precede the reload, which is to
    // pick up the restored material.
    RestoreMaterialBackup(record && !record->backup.file.empty() ? record->backup
                                                                 : ResolveMaterialBackup(runtime->name));
    OnReloadMaterial();
}

void CMaterialWindow::OnReloadMaterial()
{
    // The object is selected again only if the reload reports success; otherwise the selection is
    // left as it was.
    if (g_editorCore.ReloadCurrentMaterial())
        g_editorCore.SelectCurrentObject();
}

void CMaterialWindow::OnMaterialInNotepad()
{
    Material* runtime = CurrentRuntimeMaterial();
    if (!runtime)
        return;
    // The path is made absolute, and its "." and ".." parts are removed by text alone, without
    // following links on disk.
    const std::string file = std::filesystem::absolute(ToPosixPath(runtime->name)).lexically_normal().string();
    std::string tried;
    // Candidates are tried in the order given and the first that starts ends the search. One
    // without arguments cannot be started, but its description still joins the list in the error
    // message.
    for (const TextEditorCommand& command :
         TextEditorCommands(file, Variable("VISUAL"), Variable("EDITOR"), ProgramInstalled)) {
        if (!command.arguments.empty() && StartProcess(command.arguments, false))
            return;
        tried += "\n" + command.description;
    }
    ShowEditorError("No text editor could be started for \"" + file + "\". Tried:" + tried);
}

void CMaterialWindow::OnDrawItem(int id, DRAWITEMSTRUCT* item)
{
    if (id == IDC_SELF_ILLUMINATION_COLOR) {
        if (const MaterialRecord* record = g_currentMaterial) {
            const std::uint8_t* rgb = record->selfIllumination;
            CDC::FromHandle(item->hDC)->FillSolidRect(item->rcItem, RGB(rgb[0], rgb[1], rgb[2]));
        }
        // Drawn after the fill, which would otherwise cover it. The rectangle is a copy shrunk by
        // 2 pixels on each side, so a 40 by 20 swatch gets a 36 by 16 frame.
        if (item->itemState & ODS_FOCUS) {
            CRect frame(item->rcItem);
            frame.DeflateRect(2, 2);
            CDC::FromHandle(item->hDC)->DrawFocusRect(frame);
        }
        return;
    }
    CPanelDialog::OnDrawItem(id, item);
}
