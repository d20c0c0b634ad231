/*
 * Builds the list of commands that can open a file in a text editor, as argument vectors.
 * TextEditorCommands splits each variable with Words, asks NeedsTerminal whether the editor draws
 * in a terminal, and if so has InTerminal put a terminal emulator in front. The caller supplies
 * the installed check, so nothing here looks at the system.
 */
#include "editor/materials/TextEditorCommand.h"

#include <algorithm>
#include <sstream>

namespace {

// Editors that draw in the terminal they are started from.
constexpr const char* kTerminalEditors[] = {"vi",  "vim", "nvim",  "view", "nano", "pico", "ed",  "ex",
                                            "joe", "jed", "micro", "mcedit", "ne", "kak",  "hx",  "mg",
                                            "zile", "vis", "nvi",  "elvis"};
// Options of emacs and emacsclient that keep them in the terminal.
constexpr const char* kTerminalOptions[] = {"-nw", "--no-window-system", "-t", "--tty"};

// Terminal emulators and the option after which they run the rest of their
// arguments as a program with its arguments.
struct TerminalEmulator {
    const char* program;
    const char* option; // empty: the program follows directly
};
// The order is the preference, since InTerminal takes the first emulator installed.
constexpr TerminalEmulator kTerminals[] = {
    {"x-terminal-emulator", "-e"}, {"xterm", "-e"},         {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"}, {"alacritty", "-e"},      {"kitty", ""},
    {"foot", ""},
};

// Quotes and backslashes have no special meaning, so a quoted path with one blank in it becomes
// two words. Text of blanks alone gives none.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

std::string BaseName(const std::string& program)
{
    const std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// The editor's words, program first.
bool NeedsTerminal(const std::vector<std::string>& words)
{
    // There must be at least one word, which the caller makes sure of. The path is dropped first,
    // so /usr/bin/vim counts as vim.
    const std::string name = BaseName(words.front());
    if (std::find(std::begin(kTerminalEditors), std::end(kTerminalEditors), name) != std::end(kTerminalEditors))
        return true;
    // Tests for the prefix, so emacsclient is caught too; such an editor needs a terminal only
    // with one of the listed options.
    if (name.rfind("emacs", 0) != 0)
        return false;
    return std::any_of(words.begin() + 1, words.end(), [](const std::string& word) {
        return std::find(std::begin(kTerminalOptions), std::end(kTerminalOptions), word) != std::end(kTerminalOptions);
    });
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The editor's words inside the first terminal emulator installed; none without one.
std::vector<std::string> InTerminal(const std::vector<std::string>& words,
                                    const std::function<bool(const std::string&)>& installed)
{
    for (const TerminalEmulator& terminal : kTerminals) {
        if (!installed(terminal.program))
            continue;
        std::vector<std::string> arguments{terminal.program};
        // An empty option must not be passed on, as it would become an argument of its own. For
        // vim -R, xterm gives xterm -e vim -R and kitty gives kitty vim -R.
        if (*terminal.option)
            arguments.push_back(terminal.option);
        arguments.insert(arguments.end(), words.begin(), words.end());
        return arguments;
    }
    return {};
}

} // namespace

std::vector<TextEditorCommand> TextEditorCommands(const std::string& file, const std::string& visual,
                                                  const std::string& editor,
                                                  const std::function<bool(const std::string&)>& installed)
{
    std::vector<TextEditorCommand> commands;
    for (const std::string& variable : {visual, editor}) {
        const std::vector<std::string> words = Words(variable);
        if (words.empty())
            continue;
        std::vector<std::string> arguments = NeedsTerminal(words) ? InTerminal(words, installed) : words;
        // Only a failed InTerminal leaves this empty, as words is not empty here. The entry is
        // kept for its description, so callers must check the arguments before running it.
        if (arguments.empty()) {
            commands.push_back({{}, Joined(words) + " (needs a terminal emulator; none is installed)"});
            continue;
        }
        // Taken before the file is appended, so the message names the command alone, such as xterm
        // -e vim.
        const std::string description = Joined(arguments);
        arguments.push_back(file);
        commands.push_back({arguments, description});
    }
    commands.push_back({{"xdg-open", file}, "xdg-open"});
    return commands;
}
