#pragma once
#include <ostream>
#include <string>

// A desktop test's screen (tools/desktop-session --size and --panel).
struct DesktopSize {
    int width;
    int height;
    int panel; // rows kept free at the bottom, as by a task bar
};

// "1366x768, panel 40", also a test's name part ("1366x768panel40").
std::string DesktopSizeText(const DesktopSize& size);
std::string DesktopSizeName(const DesktopSize& size);
void PrintTo(const DesktopSize& size, std::ostream* out);

// Whether the current test runs on a desktop of `size` (the root window and
// the window manager's work area). When it does not, the test runs again in
// a process of its own on a desktop of that size, and fails here when it
// fails there; the caller then returns. In that process a desktop of another
// size fails the test.
bool OnDesktopOfSize(const DesktopSize& size);
