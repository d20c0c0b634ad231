#include "platform/mfc/KeyState.h"

#include "platform/mfc/VirtualKeys.h"

#include <QGuiApplication>

std::int16_t GetAsyncKeyState(int key)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (key) {
    case VK_SHIFT: down = modifiers & Qt::ShiftModifier; break;
    case VK_CONTROL: down = modifiers & Qt::ControlModifier; break;
    case VK_MENU: down = modifiers & Qt::AltModifier; break;
    default: break;
    }
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}
