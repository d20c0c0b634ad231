#pragma once
#include <functional>
#include <string>
#include <vector>

// One way of opening a file in a text editor.
struct TextEditorCommand {
    std::vector<std::string> arguments; // the program first; empty when it cannot run here
    std::string description;            // what it is, for a message
};

// The ways of opening `file` (an absolute path) in a text editor, in the order
// to try them: $VISUAL, then $EDITOR, each split at blanks and never given
// to a shell, then xdg-open. An editor that needs a terminal runs in the
// first terminal emulator installed; without one it cannot run. The file is
// always one argument of its own, after the editor's.
std::vector<TextEditorCommand> TextEditorCommands(const std::string& file, const std::string& visual,
                                                  const std::string& editor,
                                                  const std::function<bool(const std::string&)>& installed);
