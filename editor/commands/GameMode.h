#pragma once
#include <string>
#include <vector>

// The "game command" setting read when Game mode runs; ".\Vexhol.exe" when unset.
std::string ReadGameCommand();
// A command line split at blanks into its words; double quotes group blanks
// into a word and are dropped.
std::vector<std::string> SplitGameCommand(const std::string& command);
