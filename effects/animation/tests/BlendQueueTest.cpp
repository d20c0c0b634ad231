/*
 * Checks that poses queued in a BlendQueue with their weights end in the same pose as
 * KeyTransform::Blend called once for each of them. BlendInTurn gives the expected result and
 * BlendQueued the actual one, from equal starts, poses and weights. Results may differ by 1e-6 in
 * general, as queued blends may round differently; a single slerp after a copy must match exactly.
 */
#include "effects/animation/BlendQueue.h"
#include "effects/animation/KeyTransform.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include "testing/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Pose k: a turn of its own about its own axis, scale and translation.
KeyTransform BlendQueuePose(int k)
{
    const float angle = 0.4f + 0.7f * static_cast<float>(k);
    // The constant z of 0.5 keeps the axis from being zero, so the division by its length below is
    // defined for every k.
    const Vector3 axis = {std::sin(1.3f * k), std::cos(0.9f * k), 0.5f};
    Quaternion rotation;
    rotation.SetRotationAxis(axis * (1.0f / std::sqrt(Vec3Dot(axis, axis))), angle);
    const float f = static_cast<float>(k);
    return KeyTransform({1.0f + 0.1f * f, 2.0f - 0.2f * f, 1.0f}, rotation, {f, -3.0f * f, 0.5f * f});
}

// Each pose blended into the running pose by KeyTransform::Blend, in turn.
KeyTransform BlendInTurn(KeyTransform running, const std::vector<KeyTransform>& poses, const std::vector<float>& weights)
{
    // The order matters, since each blend starts from the result of the one before. The running
    // pose is a copy, so the caller's start stays unchanged for the queued run.
    for (std::size_t k = 0; k < poses.size(); ++k)
        running.Blend(poses[k], weights[k]);
    return running;
}

// Add takes the weight and returns the slot for its pose. The queue works on the local running
// pose, which is complete only after Flush, so the flush must come before the return.
KeyTransform BlendQueued(KeyTransform running, const std::vector<KeyTransform>& poses, const std::vector<float>& weights)
{
    BlendQueue queue(running);
    for (std::size_t k = 0; k < poses.size(); ++k)
        queue.Add(weights[k]) = poses[k];
    queue.Flush();
    return running;
}

TEST(BlendQueueTest, BlendsLikeBlendInTurn)
{
    const KeyTransform start({1.5f, 1.0f, 0.5f}, {0.0f, 0.6f, 0.0f, 0.8f}, {2.0f, 0.0f, -1.0f});
    // Weights 1, 1/2, 1/3 and so on give each pose an equal share: the x translations 0, 1, 2 run
    // through 0 and 0.5 to 0.5 + 1.5 / 3 = 1, their mean. A weight of 0.99995 is close enough to 1
    // to copy the pose, and 0.00005 close enough to 0 to keep the running one, so these cases mix
    // slerps with steps that need none.
    struct Case {
        const char* what;
        std::vector<float> weights;
        bool fromIdentity;
    } cases[] = {
        {"running average past one queue", {1.0f, 0.5f, 1.0f / 3.0f, 0.25f, 0.2f, 1.0f / 6.0f}, true},
        {"copies and keeps between slerps", {0.3f, 0.99995f, 0.5f, 0.00005f, 0.4f, 0.7f}, false},
        {"first slerp from the running pose", {0.3f, 0.6f}, false},
        {"slerps after a keep", {0.00005f, 0.45f, 0.8f, 0.1f, 0.9f}, false},
    };
    for (const Case& c : cases) {
        std::vector<KeyTransform> poses;
        for (std::size_t k = 0; k < c.weights.size(); ++k)
            poses.push_back(BlendQueuePose(static_cast<int>(k)));
        const KeyTransform from = c.fromIdentity ? KeyTransform() : start;
        const KeyTransform expected = BlendInTurn(from, poses, c.weights);
        const KeyTransform actual = BlendQueued(from, poses, c.weights);
        EXPECT_TRUE(Vec3Near(actual.scale, expected.scale, 1e-6f)) << c.what;
        EXPECT_TRUE(QuaternionNear(actual.rotation, expected.rotation, 1e-6f)) << c.what;
        EXPECT_TRUE(Vec3Near(actual.translation, expected.translation, 1e-6f)) << c.what;
    }
}

TEST(BlendQueueTest, FollowsTheShorterArcAndNearlyEqualRotations)
{
    // Pose 1 lies in the other hemisphere of pose 0, pose 2 a hair from
    // what the running rotation becomes: the negated and the linear slerp.
    std::vector<KeyTransform> poses = {BlendQueuePose(0), BlendQueuePose(1), BlendQueuePose(2)};
    // A negated quaternion is the same rotation but turns the sign of the dot product, which
    // decides the direction of the slerp.
    poses[1].rotation = poses[1].rotation * -1.0f;
    const std::vector<float> weights = {1.0f, 0.5f, 0.5f};
    // Pose 2 can be built only after pose 1 is negated, because it copies the rotation that the
    // first two blends reach. The small step in x then keeps the two from being identical.
    poses[2].rotation = BlendInTurn(KeyTransform(), {poses[0], poses[1]}, {1.0f, 0.5f}).rotation;
    poses[2].rotation.x += 1e-6f;
    const KeyTransform expected = BlendInTurn(KeyTransform(), poses, weights);
    const KeyTransform actual = BlendQueued(KeyTransform(), poses, weights);
    EXPECT_TRUE(QuaternionNear(actual.rotation, expected.rotation, 1e-6f));
    // A positive dot product shows that the result stayed in the hemisphere of pose 0. Agreement
    // with Blend alone would not show which arc was taken.
    EXPECT_GT(QuaternionDot(actual.rotation, poses[0].rotation), 0.0f) << "between pose 0 and -pose 1";
}

TEST(BlendQueueTest, OneSlerpAfterACopyIsBlendBitForBit)
{
    // Its dot product is Blend's: every component, rotation or not, rounds
    // as Blend's. Weights outside 0..1 take the sine, a pose a hair from the
    // other the linear weights, a negated one the shorter arc.
    KeyTransform near = BlendQueuePose(3);
    // Starts from pose 3, the pose each case copies first, so the slerp is between two rotations
    // that hardly differ.
    near.rotation.x += 1e-6f;
    KeyTransform negated = BlendQueuePose(4);
    negated.rotation = negated.rotation * -1.0f;
    struct Case {
        const char* what;
        KeyTransform second;
        float weight;
    } cases[] = {
        {"half", BlendQueuePose(4), 0.5f},
        {"a fifth", BlendQueuePose(5), 0.2f},
        {"past the pose", BlendQueuePose(4), 1.5f},
        {"before the copy", BlendQueuePose(6), -0.5f},
        {"nearly equal", near, 0.3f},
        {"other hemisphere", negated, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyTransform> poses = {BlendQueuePose(3), c.second};
        // The weight of 1 replaces the identity start with pose 3, which leaves exactly one slerp
        // to compare.
        const std::vector<float> weights = {1.0f, c.weight};
        const KeyTransform expected = BlendInTurn(KeyTransform(), poses, weights);
        const KeyTransform actual = BlendQueued(KeyTransform(), poses, weights);
        ExpectSamePose(actual, expected);
    }
}

} // namespace
