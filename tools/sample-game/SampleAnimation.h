#pragma once
#include <string>

// Models\walk.ani below the current folder: a two-key clip with a
// 3D step sound and a fire particle event, saved by the clip's own writer.
bool WriteSampleAnimation(std::string& error);
