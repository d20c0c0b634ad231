#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct EmitterRecord;
struct ParticleAttachment;

// Writes the row's emitters as a .psf chunk file; false when the file could
// not be written (the old file is kept), with the system's reason in
// `failure` where given.
bool WriteParticleSystemFile(const std::string& path, const ParticleAttachment& row, std::string* failure = nullptr);

// The row's emitters as the file holds them, in one run of bytes: equal
// bytes are an unchanged system.
std::vector<std::uint8_t> ParticleSystemBytes(const ParticleAttachment& row);

// The rows' systems as last read or saved. A row counts as changed when its
// named system no longer matches; a row never read or saved does not.
void RememberParticleSystemAsSaved(int row);
bool ParticleSystemChanged(int row);
bool AnyParticleSystemChanged();
void ForgetSavedParticleSystems();

// Stops the running engine emitters of the row's records and deletes them.
void DeleteAttachmentEmitters(ParticleAttachment& row);


// A .psf file as the editor reads it.
struct ParticleSystemRead {
    bool hasEmitters = false; // opened and holding an "EmitterProperties" chunk
    bool damaged = false;     // there, but not a chunk file
    std::vector<std::unique_ptr<EmitterRecord>> emitters; // by ascending chunk id, at most 32
    int emittersInFile = 0;
    bool curvesRepaired = false; // CheckEmitterCurves changed something
};

ParticleSystemRead ReadParticleSystemFile(const std::string& path);
