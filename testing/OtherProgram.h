#pragma once
#include <string>
#include <vector>

// Runs a program of the system (looked up in PATH) with these arguments and
// waits for it, as a change made by another program while the one under test
// runs: "" when it exited with 0, else what went wrong.
std::string RunOtherProgram(const std::vector<std::string>& arguments);
