/*
 * Groups the emitters of one particle file entry into a system that is moved, turned, killed and
 * stopped as a whole, and maps system ids to systems. A PSystem holds only emitter ids and passes
 * each operation on to the emitter table, so emitters that have already been deleted are skipped
 * there. Turning goes through RotateVectorsBetween, which applies the turn from the old direction
 * to the new one to each emitter's forward axis. PSystemMap keeps its nodes in hashed chains,
 * reuses removed ones and has one built-in cursor for walking the systems.
 */
#include "effects/particles/PSystem.h"

#include "effects/particles/EmitterTable.h"
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// At most this many emitter axes are turned together.
constexpr int kMaxTurnedAxes = 1024;

void GrowBox(Vector3& min, Vector3& max, const Vector3& low, const Vector3& high)
{
    min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
    max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
}

// An axis across `to` for a half turn between opposite directions.
Vector3 HalfTurnAxis(const Vector3& to)
{
    Vector3 axis;
    // Each branch divides by a component that is large enough, which relies on a unit-length
    // vector: if x and y are both at most 0.3, z is at least about 0.9. The result lies across the
    // input; (0, 0, 1) gives (-1, -1, 0) before normalising.
    if (std::fabs(to.y) > 0.3f)
        axis = {-1.0f, (to.x + to.z) / to.y, -1.0f};
    else if (std::fabs(to.x) <= 0.3f)
        axis = {-1.0f, -1.0f, (to.x + to.y) / to.z};
    else
        axis = {(to.y + to.z) / to.x, -1.0f, -1.0f};
    Vector3Normalize(axis, axis);
    return axis;
}

} // namespace

PSystem::PSystem(float time, ParticleFileEntry* file, const Vector3& at) : entry(file)
{
    // Entries hold -1 until their emitter is created.
    emitterIds.assign(static_cast<std::size_t>(entry->EmitterCount()), -1);
    CreateEmitters(time);
    // This must follow CreateEmitters: it also marks the emitters active, without which
    // UpdateAllEmitters passes them over.
    SetPosition(at);
}

PSystem::PSystem(ParticleFileEntry* file, std::vector<std::int32_t> ids) : entry(file), emitterIds(std::move(ids)) {}

// The emitters are stopped, not deleted; the table deletes each one once its holds are gone.
PSystem::~PSystem() { StopEmitters(); }

void PSystem::CreateEmitters(float time)
{
    if (emittersCreated)
        return;
    for (std::size_t i = 0; i < emitterIds.size() && i < entry->records.size(); ++i) {
        const EmitterProperties& record = *entry->records[i];
        const std::int32_t emitter = CreateEmitterFromRecord(time, record);
        emitterIds[i] = emitter;
        // One lit emitter is enough to mark the whole system, and nothing in this loop clears the
        // mark.
        if (record.params.flags & kEmitterLit)
            lit = 1;
        SetEmitterSystemData(emitter, &data);
        if (record.specialText)
            SetEmitterSpecialText(emitter, record.specialText->c_str());
    }
    emittersCreated = 1;
}

void PSystem::SetPosition(const Vector3& p)
{
    position = p;
    for (std::int32_t emitter : emitterIds)
        SetEmitterPosition(emitter, p);
}

void PSystem::SetOwner(std::int32_t owner)
{
    ownerId = owner;
    for (std::int32_t emitter : emitterIds)
        SetEmitterOwner(emitter, owner);
}

void PSystem::UpdateEmitters(float time)
{
    for (std::int32_t emitter : emitterIds)
        UpdateEmitter(emitter, time);
}

void PSystem::StopEmitters()
{
    if (!emittersCreated)
        return;
    for (std::int32_t emitter : emitterIds)
        StopEmitter(emitter);
    // Clearing the mark lets a later CreateEmitters build a fresh set, whose ids replace the old
    // ones.
    emittersCreated = 0;
}

void PSystem::UpdateBounds()
{
    // The box starts at the system's own position, so it contains that point even when no emitter
    // is left.
    boundsMin = boundsMax = position;
    for (std::int32_t emitter : emitterIds) {
        const Vector3* low = nullptr;
        const Vector3* high = nullptr;
        if (GetEmitterBounds(emitter, &low, &high))
            GrowBox(boundsMin, boundsMax, *low, *high);
    }
}

void PSystem::SetVisibleAll(bool flag)
{
    for (std::int32_t emitter : emitterIds)
        SetEmitterVisible(emitter, flag);
}

void PSystem::SetTagAll(std::uint32_t value)
{
    for (std::int32_t emitter : emitterIds)
        SetEmitterTag(emitter, value);
}

void PSystem::SetKilled(bool flag)
{
    // An always-active system turns a kill into its opposite: false is stored and passed on.
    if (alwaysActive)
        flag = false;
    killed = flag;
    for (std::int32_t emitter : emitterIds)
        SetEmitterKilled(emitter, flag);
}

bool PSystem::AnyEmitterAlive() const
{
    // Existence in the table is what counts, so a stopped emitter that particles still hold is
    // included.
    return std::any_of(emitterIds.begin(), emitterIds.end(), [](std::int32_t e) { return EmitterExists(e); });
}

bool PSystem::HasEmitter(std::int32_t emitterId) const
{
    return std::find(emitterIds.begin(), emitterIds.end(), emitterId) != emitterIds.end();
}

void PSystem::SetDirection(const Vector3& d)
{
    std::vector<Vector3> axes;
    std::vector<std::int32_t> owners;
    // The axes are copied out so that they can be turned together, with owners[i] naming the
    // emitter of axes[i]. Emitters past the limit keep their axes.
    for (std::int32_t emitter : emitterIds)
        if (const Vector3* forward = GetEmitterForward(emitter); forward && axes.size() < kMaxTurnedAxes) {
            axes.push_back(*forward);
            owners.push_back(emitter);
        }
    RotateVectorsBetween(direction, d, axes.data(), static_cast<int>(axes.size()));
    // Only forward is turned; SetEmitterDirection derives right and up anew, so an earlier roll
    // about forward is not kept.
    for (std::size_t i = 0; i < axes.size(); ++i)
        SetEmitterDirection(owners[i], axes[i]);
    // The old direction is the start of the turn, so it is replaced only after the turn has been
    // applied.
    direction = d;
}

float PSystem::DistanceTo(const Vector3& point, bool root) const
{
    const Vector3 d = position - point;
    const float squared = Vec3Dot(d, d);
    return root ? std::sqrt(squared) : squared;
}

void RotateVectorsBetween(const Vector3& from, const Vector3& to, Vector3* vectors, int count)
{
    Vector3 axis;
    // The order of the operands fixes the sense of the turn, so it must agree with how the
    // quaternion's matrix is applied.
    Vector3Cross(axis, to, from);
    const float c = Vec3Dot(from, to);
    const float length = Vec3Length(axis);
    Quaternion q;
    // Parallel vectors give no usable axis. The same direction needs no turn; opposite ones get a
    // half turn, whose quaternion has a last component of cos 90 degrees = 0.
    if (length < 1e-5f) {
        if (c > 0.0f)
            return;
        const Vector3 half = HalfTurnAxis(to);
        q = Quaternion(half.x, half.y, half.z, 0.0f);
    } else {
        // A quaternion takes half the angle: for perpendicular unit vectors, length is 1 and c is
        // 0, so h is 45 degrees. Dividing by length makes the axis a unit vector.
        const float h = std::atan2(length, c) / 2.0f;
        const Vector3 a = axis * (std::sin(h) / length);
        q = Quaternion(a.x, a.y, a.z, std::cos(h));
    }
    const Matrix4 m = q.GetMatrix();
    for (int i = 0; i < count; ++i)
        Matrix4TransformVector(m, vectors[i], vectors[i]);
}

void PSystemMap::Insert(std::int32_t id, PSystem* system)
{
    Node** link = &buckets_[static_cast<std::size_t>(BucketOf(id))];
    // A known id has its value replaced without a new node or a change of count. The system it
    // held before is not deleted, as the map does not own systems.
    for (; *link; link = &(*link)->next)
        if ((*link)->key == id) {
            (*link)->value = system;
            return;
        }
    // After the loop, link is the null end of the chain, so the node is appended there.
    Node* node = free_;
    if (node)
        free_ = node->next;
    else
        node = new Node;
    *node = {system, id, nullptr};
    *link = node;
    ++count_;
}

PSystem* PSystemMap::Find(std::int32_t id) const
{
    for (Node* node = buckets_[static_cast<std::size_t>(BucketOf(id))]; node; node = node->next)
        if (node->key == id)
            return node->value;
    return nullptr;
}

void PSystemMap::Remove(std::int32_t id)
{
    for (Node** link = &buckets_[static_cast<std::size_t>(BucketOf(id))]; *link; link = &(*link)->next)
        if ((*link)->key == id) {
            Node* node = *link;
            *link = node->next;
            // The node's next is about to lead into the free list, so a cursor left on it would
            // stray there. Clearing it ends a walk in progress: Next then returns false.
            if (cursor_ == node)
                cursor_ = nullptr;
            node->next = free_;
            free_ = node;
            --count_;
            return;
        }
}

bool PSystemMap::Report(PSystem** system, std::int32_t* id)
{
    // Empty buckets are skipped. After the last one the cursor stays null, and neither output is
    // written.
    while (!cursor_ && ++cursorBucket_ < static_cast<int>(buckets_.size()))
        cursor_ = buckets_[static_cast<std::size_t>(cursorBucket_)];
    if (!cursor_)
        return false;
    *system = cursor_->value;
    *id = cursor_->key;
    return true;
}

bool PSystemMap::First(PSystem** system, std::int32_t* id)
{
    // The map has a single cursor, so starting a walk inside another one takes over the outer
    // one's place.
    cursorBucket_ = 0;
    cursor_ = buckets_[0];
    return Report(system, id);
}

bool PSystemMap::Next(PSystem** system, std::int32_t* id)
{
    if (!cursor_)
        return false;
    cursor_ = cursor_->next;
    return Report(system, id);
}

void PSystemMap::Clear()
{
    for (Node*& head : buckets_)
        while (Node* node = head) {
            head = node->next;
            delete node;
        }
    // Removed nodes are no longer in any chain, so the free list is emptied separately.
    while (Node* node = free_) {
        free_ = node->next;
        delete node;
    }
    cursor_ = nullptr;
    count_ = 0;
}

PSystemMap& GetPSystemMap()
{
    static PSystemMap map;
    return map;
}

PSystem* FindParticleSystem(std::int32_t id) { return GetPSystemMap().Find(id); }
