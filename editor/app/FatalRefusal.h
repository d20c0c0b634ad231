#pragma once
#include <functional>
#include <optional>
#include <string>

// Runs a reader for which damage is fatal in the engine, on a file the artist
// asked for: a fatal error ends only the reader. Its message comes back (null
// when the reader finished); what the reader had made is released as the
// error unwinds it.
std::optional<std::string> RunRefusingFatalErrors(const std::function<void()>& read);
