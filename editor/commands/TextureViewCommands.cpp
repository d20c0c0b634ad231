// The texture window's zoom presets, tools, switches and whole-selection
// edits, answered by the view.
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"

#include <cstdint>

namespace {

CTextureWindow& Texture()
{
    return g_textureWindow;
}

struct ZoomCommand {
    UINT id;
    double zoom;
};

constexpr ZoomCommand kZooms[] = {
    {ID_ZOOM_0_25, 0.25}, {ID_ZOOM_0_5, 0.5}, {ID_ZOOM_0_75, 0.75}, {ID_ZOOM_1, 1.0},
    {ID_ZOOM_2, 2.0},     {ID_ZOOM_4, 4.0},   {ID_ZOOM_8, 8.0},
};

struct ToolCommand {
    UINT id;
    std::uint16_t tool;
};

constexpr ToolCommand kTools[] = {
    {ID_SELECT, kUvToolSelect},
    {ID_MOVE, kUvToolMove},
    {ID_ROTATE_SELECTION, kUvToolRotate},
    {ID_SCALE_SELECTION, kUvToolScale},
};

// A switch of the texture window; the ones that change the picture repaint it.
struct SwitchCommand {
    UINT id;
    // A pointer to the flag's member, so one handler body serves all the switches. It is applied
    // to the texture window itself, which inherits these flags.
    std::uint8_t UvEditState::*flag;
    bool repaint;
};

constexpr SwitchCommand kSwitches[] = {
    {ID_SELECT_CONNECTED, &UvEditState::selectConnected, false},
    {ID_SELECT_BY_ID, &UvEditState::selectById, false},
    {ID_ALIGN_UV_TO_PIXEL, &UvEditState::alignToPixel, false},
    {ID_HIDE_PROJECTIONS_OF_HIDDEN, &UvEditState::hideHidden, true},
    {ID_TILES, &UvEditState::tiles, true},
    {ID_TOGGLE_TEXTURE, &UvEditState::showTexture, true},
};

// Any non-zero value counts as on and becomes 0, so a flag ends as 0 or 1.
void Toggle(std::uint8_t& flag)
{
    flag = flag ? 0 : 1;
}

// The two locks are never both on: switching one on switches the other off.
void ToggleLock(std::uint8_t UvEditState::*toggled, std::uint8_t UvEditState::*other)
{
    CTextureWindow& texture = Texture();
    Toggle(texture.*toggled);
    // Only switching on touches the other lock. With the other lock on, the pair goes from 0 and 1
    // to 1 and 0; a second press gives 0 and 0.
    if (texture.*toggled)
        texture.*other = 0;
}

// One undo step, the selection measured, then the mirror or the quarter
// turn about its centre.
void EditSelectionAboutItsCentre(int code)
{
    CTextureWindow& texture = Texture();
    // The snapshot must come before the edit, or undo would return to coordinates already changed.
    texture.TakeUndoSnapshot();
    texture.DoMouseAction(kUvMeasure, 0, &texture.frame);
    // Set after the measuring pass, which is handed the same frame, and before the pass that turns
    // the selection.
    if (code == kUvRotate)
        texture.frame.angle = 90.0f;
    texture.DoMouseAction(code, 0, &texture.frame);
    texture.Invalidate(FALSE);
    g_projectionWindow.Invalidate(FALSE);
}

} // namespace

void MapTextureViewCommands(CDravolinth2000View& view)
{
    // Each handler captures a copy of its table row, so none depends on the loop's reference after
    // the loop ends.
    for (const ZoomCommand& c : kZooms)
        view.AddCommand(c.id, [c] {
            Texture().zoom = c.zoom;
            Texture().Invalidate(FALSE);
        });
    // Picking a tool only stores it in place of the one before; no repaint is asked for.
    for (const ToolCommand& c : kTools)
        view.AddCommand(c.id, [c] { Texture().tool = c.tool; });
    for (const SwitchCommand& c : kSwitches)
        view.AddCommand(c.id, [c] {
            Toggle(Texture().*c.flag);
            if (c.repaint)
                Texture().Invalidate(FALSE);
        });
    view.AddCommand(ID_LOCK_UV,
                    [] { ToggleLock(&UvEditState::lockUv, &UvEditState::lockProjectionPosition); });
    view.AddCommand(ID_LOCK_PROJECTION_POSITION,
                    [] { ToggleLock(&UvEditState::lockProjectionPosition, &UvEditState::lockUv); });
    // Only the pan goes back to zero; the zoom is left as it is.
    view.AddCommand(ID_RESET_TEXTURE_POSITION, [] {
        Texture().panX = Texture().panY = 0;
        Texture().Invalidate(FALSE);
    });
    // One function covers three edits: the code decides the last mouse action and whether the
    // angle is set.
    view.AddCommand(ID_FLIP_VERTICALLY, [] { EditSelectionAboutItsCentre(kUvMirrorU); });
    view.AddCommand(ID_FLIP_HORIZONTALLY, [] { EditSelectionAboutItsCentre(kUvMirrorV); });
    view.AddCommand(ID_ROTATE_90, [] { EditSelectionAboutItsCentre(kUvRotate); });
}
