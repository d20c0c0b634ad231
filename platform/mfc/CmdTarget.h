#pragma once
#include "platform/mfc/Messages.h"

#include <functional>
#include <string>
#include <vector>

class CCmdTarget;

// The state of one command for its menu item or button, filled by the
// update pass (enable, check, radio, text).
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    UINT m_nID;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text);

    // Asks `target` (and its routing) for the state. A command that nobody
    // updates is enabled when someone carries it out; with
    // `disableIfNoHandler`, otherwise disabled. Returns whether an update
    // handler answered.
    bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

    bool enabled = true;
    int check = 0;
    bool checkChanged = false;
    bool textChanged = false;
    std::string text;
};

// How a command travels: carried out, asked for its state, or probed for
// whether anyone carries it out.
enum class CommandPass { Execute, Update, Probe };

// Something that answers commands and control notifications. Handlers are
// registered in the constructor, the way a message map lists them.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Routes a command through this target and those it hands on to;
    // true when someone answered.
    virtual bool OnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui);

    // A control notification (WM_COMMAND code or WM_NOTIFY code) from the
    // child `id`; true when handled.
    bool OnControlMsg(UINT id, int code, NMHDR* header, LRESULT* result);

protected:
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler);
    void MapUpdate(UINT id, std::function<void(CCmdUI*)> handler);
    void MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler);
    // WM_COMMAND notifications (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, ...).
    void MapControl(int code, UINT id, std::function<void()> handler);
    void MapControlRange(int code, UINT first, UINT last, std::function<void(UINT)> handler);
    // WM_NOTIFY notifications (NM_CLICK, TVN_SELCHANGED, UDN_DELTAPOS, ...).
    void MapNotify(int code, UINT id, std::function<void(NMHDR*, LRESULT*)> handler);

    // This target's own entries only, without routing.
    bool OwnCmdMsg(UINT id, CommandPass pass, CCmdUI* ui);

private:
    struct CommandEntry {
        UINT first, last;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI*)> update;
    };
    struct ControlEntry {
        int code;
        UINT first, last;
        std::function<void(UINT)> control;
        std::function<void(NMHDR*, LRESULT*)> notify;
    };
    std::vector<CommandEntry> commands_;
    std::vector<ControlEntry> controls_;
};
