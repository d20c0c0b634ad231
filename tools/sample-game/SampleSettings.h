#pragma once
#include <string>

// The editor's "Settings" for a game folder `root` in Windows form
// ("\home\artist\game"), and the 3D view's background colour, into the
// registry store now in effect. False when the store cannot be written.
bool WriteSampleSettings(const std::string& root);

// The longest path the settings hold for that root; the editor reads each
// into 260 bytes.
std::size_t LongestSettingPath(const std::string& root);
