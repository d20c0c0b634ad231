/*
 * Saves an emitter's parameters, property records and keys as a named template file, and loads
 * them back into an existing emitter. Saving builds all the bytes before it opens the file, then
 * writes header, block, records and keys in that order. Loading reads the whole file, parses it
 * into separate vectors and assigns to the emitter only after every check has passed. Both
 * directions refuse the same names, so a template cannot be placed or fetched outside its folder.
 */
#include "editor/particles/EmitterTemplate.h"

#include "editor/app/EditorMessages.h"
#include "editor/particles/CurveCheck.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/PropertyBytes.h"
#include "effects/particles/ParticleBytes.h"
#include "foundation/FileStream.h"
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/FileCopy.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr std::uint32_t kHeaderSize = 12;

// A short read counts as a failure, the same as a file that does not open. An empty file succeeds
// here and is refused later by the header size test.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path)
{
    FileStream in(path.c_str(), kFileRead);
    if (!in.IsOpen())
        return std::nullopt;
    std::vector<std::uint8_t> bytes(in.GetSize());
    if (in.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size())
        return std::nullopt;
    return bytes;
}

struct TemplateContents {
    std::vector<std::uint8_t> block; // at most 280 bytes
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
};

// The parts of a template file; none when the sizes do not fit the file.
std::optional<TemplateContents> ParseTemplate(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    // The sizes are widened to 64 bits so that their sum cannot wrap: in 32 bits, 0xFFFFFFF8 and 8
    // would add up to 0 and pass the test below.
    const std::uint64_t p = LoadField<std::uint32_t>(bytes.data(), 0);
    const std::uint64_t r = LoadField<std::uint32_t>(bytes.data(), 4);
    const std::uint64_t k = LoadField<std::uint32_t>(bytes.data(), 8);
    // A property record takes 8 bytes and a key 12, so other sizes would split an entry. Bytes
    // left over after the keys are accepted.
    if (r % 8 != 0 || k % 12 != 0 || kHeaderSize + p + r + k > bytes.size())
        return std::nullopt;
    TemplateContents contents;
    const std::uint8_t* at = bytes.data() + kHeaderSize;
    // A longer block is cut to the size known here, but the records are still found by the full P:
    // with P = 300, 280 bytes are kept and the records begin at file offset 312.
    contents.block.assign(at, at + std::min<std::uint64_t>(p, kEmitterParamsSize));
    contents.records = ReadPropertyRecords(at + p, static_cast<std::size_t>(r));
    contents.keys = ReadPropertyKeys(at + p + r, static_cast<std::size_t>(k));
    return contents;
}

void ShowTemplateError(const char* action, const std::string& name)
{
    ShowEditorError(std::string(action) + " template \"" + name + "\"");
}

} // namespace

std::string EmitterTemplatePath(const std::string& templateFolder, const std::string& name)
{
    return templateFolder + "\\Templates\\" + name;
}

// The ".." test matches anywhere, so "a..b" is refused too.
bool IsTemplateNameAllowed(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

bool SaveEmitterTemplate(const std::string& templateFolder, const std::string& name, const EmitterRecord& emitter)
{
    bool saved = false;
    if (IsTemplateNameAllowed(name) && !templateFolder.empty()) {
        std::uint8_t header[kHeaderSize];
        StoreField(header, 0, static_cast<std::uint32_t>(kEmitterParamsSize));
        // Two properties and five keys give the header 280, 16, 60 and a file of 12 + 280 + 16 +
        // 60 = 368 bytes.
        StoreField(header, 4, static_cast<std::uint32_t>(emitter.properties.size() * 8));
        StoreField(header, 8, static_cast<std::uint32_t>(emitter.keys.size() * 12));
        std::uint8_t block[kEmitterParamsSize];
        WriteEmitterParams(emitter.params, block);
        const std::vector<std::uint8_t> records = PropertyRecordBytes(emitter.properties);
        const std::vector<std::uint8_t> keys = PropertyKeyBytes(emitter.keys);
        FileStream out(EmitterTemplatePath(templateFolder, name).c_str(), kFileWrite);
        if (out.IsOpen()) {
            out.Write(header, sizeof header);
            out.Write(block, sizeof block);
            out.Write(records.data(), static_cast<std::uint32_t>(records.size()));
            out.Write(keys.data(), static_cast<std::uint32_t>(keys.size()));
            // Saved stays false on every other path, so a refused name, a failed open and a failed
            // commit share the message below.
            saved = out.Commit();
        }
    }
    if (!saved)
        ShowTemplateError("Can't save", name);
    return saved;
}

bool LoadEmitterTemplate(const std::string& templateFolder, const std::string& name, EmitterRecord& emitter)
{
    if (!IsTemplateNameAllowed(name) || templateFolder.empty()) {
        ShowTemplateError("Can't load", name);
        return false;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(EmitterTemplatePath(templateFolder, name));
    if (!bytes)
        return false;
    std::optional<TemplateContents> contents = ParseTemplate(*bytes);
    if (!contents) {
        ShowTemplateError("Can't load", name);
        return false;
    }
    // The file carries no strings, so the loaded curves are checked against the emitter's own
    // pool, while they are still separate from the emitter.
    CheckEmitterCurves(contents->records, contents->keys, emitter.stringPool);
    std::uint8_t block[kEmitterParamsSize];
    // The current parameters are laid down first and the template's bytes go over them. With a
    // block of 200 bytes, bytes 200 to 279 keep the emitter's values.
    WriteEmitterParams(emitter.params, block);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!contents->block.empty())
        std::memcpy(block, contents->block.data(), contents->block.size());
    emitter.params = ReadEmitterParams(block);
    emitter.properties = std::move(contents->records);
    emitter.keys = std::move(contents->keys);
    return true;
}

std::vector<std::string> ListEmitterTemplates(const std::string& templateFolder)
{
    std::vector<std::string> names;
    if (templateFolder.empty())
        return names;
    const std::string folder = templateFolder + "\\Templates";
    // The result is ignored because the call also fails when the folder already exists; a folder
    // that is really missing shows up in the search below.
    CreateDirectoryA(folder.c_str(), nullptr);
    DirectorySearch search;
    if (!search.Start(folder + "\\*.*"))
        return names;
    while (const DirectoryCache::Entry* entry = search.Next())
        if (!entry->isDirectory)
            names.push_back(entry->name);
    return names;
}
