#pragma once
#include <string>
#include <vector>

struct EmitterRecord;

// Emitter templates: files in the "Templates" folder below the template
// folder, each three little-endian words P, R, K (byte sizes of the block,
// the property records and the keys), then the block, the records and the keys.

// template folder + "\Templates\" + name; the name gets no extension.
std::string EmitterTemplatePath(const std::string& templateFolder, const std::string& name);
// False for an empty name or one holding "\", "/", ":" or "..", which would
// leave the "Templates" folder.
bool IsTemplateNameAllowed(const std::string& name);

// Writes the emitter's block, records and keys, replacing an existing file.
// A refused name or a failed write shows "Can't save template "<name>"".
bool SaveEmitterTemplate(const std::string& templateFolder, const std::string& name, const EmitterRecord& emitter);
// Replaces the emitter's block, records and keys by the template's; name,
// special text, pool and engine emitter stay. The whole file is checked
// first: a missing file changes nothing silently, a refused name or a
// malformed file shows "Can't load template "<name>"" and changes nothing.
bool LoadEmitterTemplate(const std::string& templateFolder, const std::string& name, EmitterRecord& emitter);

// Creates the "Templates" folder when missing, then the names of the files
// in it; nothing for an empty template folder.
std::vector<std::string> ListEmitterTemplates(const std::string& templateFolder);
