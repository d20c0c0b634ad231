/*
 * Plays sounds through particle properties and checks their handles, owners, loop counts and
 * lifetime in the effects bank. Born creates an emitter with one particle and runs the first
 * update, in which the particle starts its sound; later updates change or end it. The particle
 * keeps only a handle, so the tests look the sound up in the bank, even after the particle is
 * gone. Emitters, sound manager and sound settings are global and are reset around each test.
 */
#include "effects/particles/Particle.h"

#include "effects/particles/tests/ParticleFixture.h"
#include "effects/sound/SoundManager.h"
#include "effects/sound/tests/SoundFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Particle sounds on a started sound manager; the sound files lie in Sounds
// below the sound fixture's scratch folder.
class ParticleSoundTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        DeleteAllEmitters();
        g_soundConfig = {};
        ASSERT_TRUE(StartSound(nullptr));
        GetGlobalClock().Reset(0.0f);
        std::filesystem::create_directory("Sounds");
        for (const char* name : {"Sounds/boom.wav", "Sounds/hiss.wav"})
            WriteWav(name, MakeToneWav(60.0f));
    }
    void TearDown() override
    {
        // Particles hold handles into the sound manager, so they go while it is still running.
        DeleteAllEmitters();
        ShutdownSound();
        g_soundConfig = {};
        SoundTest::TearDown();
    }

    static SoundBank& Effects() { return *GetSoundManager().EffectsBank(0); }

    // One particle of life 1 s of an emitter of owner 7, updated at 0.
    static Particle& Born(EmitterSetup& setup)
    {
        // Only one particle is wanted, since the head of the global list is returned as the
        // particle under test.
        setup.params.frequency = 0.0f;
        setup.params.particleLife = 1.0f;
        PropertyKey none{};
        std::vector<PropertyKey> keys = setup.keys.empty() ? std::vector<PropertyKey>{none} : setup.keys;
        const std::int32_t id = CreateEmitter(
            0.0f, setup.params, setup.records.data(), static_cast<std::uint32_t>(setup.records.size()), keys.data(),
            static_cast<std::uint32_t>(keys.size()), reinterpret_cast<const std::uint8_t*>(setup.block.data()),
            static_cast<std::uint32_t>(setup.block.size()), nullptr);
        // The owner is set before the first update, so it is known when the sound starts.
        SetEmitterOwner(id, 7);
        SetEmitterPosition(id, {0, 0, 0});
        UpdateAllEmitters(0.0f);
        return *GetParticleListHead();
    }
};

TEST_F(ParticleSoundTest, OneNameStartsOnceAndANewNameStopsTheOldSound)
{
    EmitterSetup setup;
    setup.block = std::string("\0boom\0hiss\0", 11);
    // Offset 1 is "boom" and offset 6 is "hiss"; with a life of 1 s the name changes at 0.5 s.
    setup.Keys(kPropPlay3DSound, {{0.0f, 1, 0}, {0.5f, 6, 0}});
    Particle& p = Born(setup);
    const std::int32_t first = p.sound3DHandle;
    ASSERT_NE(first, -1);
    EXPECT_EQ(Effects().Find(first)->ownerId, 0) << "started for no owner";
    // Still the same name, so the running sound is kept and not started again.
    UpdateAllEmitters(0.2f);
    EXPECT_EQ(p.sound3DHandle, first);
    EXPECT_EQ(Effects().Sources().size(), 1u);
    EXPECT_EQ(Effects().Find(first)->ownerId, 7) << "the update gives it the owner";
    UpdateAllEmitters(0.6f);
    EXPECT_NE(p.sound3DHandle, first);
    // The old handle no longer finds a sound, and the count of one shows that the new one replaced
    // it.
    EXPECT_EQ(Effects().Find(first), nullptr);
    EXPECT_EQ(Effects().Sources().size(), 1u);
}

// Whether the sound stops with its particle follows the passes it was
// started with, not the particle's count at its death.
TEST_F(ParticleSoundTest, FiniteSoundsOutliveTheirParticleAndEndlessOnesStopWithIt)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> loopCount;
        std::uint8_t passes;
        bool survives;
    } cases[] = {
        {"once", {{0, 1}}, 1, true},
        {"three times", {{0, 3}}, 3, true},
        {"endless", {{0, 0}}, 0, false},
        {"256 plays 255 times", {{0, 256}}, 255, true},
        {"512 plays 255 times", {{0, 512}}, 255, true},
        {"65535 plays 255 times", {{0, 65535}}, 255, true},
        {"endless at birth, counted at death", {{0, 0}, {1, 3}}, 0, false},
        {"counted at birth, endless at death", {{0, 3}, {1, 0}}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmitterSetup setup;
        setup.Name(kPropPlay2DSound, "hiss");
        setup.Floats(kProp2DSoundLoopCount, c.loopCount);
        setup.Floats(kProp2DSoundPanning, {{0, 20}});
        Particle& p = Born(setup);
        // The handle is copied because the particle is gone by the time the bank is checked.
        const std::int32_t handle = p.sound2DHandle;
        ASSERT_NE(handle, -1);
        EXPECT_EQ(Effects().Find(handle)->pan, 20);
        EXPECT_EQ(Effects().Find(handle)->ownerId, 7);
        EXPECT_EQ(Effects().Find(handle)->loopCount, c.passes);
        // Removal takes two updates: the first past the life marks the particle dead, the next
        // takes it off the list.
        UpdateAllEmitters(1.5f); // dies
        UpdateAllEmitters(1.6f); // removed
        EXPECT_EQ(GetParticleListHead(), nullptr);
        EXPECT_EQ(Effects().Find(handle) != nullptr, c.survives);
        DeleteAllEmitters();
    }
}

TEST_F(ParticleSoundTest, MissingSoundsGiveNoHandle)
{
    EmitterSetup setup;
    setup.Name(kPropPlay3DSound, "nothing");
    Particle& p = Born(setup);
    // A failed start leaves -1 in the particle and no source behind in the bank.
    EXPECT_EQ(p.sound3DHandle, -1);
    EXPECT_TRUE(Effects().Sources().empty());
}

} // namespace
