// The particle engine driver and the operations on running systems by id.
#include "effects/particles/ParticleSystems.h"

#include "effects/particles/BeamList.h"
#include "effects/particles/EmitterTable.h"
#include "foundation/LogChannels.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The driver's one set of state for the whole process. It outlives DestroyAllParticleSystems,
// which empties liveSystems alone, so the id counter, the filter and the culling distance carry on
// from one world to the next.
struct DriverState {
    std::int32_t nextSystemId = 0;
    bool bulletFilter = false;
    bool capLogged = false; // the last start was refused for want of a slot, and said so
    // Negative means culling is off.
    float cullingDistance = -1.0f;
    // Ids of the systems that had a living emitter at the last UpdateParticleWorld, in map order.
    // A system started or destroyed since then shows up here after the next step.
    std::vector<std::int32_t> liveSystems;
};

// Built on the first call, so the state is ready however early another static object asks for it.
DriverState& Driver()
{
    static DriverState state;
    return state;
}

// Runs the operation on the system of that id, or nothing when the id names none. The setters
// below rest on this to take a stale id without a check of their own.
template <typename Operation>
void WithSystem(std::int32_t id, Operation operation)
{
    if (PSystem* system = FindParticleSystem(id))
        operation(*system);
}

// Every system in map order.
std::vector<PSystem*> AllSystems()
{
    // The pointers are copied out first, so the walk over the map has ended before a caller acts
    // on the systems.
    std::vector<PSystem*> systems;
    PSystem* system = nullptr;
    std::int32_t id = 0;
    for (bool more = GetPSystemMap().First(&system, &id); more; more = GetPSystemMap().Next(&system, &id))
        systems.push_back(system);
    return systems;
}

// Kills what lies beyond the distance and revives what has come back within it, calling SetKilled
// on a change alone. The flag is the one SetParticleSystemKilled sets, so while culling is on the
// distance decides it again at each step.
void CullSystems(const Vector3& viewer, float distance)
{
    for (PSystem* system : AllSystems()) {
        // This is the squared distance, so a culling distance of 2500 reaches 50 units.
        const float d2 = system->DistanceTo(viewer, false);
        if (d2 <= distance && system->killed)
            system->SetKilled(false);
        else if (d2 > distance && !system->killed)
            system->SetKilled(true);
    }
}

// What the particle's properties set each frame: shape, colours and ends.
void WriteBeamValues(BeamEffect& beam, const Particle& particle)
{
    const ParticleBeamParams& p = particle.beam;
    beam.SetParameters(p.waveAmplitude, p.minThicknessCoef, p.amplitudeExponent, p.flickeringExponent, p.jumpPeriod,
                       p.maxJumpPeriodCoef);
    beam.SetThickness(p.thickness);
    beam.SetStartColor(particle.beamStartColour);
    beam.SetEndColor(particle.beamEndColour);
    beam.SetStart(particle.drawPosition);
    beam.SetEnd(*particle.GetEmitterTarget());
}

// A beam particle gets its beam once; a beam the list no longer holds is not replaced.
void CreateAndRefreshBeams()
{
    BeamList& list = GetBeamList();
    for (Particle* particle = GetParticleListHead(); particle; particle = particle->next) {
        if (!particle->beamFlag)
            continue;
        // -1 marks a particle that has had no beam yet. Any other id stays with the particle, even
        // once its slot is empty, which is what prevents a second beam.
        if (particle->beamId != -1) {
            if (BeamEffect* beam = list.GetBeamSlot(particle->beamId))
                WriteBeamValues(*beam, *particle);
            continue;
        }
        const ParticleBeamParams& p = particle->beam;
        // Node bits, time scale, time exponent, texture and blend are given here once. Later
        // frames pass through WriteBeamValues alone, so a change to these has no effect on a
        // running beam.
        auto beam = std::make_unique<BeamEffect>(p.nodeBits, p.timeScale, p.timeExponent);
        beam->SetTexture(particle->texture);
        beam->SetBlend(static_cast<std::uint32_t>(particle->sourceBlend),
                       static_cast<std::uint32_t>(particle->destinationBlend));
        WriteBeamValues(*beam, *particle);
        // The negative step starts the beam and sets its next jump from the jump period, so the
        // parameters must be written before it.
        beam->Update(-1.0f);
        // The list takes over the beam; the particle keeps the id and looks the beam up again each
        // frame.
        particle->beamId = list.Add(std::move(beam));
    }
}

} // namespace

std::int32_t CreateParticleSystem(float time, const char* path, const Vector3& position)
{
    // The filter matches "_bullet" anywhere in the path, folders included.
    if (!path || (Driver().bulletFilter && std::strstr(path, "_bullet")))
        return -1;
    // The file is loaded before the slots are counted, so a start refused for want of a slot has
    // still loaded it.
    ParticleFileEntry* entry = LoadParticleFile(path);
    if (!entry)
        return -1;
    DriverState& driver = Driver();
    if (GetPSystemMap().Count() >= kMaxParticleSystems) {
        if (!driver.capLogged)
            LogError("Too many particle systems (%d) -> %s not started\n", kMaxParticleSystems, path);
        driver.capLogged = true;
        return -1;
    }
    driver.capLogged = false;
    // The id is taken after the last refusal, so a refused start uses none up.
    const std::int32_t id = driver.nextSystemId++;
    // The constructor is given no id. It must be set before the map makes the system known; from
    // then on the system is freed by DestroyParticleSystem or DestroyAllParticleSystems.
    auto* system = new PSystem(time, entry, position);
    system->id = id;
    GetPSystemMap().Insert(id, system);
    return id;
}

std::int32_t CreateKillSystem(float time, const char* path, const Vector3& position, const PEmitter& starter)
{
    // A starter at depth 2 gives 3, which still starts; a starter at depth 3 gives 4 and is
    // refused.
    const int depth = starter.killChainDepth + 1;
    if (depth > kMaxKillChainDepth)
        return -1;
    const std::int32_t id = CreateParticleSystem(time, path, position);
    // The depth is stamped on the new emitters, so that kills by their own particles count on from
    // here. An id without an emitter is passed over.
    WithSystem(id, [depth](PSystem& system) {
        for (std::int32_t emitterId : system.emitterIds)
            if (PEmitter* emitter = FindEmitter(emitterId))
                emitter->killChainDepth = static_cast<std::uint8_t>(depth);
    });
    return id;
}

// Looked at when a system starts; systems already running are left alone.
void SetBulletFilter(bool on) { Driver().bulletFilter = on; }

void UpdateParticleWorld(float time, const Vector3* viewer)
{
    DriverState& driver = Driver();
    if (driver.cullingDistance > 0.0f && viewer && GetPSystemMap().Count() > 0)
        CullSystems(*viewer, driver.cullingDistance);
    // Emitters move first, so the bounds and the alive check below see this frame's state and a
    // system that has just ended goes in the same step.
    UpdateAllEmitters(time);
    driver.liveSystems.clear();
    // Finished systems are collected by id and destroyed after the loop, which still holds
    // pointers to them.
    std::vector<std::int32_t> finished;
    for (PSystem* system : AllSystems()) {
        system->UpdateBounds();
        (system->AnyEmitterAlive() ? driver.liveSystems : finished).push_back(system->id);
    }
    for (std::int32_t id : finished)
        DestroyParticleSystem(id);
    // Comes after the emitter update, so beams take the positions their particles have in this
    // frame.
    CreateAndRefreshBeams();
}

// Emitters go first, then the systems, and the file cache last, because a system points at its
// cached file entry.
void DestroyAllParticleSystems()
{
    DeleteAllEmitters();
    PSystemMap& map = GetPSystemMap();
    PSystem* system = nullptr;
    std::int32_t id = 0;
    // Starts again from the first system after each removal instead of stepping on from an entry
    // that is gone.
    while (map.First(&system, &id)) {
        map.Remove(id);
        delete system;
    }
    map.Clear();
    GetParticleFileCache().Clear();
    Driver().liveSystems = {};
}

// Stops the emitters and frees the system at once if none is alive. Otherwise the system stays in
// the map and UpdateParticleWorld removes it later, so a result of 1 does not mean that the system
// is gone.
int DestroyParticleSystem(std::int32_t id)
{
    PSystem* system = FindParticleSystem(id);
    if (!system)
        return 0;
    system->StopEmitters();
    if (system->AnyEmitterAlive())
        return 1;
    GetPSystemMap().Remove(id);
    delete system;
    return 1;
}

int GetLiveSystemCount() { return static_cast<int>(Driver().liveSystems.size()); }

std::int32_t GetLiveSystemId(int index)
{
    const std::vector<std::int32_t>& live = Driver().liveSystems;
    return index >= 0 && index < static_cast<int>(live.size()) ? live[static_cast<std::size_t>(index)] : -1;
}

void SetParticleCullingDistance(float distance) { Driver().cullingDistance = distance; }

void SetParticleSystemPosition(std::int32_t id, const Vector3& position)
{
    WithSystem(id, [&](PSystem& s) { s.SetPosition(position); });
}

void SetParticleSystemTransform(std::int32_t id, const Matrix4& matrix)
{
    WithSystem(id, [&](PSystem& s) {
        s.SetPosition({matrix.m[12], matrix.m[13], matrix.m[14]});
        // Emitter i belongs to record i of the file; the shorter of the two lists ends the loop.
        for (std::size_t i = 0; i < s.entry->records.size() && i < s.emitterIds.size(); ++i) {
            const EmitterParams& p = s.entry->records[i]->params;
            Vector3 forward, right, up;
            // The axes turned are those of the file, not the emitter's present ones, so repeated
            // calls replace each other and do not add up.
            Matrix4TransformVector(matrix, p.forward, forward);
            Matrix4TransformVector(matrix, p.right, right);
            Matrix4TransformVector(matrix, p.up, up);
            SetEmitterAxes(s.emitterIds[i], forward, right, up);
        }
    });
}

void SetParticleSystemDirection(std::int32_t id, const Vector3& direction)
{
    WithSystem(id, [&](PSystem& s) { s.SetDirection(direction); });
}

void SetParticleSystemOwner(std::int32_t id, std::int32_t owner)
{
    WithSystem(id, [&](PSystem& s) { s.SetOwner(owner); });
}

std::int32_t GetParticleSystemOwner(std::int32_t id)
{
    const PSystem* s = FindParticleSystem(id);
    return s ? s->ownerId : -1;
}

void SetParticleSystemSpawnValue(std::int32_t id, float value)
{
    WithSystem(id, [&](PSystem& s) {
        for (std::int32_t emitter : s.emitterIds)
            SetEmitterSpawnValue(emitter, value);
    });
}

void SetParticleSystemVisible(std::int32_t id, bool flag)
{
    WithSystem(id, [&](PSystem& s) {
        // An always active system cannot be hidden; the call shows it instead.
        if (s.alwaysActive)
            flag = true;
        if (flag != (s.visible != 0)) {
            s.visible = flag;
            s.SetVisibleAll(flag);
        }
    });
}

void SetParticleSystemKilled(std::int32_t id, bool flag)
{
    WithSystem(id, [&](PSystem& s) {
        // Likewise a call to kill an always active system revives it if it was killed.
        if (s.alwaysActive)
            flag = false;
        if (flag != (s.killed != 0))
            s.SetKilled(flag);
    });
}

void SetParticleSystemAlwaysActive(std::int32_t id, bool flag)
{
    // Sets the flag alone. A system already hidden or killed stays so until the next call that
    // sets its visible or killed state.
    WithSystem(id, [&](PSystem& s) { s.alwaysActive = flag; });
}

void SetParticleSystemTag(std::int32_t id, std::uint32_t value)
{
    WithSystem(id, [&](PSystem& s) {
        if (value != s.tag) {
            s.tag = value;
            s.SetTagAll(value);
        }
    });
}

void SetParticleSystemTarget(std::int32_t id, const Vector3& point)
{
    WithSystem(id, [&](PSystem& s) {
        for (std::int32_t emitter : s.emitterIds)
            SetEmitterTarget(emitter, point);
    });
}

void SetParticleSystemEmitterSize(std::int32_t id, float width, float height)
{
    WithSystem(id, [&](PSystem& s) {
        for (std::int32_t emitter : s.emitterIds)
            SetEmitterSize(emitter, width, height);
    });
}

void UpdateParticleSystemNow(std::int32_t id, float time)
{
    WithSystem(id, [&](PSystem& s) { s.UpdateEmitters(time); });
}

ParticleSystemData* GetParticleSystemData(std::int32_t id)
{
    // One block shared by all unknown ids, so the result is never null. A pointer to a real
    // system's data is good as long as that system lives.
    static ParticleSystemData empty;
    PSystem* s = FindParticleSystem(id);
    return s ? &s->data : &empty;
}

bool IsParticleSystemLit(std::int32_t id)
{
    const PSystem* s = FindParticleSystem(id);
    return s && s->lit;
}

std::int32_t GetNextSystemId() { return Driver().nextSystemId; }
// The counter must stay above the ids in use, since CreateParticleSystem hands it out without
// looking for a clash.
void SetNextSystemId(std::int32_t id) { Driver().nextSystemId = id; }
