#include "platform/win32/RegistryFile.h"

#include <cstdlib>

// Any text parses without harm, and what it yields is written and read back
// unchanged.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    RegistryTree tree;
    std::vector<RegistryFileError> errors;
    ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(data), size), tree, errors);
    RegistryTree again;
    std::vector<RegistryFileError> againErrors;
    ParseRegistryFile(FormatRegistryFile(tree), again, againErrors);
    if (!againErrors.empty() || !(again == tree))
        std::abort();
    return 0;
}
