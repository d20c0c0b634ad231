/*
 * Sends hand-made drag enter, move and drop events straight to a plain window and a main frame,
 * and checks how each answers. The two window classes record the file lists handed to them,
 * SendDrag builds one event and reads back its accepted flag and action, and the test runs a table
 * of source offers against both targets. The record is cleared before each case, so a drop in one
 * case cannot count in the next.
 */
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "platform/mfc/Wnd.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"

#include "SampleResources.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class DropWindow : public CWnd {
public:
    void OnDropFiles(const std::vector<std::string>& files) override { dropped.push_back(files); }
    std::vector<std::vector<std::string>> dropped;
};

class DropFrame : public CFrameWnd {
public:
    void OnDropFiles(const std::vector<std::string>& files) override { dropped.push_back(files); }
    std::vector<std::vector<std::string>> dropped;
};

// A drag event as a source sends it that proposes its own action (a file
// manager's default), whatever the keys held.
template <typename Event>
class ProposedEvent : public Event {
public:
    ProposedEvent(QPoint at, Qt::DropActions possible, const QMimeData* data, Qt::KeyboardModifiers keys,
                  std::optional<Qt::DropAction> proposed)
        : Event(at, possible, data, Qt::LeftButton, keys)
    {
        // With no proposal given, the action stays the one Qt derives from the possible actions
        // and the keys. A given one replaces both the default and the current action, since the
        // two are equal in a fresh event. The members need "this->" because the base class depends
        // on the template parameter.
        if (proposed)
            this->m_defaultAction = this->m_dropAction = *proposed;
    }
};

struct DragAnswer {
    bool accepted;
    Qt::DropAction action;
};

template <typename Event>
DragAnswer SendDrag(QWidget* widget, Qt::DropActions possible, const QMimeData* data, Qt::KeyboardModifiers keys,
            std::optional<Qt::DropAction> proposed)
{
    ProposedEvent<Event> event({10, 10}, possible, data, keys, proposed);
    // sendEvent returns only after the widget has handled the event, so the event can live on the
    // stack and already holds the answer when it is read below.
    QApplication::sendEvent(widget, &event);
    return {event.isAccepted(), event.dropAction()};
}

// A drop of files is taken as a copy on every window that accepts files,
// whatever the source proposes or the keys held, so that no source deletes
// the files it was told were moved; a source that offers no copy is refused.
TEST(FileDropTest, ADropOfFilesIsACopyOrRefused)
{
    TestApplication();
    SetResourceModule(&SampleResources());
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "crate.msh";
    WriteFileBytes(file, "mesh");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});

    DropWindow window;
    ASSERT_TRUE(window.CreateEx(WS_EX_ACCEPTFILES, "Drop", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 150, nullptr));
    DropFrame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    // The window above asks for files through its extended style at creation, the frame by a call
    // after loading, so both ways are covered.
    frame.DragAcceptFiles(TRUE);
    const struct {
        const char* name;
        QWidget* widget;
        std::vector<std::vector<std::string>>* dropped;
    } targets[] = {{"a window", window.GetWidget(), &window.dropped},
                   {"the main frame", frame.GetWidget(), &frame.dropped}};

    const struct {
        const char* what;
        Qt::DropActions possible;
        Qt::KeyboardModifiers keys;
        std::optional<Qt::DropAction> proposed;
        bool taken;
    } cases[] = {
        {"the source proposes Move", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::MoveAction, true},
        {"Shift held", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, std::nullopt, true},
        {"Copy or Move possible", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, std::nullopt, true},
        {"only Move possible", Qt::MoveAction, Qt::NoModifier, std::nullopt, false},
    };
    {
        // Checks the premise of the "Shift held" case: with nothing proposed, Qt turns Shift into
        // Move, so that case does confront the window with a move.
        const ProposedEvent<QDragMoveEvent> shifted({0, 0}, Qt::CopyAction | Qt::MoveAction, &files,
                                                    Qt::ShiftModifier, std::nullopt);
        ASSERT_EQ(shifted.proposedAction(), Qt::MoveAction) << "Shift proposes a move";
    }
    for (const auto& target : targets) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(target.name) + ", " + c.what);
            target.dropped->clear();
            const DragAnswer enter = SendDrag<QDragEnterEvent>(target.widget, c.possible, &files, c.keys, c.proposed);
            const DragAnswer move = SendDrag<QDragMoveEvent>(target.widget, c.possible, &files, c.keys, c.proposed);
            const DragAnswer drop = SendDrag<QDropEvent>(target.widget, c.possible, &files, c.keys, c.proposed);
            for (const DragAnswer& answer : {enter, move, drop}) {
                EXPECT_EQ(answer.accepted, c.taken);
                if (c.taken) {
                    EXPECT_EQ(answer.action, Qt::CopyAction);
                }
            }
            // The three events together must leave one call holding one path, so a delivery on
            // enter or move, or a second one on drop, fails. A refused case must leave no call at
            // all.
            const std::vector<std::vector<std::string>> delivered = {{file.string()}};
            EXPECT_EQ(*target.dropped, c.taken ? delivered : std::vector<std::vector<std::string>>{});
        }
    }

    // a drag without files is refused
    QMimeData text;
    text.setText("crate");
    EXPECT_FALSE(SendDrag<QDragEnterEvent>(window.GetWidget(), Qt::CopyAction, &text, Qt::NoModifier, std::nullopt)
                     .accepted);

    // Both windows go while the resource module they were created under is still set.
    frame.DestroyWindow();
    window.DestroyWindow();
    SetResourceModule(nullptr);
}

} // namespace
