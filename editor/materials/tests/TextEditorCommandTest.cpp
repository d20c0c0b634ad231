/*
 * Checks which commands are offered for opening a file in a text editor, and in what order. Each
 * table row gives the values of $VISUAL and $EDITOR and the set of installed programs, and
 * TextEditorCommands receives these as arguments, so the results don't depend on the machine
 * running the test. The returned commands are split into argument lists and descriptions and
 * compared with the expected ones.
 */
#include "editor/materials/TextEditorCommand.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Words = std::vector<std::string>;

// A file name that a shell would take apart; it must reach the editor as one argument.
const std::string kAwkwardFile = "/work/my mats/-rf; $(touch x) 'q\"uote.mtl";

// One row of the table. The entries of arguments and descriptions belong together by index, in the
// order in which the commands are to be offered.
struct EditorCase {
    const char* name;
    std::string visual;
    std::string editor;
    // A set carries no order of preference: "konsole" sorts before "xterm", yet xterm is expected
    // when both are present, so the ranking has to come from TextEditorCommands.
    std::set<std::string> installed;
    std::vector<Words> arguments;
    std::vector<std::string> descriptions;
};

std::vector<EditorCase> EditorCases()
{
    const std::string& f = kAwkwardFile;
    // Each row ends with xdg-open as the fallback. Runs of blanks separate words without producing
    // empty arguments, so "gvim  -f" becomes "gvim", "-f" and the file. Descriptions leave the
    // file name out. In the last row the editor that cannot run keeps its place with an empty
    // argument list, and its description gives the reason.
    return {
        {"nothing set", "", "", {}, {{"xdg-open", f}}, {"xdg-open"}},
        {"a graphical $VISUAL with its options",
         "gvim  -f",
         "",
         {},
         {{"gvim", "-f", f}, {"xdg-open", f}},
         {"gvim -f", "xdg-open"}},
        {"blank variables count as unset", "  ", "\t", {}, {{"xdg-open", f}}, {"xdg-open"}},
        {"both variables, $VISUAL first",
         "kate",
         "gedit",
         {},
         {{"kate", f}, {"gedit", f}, {"xdg-open", f}},
         {"kate", "gedit", "xdg-open"}},
        {"a terminal $EDITOR in the first terminal emulator found",
         "",
         "vim",
         {"xterm", "konsole"},
         {{"xterm", "-e", "vim", f}, {"xdg-open", f}},
         {"xterm -e vim", "xdg-open"}},
        {"the system's terminal emulator first",
         "",
         "/usr/bin/nano -w",
         {"xterm", "x-terminal-emulator"},
         {{"x-terminal-emulator", "-e", "/usr/bin/nano", "-w", f}, {"xdg-open", f}},
         {"x-terminal-emulator -e /usr/bin/nano -w", "xdg-open"}},
        {"gnome-terminal runs what follows --",
         "",
         "nvim",
         {"gnome-terminal"},
         {{"gnome-terminal", "--", "nvim", f}, {"xdg-open", f}},
         {"gnome-terminal -- nvim", "xdg-open"}},
        {"kitty runs its arguments directly",
         "",
         "hx",
         {"kitty"},
         {{"kitty", "hx", f}, {"xdg-open", f}},
         {"kitty hx", "xdg-open"}},
        {"emacs stays graphical without -nw", "", "emacs", {"xterm"}, {{"emacs", f}, {"xdg-open", f}},
         {"emacs", "xdg-open"}},
        {"emacs -nw needs a terminal",
         "",
         "emacs -nw",
         {"xterm"},
         {{"xterm", "-e", "emacs", "-nw", f}, {"xdg-open", f}},
         {"xterm -e emacs -nw", "xdg-open"}},
        {"a terminal editor without a terminal emulator cannot run",
         "vi",
         "",
         {},
         {{}, {"xdg-open", f}},
         {"vi (needs a terminal emulator; none is installed)", "xdg-open"}},
    };
}

} // namespace

TEST(TextEditorCommandTest, EditorsInTheirOrderWithTheFileAsOneLastArgument)
{
    for (const EditorCase& c : EditorCases()) {
        SCOPED_TRACE(c.name);
        // The lambda stands in for the lookup of installed programs and answers from the row's set
        // alone.
        const std::vector<TextEditorCommand> commands = TextEditorCommands(
            kAwkwardFile, c.visual, c.editor, [&](const std::string& name) { return c.installed.count(name) > 0; });
        std::vector<Words> arguments;
        std::vector<std::string> descriptions;
        for (const TextEditorCommand& command : commands) {
            arguments.push_back(command.arguments);
            descriptions.push_back(command.description);
        }
        // Comparing whole vectors also catches a missing, extra or reordered command, and a file
        // name split into several arguments.
        EXPECT_EQ(arguments, c.arguments);
        EXPECT_EQ(descriptions, c.descriptions);
    }
}
