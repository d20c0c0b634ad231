#pragma once
#include <QMessageBox>
#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;

// Works the real modal windows a test opens (Qt's file dialog, the message
// boxes) from the event loop, as a person does. Each step runs on the modal
// window that is active once a modal window shows, comes back from a box or
// stays after the previous step. A modal window that no step is left for,
// and a step that finds one of another kind, fail the test and close it; so
// the test never hangs on a window that nobody answers.
class ModalSteps : public QObject {
public:
    // A box as the person saw it.
    struct Box {
        std::string text;
        std::string caption;
        bool ownedByFileDialog = false; // its parent is the file dialog it asks about
        bool overFileDialog = false;    // its middle lies on that dialog
    };

    ModalSteps();
    ~ModalSteps() override; // fails for the steps that never ran
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // Types the name into the file dialog's name field and presses its Open
    // or Save button.
    void TypeFileName(std::string name);
    // Notes the box and presses one of its buttons.
    void AnswerBox(QMessageBox::StandardButton button);
    // Presses the file dialog's Cancel.
    void CancelFileDialog();

    const std::vector<Box>& Boxes() const { return boxes_; }
    // Runs what the event loop still holds; true when every step ran.
    bool Done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void RunNext();

    std::deque<std::function<void(QDialog*)>> steps_;
    std::vector<Box> boxes_;
    bool scheduled_ = false;
};
