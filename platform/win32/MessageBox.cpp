/*
 * Passes each message box to the installed host, or prints it and answers at once when there is
 * none.
 */
#include "platform/win32/MessageBox.h"

#include "platform/win32/WindowsForm.h"

#include <cstdio>

namespace {
// Not owned: nothing here deletes the host, so it must stay alive while installed.
MessageBoxHost* g_host = nullptr;
}

MessageBoxHost* SetMessageBoxHost(MessageBoxHost* host)
{
    MessageBoxHost* previous = g_host;
    g_host = host;
    return previous;
}

int DefaultMessageBoxAnswer(unsigned flags)
{
    // The mask drops icon and modality bits: MB_YESNO | MB_ICONERROR is 0x14, which leaves 4 and
    // answers IDNO.
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned flags)
{
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    if (g_host)
        return g_host->Show(owner, body, title, flags);
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), ShownFormOf(body).c_str());
    return DefaultMessageBoxAnswer(flags);
}
