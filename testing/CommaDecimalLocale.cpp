#include "testing/CommaDecimalLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool HasCommaDecimalPoint()
{
    return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

// The locale built once per process into a folder that LOCPATH then names.
struct PrivateLocale {
    std::string folder = (std::filesystem::temp_directory_path() / "dravolinth-locale-XXXXXX").string();
    bool built = false;

    PrivateLocale()
    {
        if (!mkdtemp(folder.data()))
            return;
        std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/" + kLocaleName + "' >/dev/null 2>&1";
        built = std::system(command.c_str()) == 0 && setenv("LOCPATH", folder.c_str(), 1) == 0;
    }
    ~PrivateLocale()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

bool BuildPrivateLocale()
{
    static PrivateLocale locale;
    return locale.built;
}

} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    if (!std::setlocale(LC_NUMERIC, kLocaleName) && BuildPrivateLocale())
        std::setlocale(LC_NUMERIC, kLocaleName);
    active_ = HasCommaDecimalPoint();
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
