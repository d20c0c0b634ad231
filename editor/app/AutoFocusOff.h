#pragma once
#include "editor/app/EditorCore.h"

#include <cstdint>

// Clears the editor core's auto-focus flag while a dialog runs.
class AutoFocusOff {
public:
    AutoFocusOff() : saved_(g_editorCore.autoFocus) { g_editorCore.autoFocus = 0; }
    ~AutoFocusOff() { g_editorCore.autoFocus = saved_; }
    AutoFocusOff(const AutoFocusOff&) = delete;
    AutoFocusOff& operator=(const AutoFocusOff&) = delete;

private:
    std::uint32_t saved_;
};
