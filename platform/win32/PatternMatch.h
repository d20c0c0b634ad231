#pragma once
#include <string_view>

// Case-insensitive (ASCII) glob match: '*' matches any run of characters,
// including none; '?' matches any one character when questionIsWildcard,
// else only itself. Linear in practice: only the last '*' is ever retried.
bool MatchPattern(std::string_view pattern, std::string_view name, bool questionIsWildcard);

// The pattern semantics of FindFirstFileA: '*' and '?', and a trailing ".*"
// also matches names without a point ("*.*" matches every name).
bool MatchFindPattern(std::string_view pattern, std::string_view name);
