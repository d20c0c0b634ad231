#pragma once
#include "platform/win32/MessageBox.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A message-box host for tests: records every box and answers from a script.
// A box that finds the script empty is recorded as unexpected and answered
// with DefaultMessageBoxAnswer; the destructor fails the test in that case.
// An answer can bring what happens while its box is shown (a modal box runs
// the event loop: timers and repaints), run before the box is answered.
class ScriptedMessageBoxes : public MessageBoxHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void Answer(int answer, std::function<void()> whileShown = {})
    {
        answers_.push_back({answer, std::move(whileShown)});
    }
    const std::vector<Box>& Shown() const { return shown_; }
    int Show(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override;

private:
    struct Scripted {
        int answer;
        std::function<void()> whileShown;
    };
    std::deque<Scripted> answers_;
    std::vector<Box> shown_;
    int unexpected_ = 0;
    MessageBoxHost* previous_;
};

// Captures the debugger output while alive.
class CapturedDebugOutput {
public:
    CapturedDebugOutput();
    ~CapturedDebugOutput();
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
