/*
 * Matches names against wildcards in a loop that remembers only the last star, so it needs no
 * recursion.
 */
#include "platform/win32/PatternMatch.h"

#include "platform/win32/StringCompare.h"

bool MatchPattern(std::string_view pattern, std::string_view name, bool questionIsWildcard)
{
    std::size_t p = 0, n = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && ((questionIsWildcard && pattern[p] == '?') ||
                                          AsciiToLower(pattern[p]) == AsciiToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // The last star takes one more character and the pattern resumes after it. For "*ab"
            // and "aab" the star first takes nothing, fails at the second "a", then takes one "a"
            // and matches.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, and only stars can match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchFindPattern(std::string_view pattern, std::string_view name)
{
    if (MatchPattern(pattern, name, true))
        return true;
    // "*.*" also finds "README": with the ".*" cut off, "*" is left to match it.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           MatchPattern(pattern.substr(0, pattern.size() - 2), name, true);
}
