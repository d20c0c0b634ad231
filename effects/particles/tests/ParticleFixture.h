#pragma once
#include "effects/particles/EmitterTable.h"
#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleProperties.h"

#include "foundation/LogChannels.h"
#include "testing/PsfFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An emitter as the tests build it: the editor's defaults, no frames.
struct EmitterSetup {
    EmitterSetup() : params(DefaultPsfParams()) {}

    // A record of the given keys (time, value word, variance word).
    EmitterSetup& Keys(ParticlePropertyKind code, std::vector<PropertyKey> run)
    {
        PropertyRecord record;
        record.code = code;
        record.firstKey = static_cast<std::uint8_t>(keys.size());
        record.keyCount = static_cast<std::uint8_t>(run.size());
        records.push_back(record);
        keys.insert(keys.end(), run.begin(), run.end());
        return *this;
    }
    // A float record of (time, value) keys without variance.
    EmitterSetup& Floats(ParticlePropertyKind code, std::vector<std::pair<float, float>> run)
    {
        std::vector<PropertyKey> k;
        for (auto [time, value] : run)
            k.push_back({time, FloatKeyWord(value), 0});
        return Keys(code, k);
    }
    // A name record holding one name for the whole life.
    EmitterSetup& Name(ParticlePropertyKind code, const std::string& name)
    {
        if (block.empty())
            block.push_back('\0');
        const auto offset = static_cast<std::uint32_t>(block.size());
        block += name;
        block.push_back('\0');
        return Keys(code, {{0.0f, offset, 0}});
    }

    EmitterParams params;
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
    std::string block;
    const char* specialText = nullptr;
};

// Every test starts and ends with no particles and no emitters.
class ParticleTest : public ::testing::Test {
protected:
    ParticleTest() { DeleteAllEmitters(); }
    ~ParticleTest() override
    {
        DeleteAllEmitters();
        CloseLogFiles();
    }

    // Created at `time` and placed at the emitter's position.
    static PEmitter& Start(const EmitterSetup& setup, float time = 0.0f)
    {
        std::vector<PropertyKey> keys = setup.keys;
        if (keys.empty())
            keys.push_back({});
        const PropertyRecord none{};
        const std::int32_t id =
            CreateEmitter(time, setup.params, setup.records.empty() ? &none : setup.records.data(), static_cast<std::uint32_t>(setup.records.size()),
                          keys.data(), static_cast<std::uint32_t>(keys.size()),
                          reinterpret_cast<const std::uint8_t*>(setup.block.data()),
                          static_cast<std::uint32_t>(setup.block.size()), setup.specialText);
        PEmitter* emitter = FindEmitter(id);
        EXPECT_NE(emitter, nullptr);
        emitter->SetPosition(setup.params.position);
        return *emitter;
    }

    // The particles of an emitter, oldest first.
    static std::vector<Particle*> ParticlesOf(const PEmitter& emitter)
    {
        std::vector<Particle*> list;
        for (Particle* p = GetParticleListHead(); p; p = p->next)
            if (p->emitter == &emitter)
                list.insert(list.begin(), p);
        return list;
    }
    static int CountOf(const PEmitter& emitter) { return static_cast<int>(ParticlesOf(emitter).size()); }
    // Those not marked dead.
    static int LiveOf(const PEmitter& emitter)
    {
        int n = 0;
        for (const Particle* p : ParticlesOf(emitter))
            n += !p->IsDead();
        return n;
    }

    // The current directory, where missing textures are logged.
    TempDir dir;
};
