/*
 * Builds a small registry tree with one value each of types 4, 1, 3 and 7, the last one unnamed,
 * and writes its formatted text as one seed and a hand-typed text as another into the folder
 * argv[1].
 */
#include "platform/win32/RegistryFile.h"

#include "testing/TempDir.h"

#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::filesystem::path folder = argv[1];
    RegistryTree tree;
    std::string key = tree.Create("", {"Software", "Brakmoor", "Dravolinth2000", "Settings"});
    SetRegistryValue(*tree.Find(key), {"fps", 4, {30, 0, 0, 0}});
    SetRegistryValue(*tree.Find(key), {"game folder", 1, {'C', ':', '\\', 'g', 0}});
    SetRegistryValue(*tree.Find(key), {"bar", 3, std::vector<BYTE>(60, 0x5A)});
    SetRegistryValue(*tree.Find(key), {"", 7, {'a', 0, 0}});
    WriteFileBytes(folder / "store.reg", FormatRegistryFile(tree));
    // Typed by hand for a looser form: a comment line, spaces around an equals sign, a one-digit
    // dword and a hex list that a backslash carries onto the next line.
    WriteFileBytes(folder / "hand.reg",
        "REGEDIT4\r\n; note\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\" = dword:1\r\n\"y\"=hex:01,\\\r\n  02\r\n");
    return 0;
}
