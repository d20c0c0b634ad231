#pragma once

// One emitter of a particle attachment point.
struct EmitterRecord {};
