/*
 * Keeps one pointer to the program's resource tables and answers the lookups from it.
 * SetResourceModule has to run first: until then the pointer lookups give null and the texts are
 * empty. Results point into the module's own tables, so they are valid only as long as those are.
 */
#include "platform/mfc/Resources.h"

#include <algorithm>

namespace {
const ResourceModule* g_module = nullptr;

template <typename Table>
auto FindById(Table table, UINT id) -> decltype(&table[0])
{
    // A linear search: when an id occurs twice in a table, the first entry wins.
    auto it = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.id == id; });
    return it == table.end() ? nullptr : &*it;
}
} // namespace

void SetResourceModule(const ResourceModule* module)
{
    g_module = module;
}

const ResourceModule* GetResourceModule()
{
    return g_module;
}

const MenuResource* FindMenuResource(UINT id)
{
    return g_module ? FindById(g_module->menus, id) : nullptr;
}

const AcceleratorTableResource* FindAcceleratorResource(UINT id)
{
    return g_module ? FindById(g_module->accelerators, id) : nullptr;
}

const ToolbarResource* FindToolbarResource(UINT id)
{
    return g_module ? FindById(g_module->toolbars, id) : nullptr;
}

const DialogResource* FindDialogResource(UINT id)
{
    return g_module ? FindById(g_module->dialogs, id) : nullptr;
}

const DataResource* FindDataResource(std::string_view type, UINT id)
{
    if (!g_module)
        return nullptr;
    for (const DataResource& entry : g_module->data) {
        // Id and type must both match, so one id can serve several types; the type is compared
        // with case.
        if (entry.id == id && type == entry.type)
            return &entry;
    }
    return nullptr;
}

const char* FindStringResource(UINT id)
{
    const StringResource* entry = g_module ? FindById(g_module->strings, id) : nullptr;
    return entry ? entry->text : "";
}

std::string_view CommandPrompt(UINT id)
{
    const std::string_view texts = FindStringResource(id);
    // Without a newline find gives npos and the whole text is the prompt. "Open a file\nOpen"
    // gives "Open a file" here and "Open" from CommandTooltip.
    return texts.substr(0, texts.find('\n'));
}

std::string_view CommandTooltip(UINT id)
{
    const std::string_view texts = FindStringResource(id);
    const size_t newline = texts.find('\n');
    return newline == std::string_view::npos ? std::string_view() : texts.substr(newline + 1);
}
