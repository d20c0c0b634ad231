#pragma once
#include "platform/win32/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

// A message-box host for tests: records every box and answers from a script.
// A box that finds the script empty is recorded as unexpected and answered
// with DefaultMessageBoxAnswer; the destructor fails the test in that case.
class ScriptedMessageBoxes : public MessageBoxHost {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;

    void Answer(int answer) { answers_.push_back(answer); }
    const std::vector<Box>& Shown() const { return shown_; }
    int Show(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override;

private:
    std::deque<int> answers_;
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
