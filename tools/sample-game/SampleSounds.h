#pragma once
#include <string>

// Below the current folder: Sounds\step.wav, fire_loop.wav and ambient.wav: 16-bit PCM from fixed
// formulas. False when one cannot be written.
bool WriteSampleSounds(std::string& error);
