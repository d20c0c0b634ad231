/*
 * Checks which command target answers each command id found in the main menu, the accelerator
 * table and two toolbars. The ids are gathered from the resources, and each is offered in turn to
 * the active view, the active document, the main frame and the application of a started editor.
 * The first whose own map takes it is compared with a table of exceptions, and an id without a row
 * there is expected to belong to the view. A new menu item or key handled outside the view
 * therefore needs a row in that table.
 */
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/MainFrame.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/View.h"

#include <map>
#include <set>

namespace {

// Nobody stands for a command that none of the four targets answers, which is the expected result
// for some ids.
enum class Owner { View, Document, Frame, Application, Nobody };

struct CommandOwner {
    UINT id;
    Owner owner;
    int pendingIssue; // the issue that adds the handler; its landing removes the mark
};

// The commands not answered by the view; every other id of the menu, the
// accelerators and both toolbars is the view's.
constexpr CommandOwner kOtherOwners[] = {
    {ID_FILE_OPEN, Owner::Document, 0},
    {ID_FILE_SAVE, Owner::Document, 0},
    {ID_FILE_SAVE_AS, Owner::Document, 0},
    {ID_FILE_MRU_FILE1, Owner::Application, 0},
    {ID_APP_EXIT, Owner::Application, 0},
    {ID_APP_ABOUT, Owner::Application, 0},
    {ID_VIEW_TOOLBAR, Owner::Frame, 0},
    {ID_VIEW_STATUS_BAR, Owner::Frame, 0},
    {ID_GENERATE_CLIPBOARD_THUMBNAIL, Owner::Frame, 0},
    {ID_GENERATE_THUMBNAIL, Owner::Frame, 0},
    {ID_REMAP_3D_VIEW, Owner::Nobody, 0},
    {ID_EDIT_COPY, Owner::Nobody, 0},
    {ID_EDIT_CUT, Owner::Nobody, 0},
    {ID_EDIT_PASTE, Owner::Nobody, 0},
    {ID_NEXT_PANE, Owner::Nobody, 0},
    {ID_PREV_PANE, Owner::Nobody, 0},
};

// Every command id of the menu bar, the accelerator table and both toolbars.
std::set<UINT> ResourceCommands()
{
    // A set, because one command can sit in the menu, on a key and on a toolbar button; it is then
    // checked once.
    std::set<UINT> ids;
    // Popups and separators are skipped because they send no command of their own.
    for (const MenuItemResource& item : FindMenuResource(IDR_MAINFRAME)->items)
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id != 0)
            ids.insert(item.id);
    for (const AcceleratorResource& entry : FindAcceleratorResource(IDR_MAINFRAME)->entries)
        ids.insert(entry.command);
    for (UINT toolbar : {IDR_MAINFRAME, IDR_MESHBAR})
        for (UINT button : FindToolbarResource(toolbar)->buttons)
            if (button != 0)
                ids.insert(button);
    return ids;
}

// Gives the owners as text, so that a failed comparison prints "document" and not a bare enum
// value.
const char* NameOf(Owner owner)
{
    switch (owner) {
    case Owner::View: return "view";
    case Owner::Document: return "document";
    case Owner::Frame: return "frame";
    case Owner::Application: return "application";
    case Owner::Nobody: return "nobody";
    }
    return "?";
}

class CommandOwnersTest : public EditorStartTest {
protected:
    // The first of the routing order whose own map carries the command out.
    Owner Answering(UINT id)
    {
        // The active view and document are looked up on each call, so the editor must have been
        // started before this runs.
        CFrameWnd& frame = *g_mainFrame;
        const std::pair<CCmdTarget*, Owner> order[] = {
            {frame.GetActiveView(), Owner::View},
            {frame.GetActiveDocument(), Owner::Document},
            {&frame, Owner::Frame},
            {app.get(), Owner::Application},
        };
        // The qualified call bypasses a target's override of OnCmdMsg. A virtual call on the frame
        // could route the id onwards and credit the frame with another target's handler. The Probe
        // pass is used in place of Execute because the ids include ones such as ID_APP_EXIT. A
        // null target is passed over.
        for (const auto& [target, owner] : order)
            if (target && target->CCmdTarget::OnCmdMsg(id, CommandPass::Probe, nullptr))
                return owner;
        return Owner::Nobody;
    }
};

} // namespace

TEST_F(CommandOwnersTest, EveryCommandOfTheMenuKeysAndToolbarsGoesToItsClass)
{
    ASSERT_TRUE(Start());
    const std::set<UINT> ids = ResourceCommands();
    std::map<UINT, CommandOwner> table;
    for (const CommandOwner& c : kOtherOwners)
        table[c.id] = c;
    // Catches stale rows: an exception whose id has left the resources would otherwise never be
    // compared. The first recent-file id is exempt, so it need not appear in them.
    for (const auto& [id, entry] : table)
        EXPECT_TRUE(ids.count(id) || id == ID_FILE_MRU_FILE1) << id << " is in no menu, key or toolbar";
    for (UINT id : ids) {
        const auto found = table.find(id);
        // ID_FILE_OPEN has a row and so expects the document; an id with no row gets a made-up
        // entry naming the view.
        const CommandOwner expected = found != table.end() ? found->second : CommandOwner{id, Owner::View, 0};
        const Owner answering = Answering(id);
        if (expected.pendingIssue != 0) {
            // until the issue lands nobody answers; then its owner must
            EXPECT_TRUE(answering == expected.owner || answering == Owner::Nobody)
                << id << " answered by the " << NameOf(answering) << " (pending on #" << expected.pendingIssue << ")";
            continue;
        }
        // One side is a std::string so that the texts are compared, not two char pointers.
        EXPECT_EQ(NameOf(answering), std::string(NameOf(expected.owner))) << id;
    }
    // The recent-file ids are consecutive, so adding 7 to the first gives the eighth; the table
    // names only the first.
    EXPECT_EQ(NameOf(Answering(ID_FILE_MRU_FILE1 + 7)), std::string("application")) << "the last recent file";
    EXPECT_EQ(NameOf(Answering(ID_GAME_MODE)), std::string("view")) << "sent by no item or key";

    // Passing true asks DoUpdate to disable an item that has no handler, which ties the greyed
    // state to the Nobody row for this id.
    CCmdUI remap(ID_REMAP_3D_VIEW);
    remap.DoUpdate(g_mainFrame, true);
    EXPECT_FALSE(remap.enabled) << "Remap (3D view) stays disabled";
}
