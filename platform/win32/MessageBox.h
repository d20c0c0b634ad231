#pragma once
#include "platform/win32/WinTypes.h"

#include <string>


// Message box flags and answers, with their Win32 values.
enum : unsigned {
    MB_OK = 0x00000000,
    MB_OKCANCEL = 0x00000001,
    MB_ABORTRETRYIGNORE = 0x00000002,
    MB_YESNOCANCEL = 0x00000003,
    MB_YESNO = 0x00000004,
    MB_RETRYCANCEL = 0x00000005,
    MB_TYPEMASK = 0x0000000F,
    MB_ICONHAND = 0x00000010,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x00000020,
    MB_ICONEXCLAMATION = 0x00000030,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x00000040,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0x000000F0,
    MB_DEFBUTTON2 = 0x00000100,
    MB_APPLMODAL = 0x00000000,
    MB_SYSTEMMODAL = 0x00001000,
    MB_TASKMODAL = 0x00002000,
    MB_SETFOREGROUND = 0x00010000,
    MB_TOPMOST = 0x00040000,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Whoever shows message boxes: the GUI layer installs real dialogs, tests a
// scripted host. Without one, boxes are written to stderr as a person reads
// them (ShownFormOf) and answered with the answer that does the least (see
// DefaultMessageBoxAnswer).
class MessageBoxHost {
public:
    virtual ~MessageBoxHost() = default;
    virtual int Show(HWND owner, const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// Installs a host (null restores the default); returns the previous one.
MessageBoxHost* SetMessageBoxHost(MessageBoxHost* host);

int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned flags);

// OK for MB_OK, otherwise the cancelling or negative answer of the button set.
int DefaultMessageBoxAnswer(unsigned flags);
