#pragma once
#include "tools/rc/ResourceScript.h"

#include <string>

// The C++ source of a script's tables: constant data and one function
// `const ResourceModule& <function>()` that returns them.
std::string WriteResourceTables(const ResourceScript& script, const std::string& function, const std::string& source);

// The declaration of that function.
std::string WriteResourceHeader(const std::string& function);
