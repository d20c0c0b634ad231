/*
 * Answers Win32 key-state calls from Qt's modifier flags. One call asks the platform at this
 * moment, the other reads what Qt keeps from events, and both share one mapping.
 */
#include "platform/mfc/KeyState.h"

#include "platform/mfc/VirtualKeys.h"

#include <QGuiApplication>

namespace {

std::int16_t StateIn(Qt::KeyboardModifiers modifiers, int key)
{
    bool down = false;
    switch (key) {
    case VK_SHIFT: down = modifiers & Qt::ShiftModifier; break;
    case VK_CONTROL: down = modifiers & Qt::ControlModifier; break;
    case VK_MENU: down = modifiers & Qt::AltModifier; break;
    default: break;
    }
    // As a signed 16-bit value 0x8000 is -32768, so a held key tests as negative.
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

} // namespace

std::int16_t GetAsyncKeyState(int key)
{
    return StateIn(QGuiApplication::queryKeyboardModifiers(), key);
}

std::int16_t GetKeyState(int key)
{
    return qGuiApp ? StateIn(QGuiApplication::keyboardModifiers(), key) : 0;
}
