#pragma once

// True when the name matches the pattern, without regard to case. The only
// wildcard is '*' (any run of characters, including none); every other
// pattern character, '?' too, must equal the name's character.
bool MatchWildcard(const char* pattern, const char* name);

// Copies the path, dropping ".\" components and letting "..\" remove the
// preceding component (kept when there is none, or it is itself ".."); a
// trailing point of a name is dropped. Only backslashes separate components.
// Returns 1 when a component was removed, else 0. The destination must hold
// the source's length plus one.
int NormalizePath(char* destination, const char* source);

// A new heap copy (free it with free()); null for null.
char* DuplicateString(const char* text);
