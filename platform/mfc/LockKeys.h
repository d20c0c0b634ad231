#pragma once
#include <cstdint>

class QLabel;

struct LockKeyStates {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock keys of an X11 modifier state (Lock is caps lock, Mod2 num
// lock); scroll lock is no modifier and stays off.
LockKeyStates LockKeysOfX11State(std::uint32_t state);

// Keeps the three indicator panes (any of them null) in step with the lock
// keys of every key event under xcb; elsewhere they stay off.
void WatchLockKeys(QLabel* caps, QLabel* num, QLabel* scroll);
