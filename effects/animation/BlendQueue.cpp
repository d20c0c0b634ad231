#include "effects/animation/BlendQueue.h"

#include "foundation/SlerpWeights.h"

#include <cstddef>
#include <cstring>

namespace {

using slerp_series::Lanes;

// KeyTransform::Blend's bounds: above copies, below keeps.
constexpr float kCopyAbove = 0.9999f;
constexpr float kKeepBelow = 0.0001f;

static_assert(offsetof(KeyTransform, rotation) == 12 && offsetof(KeyTransform, translation) == 28 &&
    sizeof(KeyTransform) == 40);

// A pose in three registers: the scale in lanes 0-2 of the first, the
// rotation, the translation in lanes 1-3 of the last. The lanes left over
// hold rotation components, blended along and never stored.
struct PoseLanes {
    Lanes scale;
    Lanes rotation;
    Lanes translation;
};

PoseLanes LoadPose(const KeyTransform& pose)
{
    const char* bytes = reinterpret_cast<const char*>(&pose);
    PoseLanes lanes;
    std::memcpy(&lanes.scale, bytes, 16);
    std::memcpy(&lanes.rotation, bytes + 12, 16);
    std::memcpy(&lanes.translation, bytes + 24, 16);
    return lanes;
}

// The rotation last, over the lanes the other two left over.
void StorePose(const PoseLanes& lanes, KeyTransform& pose)
{
    char* bytes = reinterpret_cast<char*>(&pose);
    std::memcpy(bytes, &lanes.scale, 16);
    std::memcpy(bytes + 24, &lanes.translation, 16);
    std::memcpy(bytes + 12, &lanes.rotation, 16);
}

Lanes Broadcast(float x)
{
    return Lanes{x, x, x, x};
}

// Summed as Quaternion::Slerp sums it: (x + y) + (z + w) of the products.
float SlerpDot(Lanes p, Lanes q)
{
    const Lanes products = p * q;
    const Lanes pairs = products + __builtin_shufflevector(products, products, 1, 0, 3, 2);
    return pairs[0] + pairs[2];
}

} // namespace

// Every lane rounds as KeyTransform::Blend's scalar arithmetic: the scale and
// translation lerped as (1 - t) a + t b, the rotation as w0 r + w1 p.
void BlendQueue::Flush()
{
    if (count_ == 0)
        return;
    PoseLanes running = LoadPose(out_);
    PoseLanes pose = LoadPose(poses_[0]);
    // d = dot(running rotation, next rotation). After a slerp to w0 r + w1 p
    // it is w0 dot(r, next) + w1 dot(p, next), whose dots do not wait for
    // the slerp.
    float d = SlerpDot(running.rotation, pose.rotation);
    for (int k = 0; k < count_; ++k) {
        const float weight = weights_[k];
        const bool hasNext = k + 1 < count_;
        const PoseLanes next = hasNext ? LoadPose(poses_[k + 1]) : pose;
        if (weight > kCopyAbove) {
            if (hasNext)
                d = SlerpDot(pose.rotation, next.rotation);
            running = pose;
        } else if (weight >= kKeepBelow) {
            const SlerpWeights w = SlerpWeightsForDot(d, weight);
            if (hasNext)
                d = w.w0 * SlerpDot(running.rotation, next.rotation) + w.w1 * SlerpDot(pose.rotation, next.rotation);
            const Lanes u = Broadcast(1.0f - weight);
            const Lanes t = Broadcast(weight);
            running.scale = u * running.scale + t * pose.scale;
            running.rotation = running.rotation * Broadcast(w.w0) + pose.rotation * Broadcast(w.w1);
            running.translation = u * running.translation + t * pose.translation;
        } else if (hasNext) {
            d = SlerpDot(running.rotation, next.rotation);
        }
        pose = next;
    }
    StorePose(running, out_);
    count_ = 0;
}
