#pragma once
#include <string>
#include <vector>

// The temporary files of atomic writes, beside the file they are to replace:
// "." + <name> + "~dravolinth-save~" + <machine> + "~" + <process id> + "~" + <n>.
// The mark is this program's alone; the machine's name tells, in a folder
// that several machines share, whose process id the name carries.

// A fresh temporary name for the file of that name.
std::string AtomicTempNameFor(const std::string& name);

// This machine's name as temporary names carry it.
std::string AtomicTempMachineName();

// Removes from the folder the temporary files that saves on this machine
// left when their process was killed; returns the names removed. Other
// names, other machines' and running processes' files stay.
std::vector<std::string> RemoveStaleAtomicTempFiles(const std::string& directory);
