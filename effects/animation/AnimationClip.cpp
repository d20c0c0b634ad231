/*
 * Supplies the clip base's plain parts: the type element and the texts behind the name ids that
 * derived clips return.
 */
#include "effects/animation/AnimationClip.h"

#include "foundation/ChunkFile.h"

bool AnimationClip::Write(ChunkFile& file)
{
    std::uint32_t type = GetType();
    file.AddElement(&type, sizeof type);
    return true;
}

const char* AnimationClip::GetObjectName(int i) const { return ObjectNameTable().GetName(GetObjectNameId(i)); }

const char* AnimationClip::GetParentName(int i) const
{
    NameHandle parent = GetParentNameId(i);
    // A root's kNoName is negative when read as signed, so it never reaches the table.
    if (static_cast<std::int32_t>(parent) < 0)
        return nullptr;
    return ObjectNameTable().GetName(parent);
}
