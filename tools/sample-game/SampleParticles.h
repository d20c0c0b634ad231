#pragma once
#include <string>

// Below the current folder: Models\Particles\fire.psf with the emitters
// "flames" and "smoke", and the emitter template Templates\smoke, by the
// editor's particle writers. Needs the particle sprites written first.
bool WriteSampleParticles(std::string& error);
