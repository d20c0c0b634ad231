#pragma once
#include <memory>
#include <string>
#include <vector>

struct EmitterRecord;
struct ParticleAttachment;

// Writes the row's emitters as a .psf chunk file; false when the file could
// not be written (the old file is kept).
bool WriteParticleSystemFile(const std::string& path, const ParticleAttachment& row);

// Stops the running engine emitters of the row's records and deletes them.
void DeleteAttachmentEmitters(ParticleAttachment& row);


// A .psf file as the editor reads it.
struct ParticleSystemRead {
    bool hasEmitters = false; // opened and holding an "EmitterProperties" chunk
    std::vector<std::unique_ptr<EmitterRecord>> emitters; // by ascending chunk id, at most 32
    int emittersInFile = 0;
    bool curvesRepaired = false; // CheckEmitterCurves changed something
};

ParticleSystemRead ReadParticleSystemFile(const std::string& path);
