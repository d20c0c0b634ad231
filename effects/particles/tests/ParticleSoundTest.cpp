#include "effects/particles/Particle.h"

#include "effects/particles/tests/ParticleFixture.h"
#include "effects/sound/SoundManager.h"
#include "effects/sound/tests/SoundFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        DeleteAllEmitters();
        ShutdownSound();
        g_soundConfig = {};
        SoundTest::TearDown();
    }

    static SoundBank& Effects() { return *GetSoundManager().EffectsBank(0); }

    // One particle of life 1 s of an emitter of owner 7, updated at 0.
    static Particle& Born(EmitterSetup& setup)
    {
        setup.params.frequency = 0.0f;
        setup.params.particleLife = 1.0f;
        PropertyKey none{};
        std::vector<PropertyKey> keys = setup.keys.empty() ? std::vector<PropertyKey>{none} : setup.keys;
        const std::int32_t id = CreateEmitter(
            0.0f, setup.params, setup.records.data(), static_cast<std::uint32_t>(setup.records.size()), keys.data(),
            static_cast<std::uint32_t>(keys.size()), reinterpret_cast<const std::uint8_t*>(setup.block.data()),
            static_cast<std::uint32_t>(setup.block.size()), nullptr);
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
    setup.Keys(kPropPlay3DSound, {{0.0f, 1, 0}, {0.5f, 6, 0}});
    Particle& p = Born(setup);
    const std::int32_t first = p.sound3DHandle;
    ASSERT_NE(first, -1);
    EXPECT_EQ(Effects().Find(first)->ownerId, 0) << "started for no owner";
    UpdateAllEmitters(0.2f);
    EXPECT_EQ(p.sound3DHandle, first);
    EXPECT_EQ(Effects().Sources().size(), 1u);
    EXPECT_EQ(Effects().Find(first)->ownerId, 7) << "the update gives it the owner";
    UpdateAllEmitters(0.6f);
    EXPECT_NE(p.sound3DHandle, first);
    EXPECT_EQ(Effects().Find(first), nullptr);
    EXPECT_EQ(Effects().Sources().size(), 1u);
}

TEST_F(ParticleSoundTest, FiniteSoundsOutliveTheirParticleAndEndlessOnesStopWithIt)
{
    struct Case {
        float loopCount;
        bool survives;
    };
    for (Case c : {Case{1.0f, true}, Case{3.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.loopCount);
        EmitterSetup setup;
        setup.Name(kPropPlay2DSound, "hiss");
        setup.Floats(kProp2DSoundLoopCount, {{0, c.loopCount}});
        setup.Floats(kProp2DSoundPanning, {{0, 20}});
        Particle& p = Born(setup);
        const std::int32_t handle = p.sound2DHandle;
        ASSERT_NE(handle, -1);
        EXPECT_EQ(Effects().Find(handle)->pan, 20);
        EXPECT_EQ(Effects().Find(handle)->ownerId, 7);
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
    EXPECT_EQ(p.sound3DHandle, -1);
    EXPECT_TRUE(Effects().Sources().empty());
}

} // namespace
