// The resource compiler: rc <script.rc> <out.cpp> <out.h> <function>
// Compiles a resource script into C++ tables; a fault in the script is
// reported as "file:line: message" and fails the build.
#include "tools/rc/ResourceScript.h"
#include "tools/rc/TableWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Written beside the target and renamed over it, so a failed run leaves no half file.
bool WriteFile(const fs::path& path, const std::string& text)
{
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: rc <script.rc> <out.cpp> <out.h> <function>\n";
        return 2;
    }
    fs::path script = argv[1], source = argv[2], header = argv[3];
    try {
        ResourceScript parsed = ParseResourceScript(script);
        bool written = WriteFile(source, WriteResourceTables(parsed, argv[4], script.filename().string()))
            && WriteFile(header, WriteResourceHeader(argv[4]));
        if (!written) {
            std::cerr << "rc: cannot write " << source.string() << "\n";
            return 1;
        }
    } catch (const ScriptError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
