/*
 * Stands in for message boxes and for the debugger output while its objects live. Boxes are
 * recorded and answered in queue order, and the earlier host returns at destruction.
 */
#include "testing/ScriptedMessageBoxes.h"

#include "platform/win32/Debugger.h"

#include <gtest/gtest.h>

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(SetMessageBoxHost(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    SetMessageBoxHost(previous_);
    std::string texts;
    for (const Box& box : shown_)
        texts += "\n  " + box.caption + ": " + box.text;
    EXPECT_EQ(unexpected_, 0) << "message boxes shown without a scripted answer; shown:" << texts;
}

int ScriptedMessageBoxes::Show(HWND, const std::string& text, const std::string& caption, unsigned flags)
{
    shown_.push_back({text, caption, flags});
    if (answers_.empty()) {
        ++unexpected_;
        return DefaultMessageBoxAnswer(flags);
    }
    // Taken off the queue before the callback runs, so a box shown from inside the callback gets
    // the next answer and not this one again.
    Scripted scripted = std::move(answers_.front());
    answers_.pop_front();
    if (scripted.whileShown)
        scripted.whileShown();
    return scripted.answer;
}

CapturedDebugOutput::CapturedDebugOutput()
{
    // The callback holds `this`, so the destructor has to remove it before `text_` is gone.
    SetDebugOutputCapture([this](std::string_view text) { text_ += text; });
}

CapturedDebugOutput::~CapturedDebugOutput()
{
    SetDebugOutputCapture(nullptr);
}
