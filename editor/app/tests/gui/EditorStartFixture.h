/*
 * Gives GUI tests an editor that is built but not yet started, so that a test can write settings
 * to its temporary registry before calling Start. Start runs the application's start-up, and Close
 * runs the window's close and the application's exit, once per test. The editor core is a global
 * shared by the tests, so set-up resets its folders, flags and mode. A second fixture builds on
 * the first and puts a sample game with its own settings in place.
 */
#pragma once
#include "EditorResources.h"
#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/MeshCalls.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WinApp.h"
#include "testing/QtTestApplication.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "tools/sample-game/SampleGame.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The editor started in a fresh registry from a start folder holding the
// shader function definitions, with a game folder beside it; closed again
// at the end of each test.
class EditorStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(start);
        std::filesystem::copy_file(std::filesystem::path(EDITOR_RESOURCE_DIR) / "dravolinth.dfo",
                                   start / "dravolinth.dfo");
        std::filesystem::current_path(start);
        ResetEditorCore();
        app = std::make_unique<CEditorApp>();
        app->m_arguments = {"Dravolinth2000"};
    }
    // Close comes first, while the mesh and the application still exist; then the global core lets
    // go of the mesh, and the application is destroyed last.
    void TearDown() override
    {
        Close();
        g_editorCore.ReleaseMesh();
        app.reset();
        std::filesystem::current_path(folder.Path());
    }

    // The settings key's string values, before start-up.
    void SetSetting(const char* name, const std::string& value)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetString(name, value.c_str());
    }
    void SetSettingFlag(const char* name, DWORD value)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kSettingsKey));
        key.SetDword(name, &value);
    }
    // Each window has its own key below the editor's root, named after the window.
    void SetLayout(const char* window, const std::vector<std::pair<const char*, DWORD>>& values)
    {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, (std::string(kEditorRegistryRoot) + "\\" + window).c_str()));
        for (const auto& [name, value] : values)
            key.SetDword(name, &value);
    }
    bool Start(std::vector<std::string> arguments = {})
    {
        // Appended after the program name set in SetUp, so a mesh path passed here becomes the
        // second argument.
        app->m_arguments.insert(app->m_arguments.end(), arguments.begin(), arguments.end());
        started = app->InitInstance() != FALSE;
        return started;
    }
    // The main frame's close, then the application's exit; its code.
    int Close()
    {
        if (closed)
            return exitCode;
        // Set before any closing work, so a later call, such as the one in TearDown, returns the
        // stored code.
        closed = true;
        if (CWnd* main = AfxGetMainWnd())
            main->OnClose();
        exitCode = app->ExitInstance();
        // Fetched again because OnClose may have destroyed the window. One that is still there,
        // for instance after a refused save, is destroyed here.
        if (CWnd* main = AfxGetMainWnd())
            main->DestroyWindow();
        return exitCode;
    }
    static void ResetEditorCore()
    {
        EditorCore& core = g_editorCore;
        core.gameFolder.clear();
        core.textureFolder.clear();
        core.materialFolder.clear();
        core.particleFolder.clear();
        core.particleTextureFolder.clear();
        core.soundsFolder.clear();
        core.meshFolder.clear();
        core.autoOpenFile = core.noSaveMesh = core.oneDirectory = 0;
        core.meshChanged = core.texturesChanged = core.materialsChanged = 0;
        core.workMode = kWorkModeMeshes;
    }

    TempRegistry registry;
    // Declared before start and game, which are built from its path. Members are destroyed in
    // reverse order, so the application goes before the boxes, the folder and the registry.
    TempDir folder;
    ScriptedMessageBoxes boxes;
    const std::filesystem::path start = folder.Path() / "start";
    const std::filesystem::path game = folder.Path() / "game";
    std::unique_ptr<CEditorApp> app;
    bool started = false;
    bool closed = false;
    int exitCode = 0;
};

// The editor about to start in the sample game's folder, with the sample's
// settings in the registry.
class SampleGameStartTest : public EditorStartTest {
protected:
    void SetUp() override
    {
        EditorStartTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleGame(game.string(), registry.File().string(), error)) << error;
        // Replaces the start folder as the working folder, so a later Start runs from inside the
        // sample game.
        std::filesystem::current_path(game);
    }
    bool StartOnTheCrate() { return Start({(game / "Models" / "crate.msh").string()}); }
};
