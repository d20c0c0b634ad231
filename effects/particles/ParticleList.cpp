// The global particle list and its per-frame passes.
#include "effects/particles/BeamList.h"
#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleHooks.h"
#include "effects/particles/ParticleListState.h"
#include "effects/particles/ParticleSound.h"
#include "effects/particles/ParticleSystems.h"

#include <algorithm>
#include <string>

namespace {

// A sound started to loop for ever stops with its particle; others play on.
void ReleaseSound(std::int32_t handle, std::uint8_t startedLoops)
{
    // -1 marks a particle that holds no sound.
    if (handle == -1)
        return;
    if (startedLoops == 0)
        StopParticleSound(handle);
    else
        ReleaseParticleSound(handle, 1);
}

// Starts the emitter's kill system at the particle's drawPosition, owned by the emitter's owner. A
// name of "smoke" gives the path Models\Particles\smoke.psf.
void StartKillSystemAtDeath(const Particle& particle, float time)
{
    const PEmitter& emitter = *particle.emitter;
    const std::string name = emitter.KillSystemName();
    if (name.empty())
        return;
    const std::uint32_t flags = emitter.params.flags;
    // With kEmitterKillOnSpecialCollision only a particle whose specialCollision is set qualifies;
    // kEmitterKillSystemAtHit then rules out a start at death altogether.
    const bool start = (flags & kEmitterKillOnSpecialCollision) ? particle.specialCollision != 0 : true;
    if (!(flags & kEmitterKillSystemAtHit) && start) {
        const std::string path = "Models\\Particles\\" + name + ".psf";
        SetParticleSystemOwner(CreateKillSystem(time, path.c_str(), particle.drawPosition, emitter), emitter.ownerId);
    }
}

// Ends a particle that is no longer in the list.
void DiscardParticle(Particle* particle)
{
    // Beam and sounds end first, while the particle that holds their ids still exists.
    if (particle->beamId != -1)
        DestroyBeam(particle->beamId);
    ReleaseSound(particle->sound3DHandle, particle->sound3DLoops);
    ReleaseSound(particle->sound2DHandle, particle->sound2DLoops);
    DestroyParticle(particle);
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

std::vector<Particle*>& ParticleOrder()
{
    ParticleListState& list = GetParticleListState();
    std::vector<Particle*>& order = list.order;
    // Entries before first no longer count. With 10 entries, first at 3, 7 live particles and the
    // last entry equal to head, the vector is used as it stands.
    const std::size_t count = order.size() - list.first;
    if (count == static_cast<std::size_t>(list.liveCount) && (count == 0 || order.back() == list.head))
        return order;
    order.clear();
    list.first = 0;
    for (Particle* particle = list.head; particle; particle = particle->next)
        order.push_back(particle);
    // The links run from newest to oldest, the vector the other way.
    std::reverse(order.begin(), order.end());
    return order;
}

void RemoveParticle(Particle** link, float time)
{
    Particle* particle = *link;
    // Reads the particle, so it has to come before DiscardParticle destroys it.
    StartKillSystemAtDeath(*particle, time);
    *link = particle->next;
    DiscardParticle(particle);
}

void RemoveFinishedAhead()
{
    ParticleListState& list = GetParticleListState();
    if (!list.removing)
        return;
    // Cleared before the first removal, so that a call made while a kill system starts returns at
    // once.
    list.removing = false;
    Particle** link = list.link;
    // Going down through order follows the links: first 2 and ahead 5 visit entries 4, 3 and 2.
    for (std::size_t i = list.ahead; i-- > list.first;) {
        Particle*& particle = list.order[i];
        if (IsFinished(*particle)) {
            // The link stays put, since it now points to the next particle. The entry becomes null
            // instead of being erased, which keeps the other indices valid.
            RemoveParticle(link, list.time);
            particle = nullptr;
        } else {
            link = &particle->next;
        }
    }
}

void UpdateAllParticles(float time) { UpdateListedParticles(time); }

void DestroyParticle(Particle* particle)
{
    if (!particle->inSlot) {
        delete particle;
        return;
    }
    // Fetched before the destructor runs, because the slots are reached through the particle. The
    // emitter must therefore outlive its particles.
    ParticleSlots& slots = particle->emitter->particleSlots;
    particle->~Particle();
    slots.Give(particle);
}

// Unlike RemoveParticle, this starts no kill systems.
void DeleteAllParticles()
{
    ParticleListState& list = GetParticleListState();
    while (Particle* particle = list.head) {
        // The head moves on first, as next is gone once the particle is destroyed.
        list.head = particle->next;
        DiscardParticle(particle);
    }
    // The entries would otherwise point to destroyed particles.
    list.order.clear();
    list.first = 0;
}

// The moved flag is not cleared here: a second call while it is still set shifts the particles
// again.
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
