#pragma once

class Particle;

// The global particle list: its head (newest first) and the live count.
struct ParticleListState {
    Particle* head = nullptr;
    int liveCount = 0;
};
ParticleListState& GetParticleListState();
