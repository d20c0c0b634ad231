/*
 * Produces the sample game folder and the editor settings that point into it. The folder's path is
 * resolved and measured first, then the subfolders are made, and the writers run with the folder
 * as current directory because they use relative paths. The settings follow once the caller's
 * directory is back. Failures travel up as false with a message in `error`, and the first one ends
 * the run.
 */
#include "tools/sample-game/SampleGame.h"

#include "tools/sample-game/SampleAnimation.h"
#include "tools/sample-game/SampleImages.h"
#include "tools/sample-game/SampleMaterials.h"
#include "tools/sample-game/SampleMeshes.h"
#include "tools/sample-game/SamplePack.h"
#include "tools/sample-game/SampleParticles.h"
#include "tools/sample-game/SampleSettings.h"
#include "tools/sample-game/SampleSounds.h"

#include "editor/materials/ShaderFunctions.h"
#include "foundation/LogChannels.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/RegistryFileOverride.h"
#include "platform/win32/WindowsForm.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The editor reads every path setting into 260 bytes, NUL included.
constexpr std::size_t kLongestSettingPath = 259;

// These have to cover the folders named in the writers' relative paths, since MakeFolders runs
// before them and makes just these. Parents such as Textures come into being along the way.
constexpr const char* kFolders[] = {
    "Models/Particles", "Templates", "Sounds",
    "Textures/crate", "Textures/metal", "Textures/character", "Textures/common",
    "Textures/particles/fire", "Textures/particles/smoke",
};

bool MakeFolders(const std::filesystem::path& root, std::string& error)
{
    std::error_code failed;
    for (const char* folder : kFolders) {
        // A folder that already exists is no error here, so a second run over the same root
        // passes.
        std::filesystem::create_directories(root / folder, failed);
        if (failed) {
            error = "cannot create " + (root / folder).string() + ": " + failed.message();
            return false;
        }
    }
    return true;
}

bool CopyShaderFunctions(std::string& error)
{
    std::error_code failed;
    // The destination is relative, so this has to run inside InFolder. Overwriting lets a repeated
    // run replace the earlier copy instead of failing.
    std::filesystem::copy_file(DRAVOLINTH_SOURCE_DIR "/editor/resources/dravolinth.dfo", kShaderFunctionFile,
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed)
        error = std::string("cannot copy ") + kShaderFunctionFile + ": " + failed.message();
    return !failed;
}

// Runs the writers with the game folder as the current directory, and puts
// the previous one back.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
    {
        std::error_code failed;
        // The old directory has to be read before the change below, or the destructor would return
        // to the game folder itself.
        previous_ = std::filesystem::current_path(failed);
        entered_ = SetCurrentDirectoryA(folder.c_str()) != 0;
    }
    ~InFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    bool Entered() const { return entered_; }

private:
    std::filesystem::path previous_;
    bool entered_ = false;
};

// The loaders log what they miss into the current folder; those logs are
// no part of the sample.
void RemoveLogs(const std::filesystem::path& root)
{
    // The logs are closed first so that none is still open when its file is removed.
    CloseLogFiles();
    std::error_code ignored;
    // Looks at the top level of the root alone. If the folder cannot be read, the iterator starts
    // at its end and nothing is removed.
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
        if (entry.path().extension() == ".log")
            std::filesystem::remove(entry.path(), ignored);
}

bool WriteFiles(std::string& error)
{
    // The shader functions come first because WriteSampleMaterials reads the copied file. The &&
    // chain stops at the first writer that fails, leaving its message in `error` and the files
    // written so far on disk.
    return CopyShaderFunctions(error) && WriteSampleImages(error) && WriteSampleSounds(error) &&
           WriteSampleMeshes(error) && WriteSampleMaterials(error) && WriteSampleAnimation(error) &&
           WriteSampleParticles(error) && WriteSamplePack(error);
}

// The folder's absolute path and its Windows form; false when the editor's
// path settings could not hold it.
bool SampleRoot(const std::string& folder, std::filesystem::path& root, std::string& windowsRoot, std::string& error)
{
    std::error_code failed;
    // A relative folder is resolved against the current directory, so this must run before
    // InFolder changes it.
    root = std::filesystem::absolute(folder, failed).lexically_normal();
    // Normalising "/tmp/game/" keeps the last slash; parent_path drops it, so both spellings give
    // the same Windows root.
    windowsRoot = WindowsFormOf((root.string().ends_with('/') ? root.parent_path() : root).string());
    // The limit applies to the longest path the settings would hold, not to the root: 259
    // characters pass, 260 are refused.
    if (const std::size_t longest = LongestSettingPath(windowsRoot); longest > kLongestSettingPath) {
        error = "the game folder " + root.string() + " is too deep: its settings would hold a path of " +
                std::to_string(longest) + " characters, and the editor keeps at most " +
                std::to_string(kLongestSettingPath);
        return false;
    }
    return true;
}

bool WriteSettingsInto(const std::string& windowsRoot, const std::string& registryFile, std::string& error)
{
    std::error_code failed;
    // The override is a local object that has to outlive the WriteSampleSettings call below.
    RegistryFileOverride inRegistry(std::filesystem::absolute(registryFile, failed).string());
    if (!WriteSampleSettings(windowsRoot)) {
        error = "cannot write the settings into " + registryFile;
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleGame(const std::string& folder, const std::string& registryFile, std::string& error)
{
    std::filesystem::path root;
    std::string windowsRoot;
    // The length check stands first, so a folder that is too deep is refused before any directory
    // is created.
    if (!SampleRoot(folder, root, windowsRoot, error) || !MakeFolders(root, error))
        return false;
    {
        // The scope ends before the settings are written: a relative registryFile must resolve
        // against the caller's directory, not the game folder.
        InFolder inFolder(root);
        if (!inFolder.Entered()) {
            error = "cannot enter " + root.string();
            return false;
        }
        const bool written = WriteFiles(error);
        // Runs before the result is tested, so a failed run has its logs removed too.
        RemoveLogs(root);
        if (!written)
            return false;
    }
    return WriteSettingsInto(windowsRoot, registryFile, error);
}

bool WriteSampleGameSettings(const std::string& folder, const std::string& registryFile, std::string& error)
{
    std::filesystem::path root;
    std::string windowsRoot;
    return SampleRoot(folder, root, windowsRoot, error) && WriteSettingsInto(windowsRoot, registryFile, error);
}
