#pragma once
// Stand-ins a fuzz target installs so that nothing waits for a user.
#include "platform/win32/MessageBox.h"
#include "render/Material.h"

#include <string>

// Answers every warning with Retry.
class RetryEveryWarning : public MessageBoxHost {
public:
    int Show(HWND, const std::string&, const std::string&, unsigned) override { return IDRETRY; }
};

// One empty material for every path.
inline Material* AnyMaterial(const char*)
{
    static Material material;
    return &material;
}
