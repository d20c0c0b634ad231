/*
 * Answers modal dialogs from a queue of steps while the code under test is blocked in their event
 * loops. An application-wide event filter notices modal dialogs showing or hiding and schedules a
 * zero timer; the timer takes the next step and runs it on the active modal dialog. Steps are
 * queued before the dialogs open and used up in order, and the destructor reports those left over.
 */
#include "testing/QtModalSteps.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string Describe(QDialog* modal)
{
    std::string what = modal->metaObject()->className();
    what += " \"" + modal->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        what += ": " + box->text().toStdString();
    return what;
}

// Looks the button up by role, so the result does not depend on its label. Null when the dialog
// has no child box of that object name or no button of that role.
QPushButton* FileDialogButton(QFileDialog& dialog, QDialogButtonBox::ButtonRole role)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    if (!buttons)
        return nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == role)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// As a person's click into the field does. The dialog's selection follows
// the typed name only while the field has the focus: without it, the folder
// that the dialog selects when the field is cleared stays selected, and Open
// takes that folder. Without a window manager, a dialog shown over the main
// window is not always made the active window; the click makes it so.
bool FocusField(QFileDialog& dialog, QLineEdit& field)
{
    QApplication::setActiveWindow(&dialog);
    field.setFocus(Qt::MouseFocusReason);
    return field.hasFocus();
}

// A dialog of the wrong kind is rejected here, so its event loop ends and the test goes on; the
// null result tells the step to do nothing more.
template <typename Kind>
Kind* Expect(QDialog* modal, const char* step)
{
    auto* found = qobject_cast<Kind*>(modal);
    if (!found) {
        ADD_FAILURE() << step << ": found " << Describe(modal);
        modal->reject();
    }
    return found;
}

} // namespace

ModalSteps::ModalSteps()
{
    // Installed on the application object, the filter sees the events of all widgets in the main
    // thread, so dialogs need no registration.
    qApp->installEventFilter(this);
}

ModalSteps::~ModalSteps()
{
    qApp->removeEventFilter(this);
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never found their window";
}

void ModalSteps::TypeFileName(std::string name)
{
    // The name is captured by value because the step runs long after this call has returned.
    steps_.push_back([name](QDialog* modal) {
        QFileDialog* dialog = Expect<QFileDialog>(modal, ("typing " + name).c_str());
        if (!dialog)
            return;
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        QPushButton* accept = FileDialogButton(*dialog, QDialogButtonBox::AcceptRole);
        if (!field || !accept) {
            ADD_FAILURE() << "the file dialog has no name field or no Open/Save button";
            dialog->reject();
            return;
        }
        if (!FocusField(*dialog, *field)) {
            ADD_FAILURE() << "the file dialog's name field never had the focus";
            dialog->reject();
            return;
        }
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(name));
        // The click may open a box over the file dialog, such as a question about overwriting.
        // That box runs its own event loop inside this call, so the next step can run before this
        // one returns.
        accept->click();
    });
}

void ModalSteps::AnswerBox(QMessageBox::StandardButton button)
{
    steps_.push_back([this, button](QDialog* modal) {
        QMessageBox* box = Expect<QMessageBox>(modal, "answering a box");
        if (!box)
            return;
        auto* dialog = qobject_cast<QFileDialog*>(box->parentWidget());
        // Noted before the press, which closes the box: its text and its place over the dialog are
        // read while it is still up.
        boxes_.push_back({box->text().toStdString(), box->windowTitle().toStdString(), dialog != nullptr,
                          dialog && dialog->frameGeometry().contains(box->frameGeometry().center())});
        QAbstractButton* pressed = box->button(button);
        if (!pressed) {
            ADD_FAILURE() << "the box has no such button: " << Describe(box);
            box->reject();
            return;
        }
        pressed->click();
    });
}

void ModalSteps::CancelFileDialog()
{
    steps_.push_back([](QDialog* modal) {
        if (QFileDialog* dialog = Expect<QFileDialog>(modal, "cancelling the file dialog"))
            dialog->reject();
    });
}

bool ModalSteps::Done()
{
    QApplication::processEvents();
    return steps_.empty();
}

bool ModalSteps::eventFilter(QObject* watched, QEvent* event)
{
    // Hide counts as well as Show: when a box closes, the file dialog beneath becomes the active
    // modal window again without a Show event of its own.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->isModal())
            Schedule();
    }
    return false;
}

void ModalSteps::Schedule()
{
    // Several events before the timer fires lead to a single step. The zero timer puts the step
    // off until control is back in an event loop, after the Show or Hide has been handled.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { RunNext(); });
}

void ModalSteps::RunNext()
{
    // Cleared before the step runs, since a step can open another dialog whose Show must be able
    // to schedule the next one.
    scheduled_ = false;
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal)
        return;
    if (steps_.empty()) {
        ADD_FAILURE() << "no step left for " << Describe(modal);
        modal->reject();
        return;
    }
    // The step leaves the queue before it runs. A nested RunNext, reached through a box the step
    // opens, would otherwise take the same step again.
    std::function<void(QDialog*)> step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
    // a window the step left as it was gets the next step (or fails)
    if (QApplication::activeModalWidget() == modal && modal->isVisible())
        Schedule();
}
