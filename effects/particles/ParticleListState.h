#pragma once
#include <cstddef>
#include <vector>

class Particle;

// The global particle list: its head (newest first) and the live count.
struct ParticleListState {
    Particle* head = nullptr;
    int liveCount = 0;
    // The particles oldest first from order[first], kept beside the links so
    // that the walk knows the particles ahead of it; births append to it.
    std::vector<Particle*> order;
    std::size_t first = 0;
    // While the walk of UpdateAllParticles still removes: the particles ahead
    // of the one it updates are order[first, ahead), the first of them *link.
    bool removing = false;
    std::size_t ahead = 0;
    Particle** link = nullptr;
    float time = 0.0f;
};
ParticleListState& GetParticleListState();

// The order of the list, taken again from the links when the two disagree (a
// restored particle is linked in place without it).
std::vector<Particle*>& ParticleOrder();
// Dead, or its emitter killed: removed by the next walk.
bool IsFinished(const Particle& particle);
// Unlinks the particle *link points to, starts its kill system, ends its beam
// and sounds and destroys it.
void RemoveParticle(Particle** link, float time);
// Before an update does what others can see (plays a sound, starts a system,
// draws a random number): the walk's removals of the particles ahead of it, so
// that every removal still comes before it.
void RemoveFinishedAhead();

// The walk of UpdateAllParticles: every particle in list order, a finished
// one removed, the others updated in steps of at most 0.1 s and their
// emitters' bounds grown to hold them.
void UpdateListedParticles(float time);
