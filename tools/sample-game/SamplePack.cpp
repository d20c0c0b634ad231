/*
 * Builds output.pck from the current folder after removing the old one, and judges success by
 * whether the file then exists.
 */
#include "tools/sample-game/SamplePack.h"

#include "effects/animation/AnimationPack.h"

#include <filesystem>
#include <system_error>

bool WriteSamplePack(std::string& error)
{
    std::error_code ignored;
    std::filesystem::remove("output.pck", ignored);
    AnimationPack("output.pck", ".");
    if (!std::filesystem::exists("output.pck")) {
        error = "cannot write output.pck";
        return false;
    }
    return true;
}
