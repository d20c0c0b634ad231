#pragma once

class QApplication;

// The one QApplication of a GUI test program, made on first use with the
// Fusion style, its standard palette and the dialog font, so pictures do not
// depend on the desktop. It is destroyed after the last test.
QApplication& TestApplication();

// Runs the event loop until `done` returns true or `milliseconds` pass;
// returns `done()`.
bool ProcessEventsUntil(bool (*done)(void*), void* context, int milliseconds);
