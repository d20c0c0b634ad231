// The global particle list and its per-frame passes.
#include "effects/particles/BeamList.h"
#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleHooks.h"
#include "effects/particles/ParticleListState.h"
#include "effects/particles/ParticleSound.h"
#include "effects/particles/ParticleSystems.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The step as the f32 0.1, so that a frame exactly 0.1 s late is one update.
constexpr double kSubStep = 0.1f;
// Sub-steps of one frame: those of the last 4 s, the oldest age emission creates.
constexpr long kMaxSubSteps = 40;

// A sound that loops for ever stops with its particle; others play on.
void ReleaseSound(std::int32_t handle, std::uint16_t loopCount)
{
    if (handle == -1)
        return;
    if (loopCount == 0)
        StopParticleSound(handle);
    else
        ReleaseParticleSound(handle, 1);
}

void StartKillSystemAtDeath(const Particle& particle, float time)
{
    const PEmitter& emitter = *particle.emitter;
    const std::string name = emitter.KillSystemName();
    if (name.empty())
        return;
    const std::uint32_t flags = emitter.params.flags;
    const bool start = (flags & kEmitterKillOnSpecialCollision) ? particle.specialCollision != 0 : true;
    if (!(flags & kEmitterKillSystemAtHit) && start) {
        const std::string path = "Models\\Particles\\" + name + ".psf";
        SetParticleSystemOwner(CreateParticleSystem(time, path.c_str(), particle.drawPosition), emitter.ownerId);
    }
}

// Deletes a particle that is no longer in the list.
void DiscardParticle(Particle* particle)
{
    if (particle->beamId != -1)
        DestroyBeam(particle->beamId);
    ReleaseSound(particle->sound3DHandle, particle->sound3DLoopCount);
    ReleaseSound(particle->sound2DHandle, particle->sound2DLoopCount);
    delete particle;
}

// The particles oldest first, taken again from the links when the two
// disagree (a restored particle is linked in place without it).
std::vector<Particle*>& ParticleOrder(ParticleListState& list)
{
    std::vector<Particle*>& order = list.order;
    if (order.size() == static_cast<std::size_t>(list.liveCount) && (order.empty() || order.back() == list.head))
        return order;
    order.clear();
    for (Particle* particle = list.head; particle; particle = particle->next)
        order.push_back(particle);
    std::reverse(order.begin(), order.end());
    return order;
}

// In list order, newest first; the kept particles close up at the end of the order.
void RemoveFinishedParticles(float time)
{
    ParticleListState& list = GetParticleListState();
    std::vector<Particle*>& order = ParticleOrder(list);
    Particle** link = &list.head;
    std::size_t kept = order.size();
    for (std::size_t i = order.size(); i-- > 0;) {
        Particle* particle = order[i];
        if (!particle->IsDead() && !particle->emitter->killed) {
            order[--kept] = particle;
            link = &particle->next;
            continue;
        }
        StartKillSystemAtDeath(*particle, time);
        *link = particle->next;
        DiscardParticle(particle);
    }
    order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept));
}

// The 0.1 s steps before `time`: at last + 0.1 k for every k with 0.1 k < time - last.
void UpdateInSteps(Particle& particle, float time)
{
    if (time - particle.lastUpdateTime <= 0.1f) {
        particle.Update(time);
        return;
    }
    const double last = particle.lastUpdateTime;
    const double difference = static_cast<double>(time) - last;
    if (difference > kSubStep) {
        const long steps = static_cast<long>(std::ceil(std::min(difference, 1e9) / kSubStep)) - 1;
        for (long k = std::max(1L, steps - kMaxSubSteps + 1); k <= steps; ++k)
            particle.Update(static_cast<float>(last + kSubStep * static_cast<double>(k)));
    }
    particle.Update(time);
}

void GrowBox(PEmitter& emitter, const Vector3& low, const Vector3& high)
{
    Vector3& min = emitter.boundsMin;
    Vector3& max = emitter.boundsMax;
    min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
    max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
}

void GrowByBeam(PEmitter& emitter, std::int32_t beamId)
{
    Vector3 low, high;
    if (GetBeamBounds(beamId, &low, &high))
        GrowBox(emitter, low, high);
}

// The emitter's bounds grown to hold the particle: its draw position with the
// larger of its width and height on every axis, or its beam's box.
inline void GrowBounds(PEmitter& emitter, const Particle& particle)
{
    if (particle.beamId != -1) {
        GrowByBeam(emitter, particle.beamId);
        return;
    }
    // Axis by axis: the vector forms go through shuffles.
    const float r = std::max(particle.width, particle.height);
    const Vector3& at = particle.drawPosition;
    Vector3& min = emitter.boundsMin;
    Vector3& max = emitter.boundsMax;
    min.x = std::min(min.x, at.x - r);
    min.y = std::min(min.y, at.y - r);
    min.z = std::min(min.z, at.z - r);
    max.x = std::max(max.x, at.x + r);
    max.y = std::max(max.y, at.y + r);
    max.z = std::max(max.z, at.z + r);
}

} // namespace

ParticleListState& GetParticleListState()
{
    static ParticleListState state;
    return state;
}

Particle* GetParticleListHead() { return GetParticleListState().head; }

int LiveParticleCount() { return GetParticleListState().liveCount; }

ParticleWind& GetParticleWind()
{
    static ParticleWind wind;
    return wind;
}

void UpdateAllParticles(float time)
{
    RemoveFinishedParticles(time);
    for (Particle* particle = GetParticleListHead(); particle; particle = particle->next) {
        UpdateInSteps(*particle, time);
        GrowBounds(*particle->emitter, *particle);
    }
}

void DeleteAllParticles()
{
    ParticleListState& list = GetParticleListState();
    while (Particle* particle = list.head) {
        list.head = particle->next;
        DiscardParticle(particle);
    }
    list.order.clear();
}

void MoveMovedEmitterParticles()
{
    for (Particle* particle = GetParticleListHead(); particle; particle = particle->next)
        if (particle->emitter->moved)
            particle->position = particle->position + particle->emitter->moveOffset;
}

void CopyEmitterVisibility()
{
    for (Particle* particle = GetParticleListHead(); particle; particle = particle->next) {
        particle->visible = particle->emitter->visible;
        particle->tag = particle->emitter->tag;
    }
}
