/*
 * Keeps the running emitters in a hash table of linked chains and offers operations on them by id.
 * CreateEmitter draws an id, builds the PEmitter and appends it to its chain; callers keep the id
 * rather than the pointer, and each setter or getter looks it up anew, so an id whose emitter is
 * gone simply misses. UpdateAllEmitters is the frame step that ties emitters to their particles.
 * The chains and the id counter sit in one function-local static shared by the functions here.
 */
#include "effects/particles/EmitterTable.h"

#include <array>
#include <cmath>

namespace {

struct EmitterTable {
    std::array<PEmitter*, kEmitterBuckets> buckets{};
    std::int32_t counter = 0;
};

EmitterTable& Table()
{
    static EmitterTable table;
    return table;
}

// The mask needs a power-of-two bucket count. The cast to unsigned gives negative ids a valid
// index as well: -1 maps to bucket 127.
PEmitter*& BucketOf(std::int32_t id) { return Table().buckets[static_cast<std::uint32_t>(id) & (kEmitterBuckets - 1)]; }

// Unlinks the emitter whose link is `link` and deletes it.
void UnlinkAndDelete(PEmitter** link)
{
    // The link takes over the successor before the delete, so a caller looping on the same link
    // must not advance it afterwards.
    PEmitter* emitter = *link;
    *link = emitter->next;
    delete emitter;
}

template <typename Operation>
void WithEmitter(std::int32_t id, Operation operation)
{
    if (PEmitter* emitter = FindEmitter(id))
        operation(*emitter);
}

// Components below 1e-5 in magnitude count as 0.
Vector3 WithoutTinyComponents(const Vector3& v)
{
    // PerpendicularVector compares components with exact zero, so noise would pick a poor branch:
    // (1e-7, 1e-7, 1) would give a vector about 1.4e-7 long, while (0, 0, 1) gives (1, 0, 0).
    auto clean = [](float c) { return std::fabs(c) < 1e-5f ? 0.0f : c; };
    return {clean(v.x), clean(v.y), clean(v.z)};
}

} // namespace

std::int32_t CreateEmitter(float time, const EmitterParams& params, const PropertyRecord* records,
                           std::uint32_t recordCount, const PropertyKey* keys, std::uint32_t keyCount,
                           const std::uint8_t* block, std::uint32_t blockSize, const char* specialText)
{
    if (!records || !keys)
        return -1;
    const std::int32_t id = NextEmitterId();
    auto* emitter = new PEmitter(time, params, records, recordCount, keys, keyCount, block, blockSize, specialText);
    InsertEmitter(id, emitter);
    return id;
}

std::int32_t NextEmitterId()
{
    std::int32_t& counter = Table().counter;
    // With the counter at 2 the id is 3 and the counter becomes 4; if 3 is in use, 4 is returned
    // and the counter becomes 5.
    std::int32_t id = counter + 1;
    while (EmitterExists(id))
        ++id;
    counter = id + 1;
    return id;
}

PEmitter* FindEmitter(std::int32_t id)
{
    for (PEmitter* emitter = BucketOf(id); emitter; emitter = emitter->next)
        if (emitter->id == id)
            return emitter;
    return nullptr;
}

bool EmitterExists(std::int32_t id) { return FindEmitter(id) != nullptr; }

void InsertEmitter(std::int32_t id, PEmitter* emitter)
{
    // From here on the table owns the emitter and deletes it. Duplicate ids are not looked for:
    // FindEmitter would return the one inserted first.
    emitter->id = id;
    emitter->next = nullptr;
    PEmitter** link = &BucketOf(id);
    while (*link)
        link = &(*link)->next;
    *link = emitter;
}

void DeleteEmitter(std::int32_t id)
{
    for (PEmitter** link = &BucketOf(id); *link; link = &(*link)->next)
        if ((*link)->id == id) {
            UnlinkAndDelete(link);
            return;
        }
}

// The index is used as it is and must lie in 0 to kEmitterBuckets - 1.
PEmitter* GetEmitterBucket(int bucket) { return Table().buckets[bucket]; }
std::int32_t GetEmitterIdCounter() { return Table().counter; }
void SetEmitterIdCounter(std::int32_t counter) { Table().counter = counter; }

void StopEmitter(std::int32_t id)
{
    WithEmitter(id, [](PEmitter& e) { e.Stop(); });
}

void SetEmitterPosition(std::int32_t id, const Vector3& position)
{
    WithEmitter(id, [&](PEmitter& e) { e.SetPosition(position); });
}

void SetEmitterDirection(std::int32_t id, const Vector3& direction)
{
    WithEmitter(id, [&](PEmitter& e) {
        const Vector3 d = WithoutTinyComponents(direction);
        Vector3 right;
        // A zero direction has no perpendicular; the emitter then keeps its old axes, since none
        // is written before this test.
        if (!PerpendicularVector(right, d))
            return;
        Vector3 forward, up;
        Vector3Normalize(forward, d);
        Vector3Normalize(right, right);
        // d still has its original length here, so up is normalised after the cross product.
        Vector3Cross(up, d, right);
        Vector3Normalize(up, up);
        e.params.forward = forward;
        e.params.right = right;
        e.params.up = up;
    });
}

void SetEmitterAxes(std::int32_t id, const Vector3& forward, const Vector3& right, const Vector3& up)
{
    WithEmitter(id, [&](PEmitter& e) {
        e.params.forward = forward;
        e.params.right = right;
        e.params.up = up;
    });
}

void SetEmitterTarget(std::int32_t id, const Vector3& point)
{
    WithEmitter(id, [&](PEmitter& e) {
        e.targetPoint = point;
        // Particles of all emitters share one list, so the whole list is walked and filtered by
        // emitter.
        for (Particle* particle = GetParticleListHead(); particle; particle = particle->next)
            if (particle->emitter == &e)
                particle->targetHitStarted = 0;
    });
}

void SetEmitterVisible(std::int32_t id, bool flag)
{
    WithEmitter(id, [&](PEmitter& e) { e.visible = flag; });
}

bool IsEmitterVisible(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    return e && e->visible;
}

void SetEmitterTag(std::int32_t id, std::uint32_t value)
{
    WithEmitter(id, [&](PEmitter& e) { e.tag = value; });
}

void SetEmitterKilled(std::int32_t id, bool flag)
{
    WithEmitter(id, [&](PEmitter& e) { e.killed = flag; });
}

bool IsEmitterKilled(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    // A missing emitter counts as killed, whereas the visible and object-aligned queries answer
    // false for it.
    return !e || e->killed;
}

void SetEmitterSize(std::int32_t id, float width, float height)
{
    WithEmitter(id, [&](PEmitter& e) {
        e.sizeOverrideWidth = width;
        e.sizeOverrideHeight = height;
    });
}

void SetEmitterOwner(std::int32_t id, std::int32_t owner)
{
    WithEmitter(id, [&](PEmitter& e) { e.ownerId = owner; });
}

void SetEmitterSpawnValue(std::int32_t id, float value)
{
    WithEmitter(id, [&](PEmitter& e) { e.spawnValue = value; });
}

void SetEmitterSystemData(std::int32_t id, ParticleSystemData* data)
{
    WithEmitter(id, [&](PEmitter& e) { e.systemData = data; });
}

void SetEmitterSpecialText(std::int32_t id, const char* text)
{
    WithEmitter(id, [&](PEmitter& e) { e.SetSpecialText(text); });
}

const char* GetEmitterSpecialText(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    return e ? e->GetSpecialText() : nullptr;
}

const Vector3* GetEmitterForward(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    // The pointer leads into the emitter itself, so it is valid only until that emitter is
    // deleted.
    return e ? &e->params.forward : nullptr;
}

const Vector3* GetEmitterParamPosition(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    return e ? &e->params.position : nullptr;
}

bool GetEmitterBounds(std::int32_t id, const Vector3** min, const Vector3** max)
{
    const PEmitter* e = FindEmitter(id);
    if (!e)
        return false;
    *min = &e->boundsMin;
    *max = &e->boundsMax;
    return true;
}

Particle* GetEmitterBoundParticle(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    return e ? e->boundParticle : nullptr;
}

bool IsEmitterObjectAligned(std::int32_t id)
{
    const PEmitter* e = FindEmitter(id);
    return e && (e->params.flags & kEmitterObjectAligned);
}

void UpdateEmitter(std::int32_t id, float time)
{
    WithEmitter(id, [&](PEmitter& e) { e.Update(time); });
}

void UpdateAllEmitters(float time)
{
    // Deletion comes before the particle update, so an emitter whose last hold is dropped during
    // that update stays until the next frame. The bounds of each emitter restart here as a single
    // point.
    for (PEmitter*& head : Table().buckets) {
        PEmitter** link = &head;
        while (PEmitter* emitter = *link) {
            emitter->boundsMin = emitter->boundsMax = emitter->position;
            if (emitter->IsStopped() && emitter->holdCount == 0)
                UnlinkAndDelete(link);
            else
                link = &emitter->next;
        }
    }
    UpdateAllParticles(time);
    for (PEmitter* head : Table().buckets)
        for (PEmitter* emitter = head; emitter; emitter = emitter->next) {
            emitter->moved = 0;
            if (!emitter->IsStopped() && emitter->active) {
                // EmissionCount works from elapsed, so it must be set before Update. SetPosition
                // raises active; while it is 0 the emitter is passed over.
                emitter->elapsed = time - emitter->lastEmissionTime;
                emitter->Update(time);
            }
        }
}

void DeleteAllEmitters()
{
    // Particles point back to their emitter and are built in slots taken from it, so they must go
    // first.
    DeleteAllParticles();
    for (PEmitter*& head : Table().buckets)
        while (head)
            UnlinkAndDelete(&head);
}
