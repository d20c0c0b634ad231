#include "editor/app/WindowLayout.h"

#include "editor/app/EditorApp.h"
#include "editor/app/EditorRegistry.h"
#include "foundation/RegistryKey.h"
#include "platform/win32/Window.h"

#include <algorithm>

#include <cstring>
#include <string>

namespace {

constexpr WindowLayoutKey kKeys[] = {
    {"ObjectWindow", {3, 71, 185, 267, 1}, VisibleWritten::kOne},
    {"MaterialWindow", {3, 339, 255, 261, 1}, VisibleWritten::kOne},
    {"ShaderWindow", {3, 601, 255, 372, 1}, VisibleWritten::kOne},
    {"ProjectionWindow", {259, 72, 185, 901, 1}, VisibleWritten::kReadAtStartup},
    {"TextureWindow", {445, 71, 690, 600, 1}, VisibleWritten::kReadAtStartup},
    {"BrowseImagesWindow", {445, 71, 0, 0, 1}, VisibleWritten::kOne},
    {kFunctionWindowKey, {1135, 71, 141, 406, 1}, VisibleWritten::kOne},
    {kFunctionWindow2Key, {1135, 71, 141, 406, 1}, VisibleWritten::kOne},
    {"AdvancedEmitDlg", {189, 71, 0, 0, 1}, VisibleWritten::kOne},
    {"EmitterWindow", {2, 71, 185, 400, 1}, VisibleWritten::kReadAtStartup},
    {"3DViewWindow", {970, 671, 308, 328, 1}, VisibleWritten::kReadAtStartup},
};

std::string LayoutKeyPath(const char* key)
{
    return std::string(kEditorRegistryRoot) + "\\" + key;
}

} // namespace

std::span<const WindowLayoutKey> WindowLayoutKeys()
{
    return kKeys;
}

const WindowLayoutKey* FindWindowLayoutKey(const char* key)
{
    for (const WindowLayoutKey& entry : kKeys)
        if (std::strcmp(entry.key, key) == 0)
            return &entry;
    return nullptr;
}

std::int32_t VisibleToWrite(const WindowLayoutKey& entry, std::int32_t readAtStartup)
{
    return entry.visibleWritten == VisibleWritten::kOne ? 1 : readAtStartup;
}

void MoveTitleBarOnScreen(WindowLayout& layout)
{
    const ScreenMetrics& metrics = GetScreenMetrics();
    const std::int32_t width = std::max(layout.width, 1);
    const std::int32_t height = std::max(layout.height, 1);
    const RECT titleBar{layout.x, layout.y, layout.x + width, layout.y + metrics.captionHeight + metrics.frameHeight};
    if (OnSomeScreen(titleBar))
        return;
    const RECT work = WorkAreaOf({layout.x, layout.y, layout.x + width, layout.y + height});
    layout.x = std::max(std::min(layout.x, work.right - width), work.left);
    layout.y = std::max(std::min(layout.y, work.bottom - height), work.top);
}

WindowLayout RestoreWindowLayout(const char* key)
{
    WindowLayout layout = FindWindowLayoutKey(key)->defaults;
    CEditorApp::LoadWindowLayout(key, layout);
    MoveTitleBarOnScreen(layout);
    return layout;
}

void CEditorApp::LoadWindowLayout(const char* key, WindowLayout& layout)
{
    RegistryKey registry;
    if (!registry.Create(HKEY_CURRENT_USER, LayoutKeyPath(key).c_str()))
        return;
    registry.QueryValue("x", &layout.x, sizeof layout.x);
    registry.QueryValue("y", &layout.y, sizeof layout.y);
    registry.QueryValue("width", &layout.width, sizeof layout.width);
    registry.QueryValue("height", &layout.height, sizeof layout.height);
    registry.QueryValue("visible", &layout.visible, sizeof layout.visible);
}

void CEditorApp::SaveWindowLayout(const RECT& windowRect, std::int32_t visible, const char* key)
{
    RegistryKey registry;
    if (!registry.Create(HKEY_CURRENT_USER, LayoutKeyPath(key).c_str()))
        return;
    const std::int32_t width = windowRect.right - windowRect.left;
    const std::int32_t height = windowRect.bottom - windowRect.top;
    registry.SetDword("x", &windowRect.left);
    registry.SetDword("y", &windowRect.top);
    registry.SetDword("width", &width);
    registry.SetDword("height", &height);
    registry.SetDword("visible", &visible);
}
