#pragma once
#include <cstdint>

// Sizes of the snapshot records of systems, emitters and particles.
constexpr std::uint32_t kSystemRecordSize = 72;
constexpr std::uint32_t kEmitterRecordSize = 136;
constexpr std::uint32_t kParticleRecordSize = 121;
constexpr std::uint32_t kParticleBlockSize = 164;
