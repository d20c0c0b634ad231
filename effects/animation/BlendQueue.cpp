#include "effects/animation/BlendQueue.h"

#include "foundation/SlerpWeights.h"

namespace {

// KeyTransform::Blend's bounds: above copies, below keeps.
constexpr float kCopyAbove = 0.9999f;
constexpr float kKeepBelow = 0.0001f;

// Summed as Quaternion::Slerp sums it.
float SlerpDot(const Quaternion& p, const Quaternion& q)
{
    return (p.x * q.x + p.y * q.y) + (p.z * q.z + p.w * q.w);
}

} // namespace

void BlendQueue::Flush()
{
    if (count_ == 0)
        return;
    KeyTransform running = out_;
    // d = dot(running rotation, next rotation). After a slerp to w0 r + w1 p
    // it is w0 dot(r, next) + w1 dot(p, next), whose dots do not wait for
    // the slerp.
    float d = SlerpDot(running.rotation, poses_[0].rotation);
    for (int k = 0; k < count_; ++k) {
        const KeyTransform& pose = poses_[k];
        const float weight = weights_[k];
        const Quaternion* next = k + 1 < count_ ? &poses_[k + 1].rotation : nullptr;
        if (weight > kCopyAbove) {
            if (next)
                d = SlerpDot(pose.rotation, *next);
            running = pose;
        } else if (weight >= kKeepBelow) {
            const SlerpWeights w = SlerpWeightsForDot(d, weight);
            if (next)
                d = w.w0 * SlerpDot(running.rotation, *next) + w.w1 * SlerpDot(pose.rotation, *next);
            Vec3Lerp(running.scale, running.scale, pose.scale, weight);
            running.rotation = running.rotation * w.w0 + pose.rotation * w.w1;
            Vec3Lerp(running.translation, running.translation, pose.translation, weight);
        } else if (next) {
            d = SlerpDot(running.rotation, *next);
        }
    }
    out_ = running;
    count_ = 0;
}
