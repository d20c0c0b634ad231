/*
 * Compares the object hierarchies of two clips at two levels of strictness. The check wants the
 * same objects at the same indexes, while the message matches objects by name wherever they stand.
 * The message is built only after the check has failed, and its text is kept below a fixed size.
 */
#include "effects/animation/AnimationClip.h"

#include <cstdio>

namespace {

constexpr std::size_t kMessageBuffer = 4096;

// Index i itself when it has the same name, else the first object of the
// other clip with that name; -1 for none.
int FindPartner(const AnimationClip& self, int i, const AnimationClip& other)
{
    const NameHandle name = self.GetObjectNameId(i);
    if (i < other.GetObjectCount() && other.GetObjectNameId(i) == name)
        return i;
    for (int j = 0; j < other.GetObjectCount(); ++j)
        if (other.GetObjectNameId(j) == name)
            return j;
    return -1;
}

// Text stops at 4095 characters: with 4090 present, only 5 more are added. The inner min keeps the
// unsigned subtraction from wrapping when the text is already longer.
void AppendBounded(std::string& text, const std::string& more)
{
    text += more.substr(0, kMessageBuffer - 1 - std::min(text.size(), kMessageBuffer - 1));
}

// The format must take exactly two strings and open the parenthesis closed here, giving "(a,b,)".
// A full section loses its last names and the closing part.
std::string Section(const char* format, const char* first, const char* second, const std::vector<const char*>& names)
{
    char head[kMessageBuffer];
    std::snprintf(head, sizeof head, format, first, second);
    std::string section = head;
    for (const char* name : names)
        AppendBounded(section, std::string(name ? name : "") + ",");
    AppendBounded(section, ")\n\n");
    return section;
}

} // namespace

bool AnimationClip::CheckSameHierarchy(const AnimationClip& other, std::optional<std::string>& message) const
{
    // Equal counts are established first, so index i is valid in both clips; the loop ends at the
    // first difference.
    bool same = GetObjectCount() == other.GetObjectCount();
    for (int i = 0; same && i < GetObjectCount(); ++i)
        same = GetObjectNameId(i) == other.GetObjectNameId(i) && GetParentName(i) == other.GetParentName(i);
    // The message can stay empty on failure: objects x, y against y, x with equal parents fail the
    // check, yet nothing is missing or reparented.
    if (!same)
        message = BuildHierarchyMessage(*this, other);
    return same;
}

std::optional<std::string> BuildHierarchyMessage(const AnimationClip& a, const AnimationClip& b)
{
    std::vector<const char*> onlyInA;
    std::vector<const char*> onlyInB;
    std::vector<const char*> otherParent;
    for (int i = 0; i < a.GetObjectCount(); ++i) {
        const int j = FindPartner(a, i, b);
        if (j < 0)
            onlyInA.push_back(a.GetObjectName(i));
        else if (a.GetParentNameId(i) != b.GetParentNameId(j))
            otherParent.push_back(a.GetObjectName(i));
    }
    // Only missing objects are collected in this direction; differing parents were gathered by the
    // first loop.
    for (int j = 0; j < b.GetObjectCount(); ++j)
        if (FindPartner(b, j, a) < 0)
            onlyInB.push_back(b.GetObjectName(j));
    if (onlyInA.empty() && onlyInB.empty() && otherParent.empty())
        return std::nullopt;

    const char* missing = "%s contains meshes witch isn't in %s\n(";
    std::string message;
    if (!onlyInA.empty())
        AppendBounded(message, Section(missing, a.GetString(0), b.GetString(0), onlyInA));
    if (!onlyInB.empty())
        AppendBounded(message, Section(missing, b.GetString(0), a.GetString(0), onlyInB));
    if (!otherParent.empty())
        AppendBounded(message,
            Section("Different parent have objects in files %s and %s\n(", a.GetString(0), b.GetString(0), otherParent));
    return message;
}
