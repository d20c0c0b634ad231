/*
 * Gives the particle tests a temporary folder and registry, scripted message boxes, an editor core
 * and helpers to build rows and particle files. Rows and engine particle systems are global, so
 * the constructor and destructor clear them around each test. MakeRows comes first, since it frees
 * all earlier rows; AddEmitter, Row and Emitter then work on the new ones. Records added to a row
 * belong to it and are deleted with it.
 */
#pragma once
#include "editor/app/EditorCore.h"
#include "editor/app/EditorRegistry.h"
#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/ParticleSystemFile.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/ChunkFile.h"
#include "foundation/RegistryKey.h"
#include "testing/PsfFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// One chunk of a file in file order.
struct ChunkEntry {
    std::string name;
    std::int32_t id;
    std::uint32_t size;
    bool operator==(const ChunkEntry&) const = default;
};
// Lets a failed comparison print the chunk in words instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const ChunkEntry& c)
{
    return out << c.name << " " << c.id << " " << c.size;
}

// A core whose particle folder is "particles" in a fresh folder and
// registry, with attachment rows made by the test.
class ParticleFilesTest : public ::testing::Test {
protected:
    ParticleFilesTest()
    {
        // The members are already constructed here, so the relative path falls inside the folder
        // set up by dir.
        std::filesystem::create_directory("particles");
        core.particleFolder = "particles";
        DestroyAllParticleSystems();
    }
    ~ParticleFilesTest() override
    {
        FreeRows();
        DestroyAllParticleSystems();
    }

    // The emitters are reached through the rows, so they go before the array. Resetting the table
    // makes a second call harmless: the count is 0 and deleting a null array does nothing.
    static void FreeRows()
    {
        for (int i = 0; i < AttachmentTable.count; ++i)
            DeleteAttachmentEmitters(AttachmentTable.records[i]);
        delete[] AttachmentTable.records;
        AttachmentTable = {};
        ForgetSavedParticleSystems();
    }

    // Rows named by the systems given (empty for none).
    static void MakeRows(const std::vector<std::string>& systems)
    {
        FreeRows();
        // References obtained from Row, AddEmitter or Emitter before this call are no longer valid
        // after it.
        AttachmentTable.records = new ParticleAttachment[systems.size()];
        AttachmentTable.count = static_cast<int>(systems.size());
        for (std::size_t i = 0; i < systems.size(); ++i)
            AttachmentTable.records[i].particleSystemName = systems[i];
    }
    static ParticleAttachment& Row(int i) { return AttachmentTable.records[i]; }
    static EmitterRecord& AddEmitter(ParticleAttachment& row)
    {
        auto* emitter = new EmitterRecord;
        // The old count is the free slot, and the count then grows by one. There is no limit check
        // as in InsertEmitter, so callers must stay within the row's slots.
        row.emitters[static_cast<std::size_t>(row.emitterCount++)] = emitter;
        return *emitter;
    }
    static EmitterRecord& Emitter(int row, int i) { return *Row(row).emitters[static_cast<std::size_t>(i)]; }

    static std::string FilePath(const std::string& system) { return "particles/" + system + ".psf"; }
    static void WritePsf(const std::string& system, const std::vector<PsfEmitterFixture>& emitters)
    {
        WriteFileBytes(FilePath(system), MakePsfFileBytes(emitters));
    }

    static std::vector<ChunkEntry> ListChunks(const std::string& system)
    {
        std::vector<ChunkEntry> chunks;
        ChunkFile file(FilePath(system).c_str(), kChunkFileRead);
        EXPECT_EQ(file.GetMode(), kChunkFileRead);
        // The null name and -1 id, together with kIterateAll, visit the chunks whatever their name
        // or id.
        for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk())
            chunks.push_back({file.GetChunkName(), file.GetChunkId(), file.GetElementSize(0)});
        return chunks;
    }

    static std::string LastOpenedParticles()
    {
        RegistryKey key;
        // Zero-filled and read with one byte to spare, so the text always ends in a zero.
        char buffer[260] = {};
        if (!key.Create(HKEY_CURRENT_USER, kSettingsKey) ||
            key.QueryValue("last opened particles", buffer, sizeof buffer - 1) == 0)
            return "<none>";
        return buffer;
    }

    // Members are built in this order, so the core is created last and destroyed first, while the
    // temporary folder and registry are in place.
    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    EditorCore core;
};

