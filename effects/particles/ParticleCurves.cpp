// The four key-curve evaluators over a particle's own key copy.
#include "effects/particles/ParticleCurves.h"

#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"

float Particle::EvalFloatCurve(const PropertyRecord& record, float t) const
{
    return EvalFloatKeys(keys.data(), record, t);
}

const char* Particle::EvalNameCurve(const PropertyRecord& record, float t) const
{
    // The stepped key value is an offset into the emitter's block, so `emitter` must be set here.
    return emitter->NameAt(StepKeyValue(keys.data(), record, t));
}

bool Particle::EvalBoolCurve(const PropertyRecord& record, float t) const
{
    // Steps, never blends: with keys 0 at time 0 and 1 at time 1, t = 0.9 gives false.
    return StepKeyValue(keys.data(), record, t) != 0;
}

std::uint32_t Particle::EvalColorCurve(const PropertyRecord& record, float t) const
{
    return EvalColorKeys(keys.data(), record, t);
}
