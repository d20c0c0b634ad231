#pragma once
#include "effects/animation/KeyTransform.h"

// Poses to be blended into a running pose one after another, each by its
// weight, as KeyTransform::Blend blends them. Blending them together lets
// each slerp find its dot product from the weights of the slerp before it
// instead of waiting for that slerp's rotation.
class BlendQueue {
public:
    explicit BlendQueue(KeyTransform& out) : out_(out) {}
    BlendQueue(const BlendQueue&) = delete;
    BlendQueue& operator=(const BlendQueue&) = delete;

    // An identity pose to fill, blended by the weight after the poses added
    // before it. A full queue blends its poses first.
    KeyTransform& Add(float weight)
    {
        if (count_ == kCapacity)
            Flush();
        weights_[count_] = weight;
        KeyTransform& pose = poses_[count_++];
        pose = IdentityKeyTransform;
        return pose;
    }
    // Blends the waiting poses into the running pose.
    void Flush();

private:
    static constexpr int kCapacity = 4;

    KeyTransform& out_;
    // Copies, not the out-of-line default constructor: a queue is made for
    // every object evaluated.
    KeyTransform poses_[kCapacity] = {IdentityKeyTransform, IdentityKeyTransform, IdentityKeyTransform, IdentityKeyTransform};
    float weights_[kCapacity];
    int count_ = 0;
};
