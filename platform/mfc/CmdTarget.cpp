/*
 * Dispatches command ids and control notifications to handlers held in two lists per target. The
 * Map functions append entries, and OwnCmdMsg and OnControlMsg scan them in that order, so the
 * earliest suitable entry wins. A menu item or button is refreshed through CCmdUI::DoUpdate, which
 * sends the object round in an Update pass and can fall back on a Probe pass; afterwards the
 * object holds the state to show.
 */
#include "platform/mfc/CmdTarget.h"

void CCmdUI::Enable(BOOL on)
{
    enabled = on != FALSE;
}

void CCmdUI::SetCheck(int value)
{
    check = value;
    checkChanged = true;
}

void CCmdUI::SetText(const char* value)
{
    text = value ? value : "";
    textChanged = true;
}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler)
{
    if (target->OnCmdMsg(m_nID, CommandPass::Update, this))
        return true;
    // The probe learns whether a command handler exists without running it, so no ui object goes
    // along. The result is still false, as only an update handler counts as an answer.
    if (disableIfNoHandler)
        Enable(target->OnCmdMsg(m_nID, CommandPass::Probe, nullptr));
    return false;
}

bool CCmdTarget::OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui)
{
    return OwnCmdMsg(id, pass, ui);
}

bool CCmdTarget::OwnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui)
{
    for (const CommandEntry& entry : commands_) {
        // Both ends belong to the range. An entry that lacks the handler this pass needs is passed
        // over, so MapUpdate and MapCommand for one id may come in either order.
        if (id < entry.first || id > entry.last)
            continue;
        if (pass == CommandPass::Update && entry.update) {
            entry.update(ui);
            return true;
        }
        if (pass == CommandPass::Probe && entry.command)
            return true;
        if (pass == CommandPass::Execute && entry.command) {
            // copied: the handler may change the map's owner
            auto command = entry.command;
            command(id);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::OnControlMsg(UINT id, int code, NMHDR* header, LRESULT* result)
{
    for (const ControlEntry& entry : controls_) {
        if (entry.code != code || id < entry.first || id > entry.last)
            continue;
        if (entry.control) {
            auto control = entry.control;
            control(id);
        } else {
            // Gives the notify handler somewhere to write when the caller passed no result.
            LRESULT ignored = 0;
            auto notify = entry.notify;
            notify(header, result ? result : &ignored);
        }
        return true;
    }
    return false;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler)
{
    commands_.push_back({id, id, [handler = std::move(handler)](UINT) { handler(); }, {}});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler)
{
    commands_.push_back({first, last, std::move(handler), {}});
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI*)> handler)
{
    commands_.push_back({id, id, {}, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler)
{
    commands_.push_back({first, last, {}, std::move(handler)});
}

void CCmdTarget::MapControl(int code, UINT id, std::function<void()> handler)
{
    controls_.push_back({code, id, id, [handler = std::move(handler)](UINT) { handler(); }, {}});
}

void CCmdTarget::MapControlRange(int code, UINT first, UINT last, std::function<void(UINT)> handler)
{
    controls_.push_back({code, first, last, std::move(handler), {}});
}

void CCmdTarget::MapNotify(int code, UINT id, std::function<void(NMHDR*, LRESULT*)> handler)
{
    controls_.push_back({code, id, id, {}, std::move(handler)});
}
