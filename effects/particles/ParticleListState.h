#pragma once
#include <vector>

class Particle;

// The global particle list: its head (newest first) and the live count.
struct ParticleListState {
    Particle* head = nullptr;
    int liveCount = 0;
    // The particles oldest first, kept beside the links so that the removal
    // pass needs no walk from particle to particle; births append to it.
    std::vector<Particle*> order;
};
ParticleListState& GetParticleListState();

// The update pass of UpdateAllParticles: every particle in list order, in
// steps of at most 0.1 s, its emitter's bounds grown to hold it.
void UpdateListedParticles(float time);
