#pragma once
#include "platform/mss/MssState.h"

#include <string>

// The SDL audio device of a driver. Open with the library lock held; close
// without it, since closing waits for the audio thread, which takes the lock.
bool OpenAudioDevice(Driver& driver, std::string& error);
void CloseAudioDevice(Driver& driver);
