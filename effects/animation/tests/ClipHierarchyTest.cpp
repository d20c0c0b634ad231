/*
 * Checks how two clips' object hierarchies are compared and how their differences are put into
 * words. Each case writes two node lists as a.ani and b.ani, loads them and compares the verdict
 * and message of CheckSameHierarchy. The message has up to three parts in fixed order: objects
 * only in the first clip, objects only in the second, and objects whose parents differ. A second
 * test checks the length limit of that message.
 */
#include "effects/animation/AnimationClip.h"
#include "effects/animation/KeyframeAnimation.h"

#include "effects/animation/tests/ClipTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The parent is an index into the same list, or -1 for a root. The name is only pointed to, so its
// characters must outlive the node.
struct Node {
    const char* name;
    std::int32_t parent;
};

struct ClipHierarchyTest : ClipTest {
    KeyframeAnimation* Clip(const char* file, std::vector<Node> nodes)
    {
        FixtureAni ani;
        for (const Node& n : nodes)
            ani.objects.push_back(MovingObject(n.name, n.parent, {0}));
        WriteAniFixture(file, ani);
        return LoadAnimationClip(file, 0);
    }
};

TEST_F(ClipHierarchyTest, Differences)
{
    const std::vector<Node> rootArm = {{"root", -1}, {"arm", 0}};
    struct Case {
        const char* what;
        std::vector<Node> a, b;
        bool same;
        // Three outcomes are told apart. Equal hierarchies leave the caller's text untouched,
        // named differences replace it, and a mere change of order clears it: with arm before
        // root, arm still has root as its parent, so the clips differ but no list has an entry.
        std::optional<std::string> message;
    } cases[] = {
        {"b has one more", rootArm, {{"root", -1}, {"arm", 0}, {"leg", 0}}, false,
            "b.ani contains meshes witch isn't in a.ani\n(leg,)\n\n"},
        {"other parent", rootArm, {{"root", -1}, {"arm", -1}}, false,
            "Different parent have objects in files a.ani and b.ani\n(arm,)\n\n"},
        {"identical", rootArm, rootArm, true, "untouched"},
        {"another order", rootArm, {{"arm", 1}, {"root", -1}}, false, std::nullopt},
        {"one only in each", {{"root", -1}, {"hand", 0}}, {{"root", -1}, {"foot", 0}}, false,
            "a.ani contains meshes witch isn't in b.ani\n(hand,)\n\nb.ani contains meshes witch isn't in a.ani\n(foot,)\n\n"},
        {"all three lists", {{"root", -1}, {"arm", 0}, {"x", 0}, {"y", 0}}, {{"root", -1}, {"arm", -1}, {"z", 0}}, false,
            "a.ani contains meshes witch isn't in b.ani\n(x,y,)\n\nb.ani contains meshes witch isn't in a.ani\n(z,)\n\n"
            "Different parent have objects in files a.ani and b.ani\n(arm,)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyframeAnimation* a = Clip("a.ani", c.a);
        KeyframeAnimation* b = Clip("b.ani", c.b);
        std::optional<std::string> message = "untouched";
        EXPECT_EQ(a->CheckSameHierarchy(*b, message), c.same);
        EXPECT_EQ(message, c.message);
        // The next case writes other content under the same two names. Without this the cache
        // would return the clips of the case before.
        DeleteCachedClips();
    }
}

TEST_F(ClipHierarchyTest, LongListsAreCutAt4095Characters)
{
    std::vector<Node> many;
    std::string longName(200, 'n');
    for (int k = 0; k < 40; ++k) {
        // Nodes keep only pointers to their names, so the strings must outlive the loop round;
        // static storage does that.
        static std::vector<std::string> names;
        names.push_back(longName + std::to_string(k));
        many.push_back({names.back().c_str(), -1});
    }
    // Forty names of over 200 characters make more than 8000, well past the limit, and none of
    // them occurs in b.
    KeyframeAnimation* a = Clip("a.ani", many);
    KeyframeAnimation* b = Clip("b.ani", {{"other", -1}});
    std::optional<std::string> message = BuildHierarchyMessage(*a, *b);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 4095u);
    // rfind from position 0 matches only at the very start, so this checks that the cut takes the
    // end of the text and leaves the heading whole.
    EXPECT_EQ(message->rfind("a.ani contains meshes witch isn't in b.ani\n(", 0), 0u);
}

} // namespace
