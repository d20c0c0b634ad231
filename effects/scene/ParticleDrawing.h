#pragma once

class Particle;

// The particle pass draws at most this many particles a frame, the nearest.
constexpr int kMaxDrawnParticles = 8192;

// 1 when b lies deeper than a, -1 when a lies deeper, 0 for equal depths:
// sorting by it puts the farthest first.
int CompareParticleDepth(const Particle* a, const Particle* b);
