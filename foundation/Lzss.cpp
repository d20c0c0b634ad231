#include "foundation/Lzss.h"

#include <cstring>

namespace {

// The ring's content before any output: blanks, then zeros after the start position.
std::uint8_t InitialRingByte(int position)
{
    return position < Lzss::kStartPosition ? ' ' : 0;
}

} // namespace

// The ring is not kept: a ring position maps to the output byte written
// `distance` bytes ago, or to the initial ring when that lies before the start.
std::size_t Lzss::Decode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source)
{
    std::uint8_t* out = destination.data();
    const std::size_t capacity = destination.size();
    const std::uint8_t* in = source.data();
    const std::uint8_t* end = in + source.size();
    std::size_t written = 0;
    unsigned flags = 0;
    while (written < capacity) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in == end)
                break;
            flags = *in++ | 0xFF00u;
        }
        if (flags & 1) {
            if (in == end)
                break;
            out[written++] = *in++;
            continue;
        }
        if (end - in < 2)
            break;
        int position = in[0] | ((in[1] & 0xF0) << 4);
        std::size_t length = (in[1] & 0x0F) + kThreshold + 1;
        in += 2;
        if (length > capacity - written)
            length = capacity - written;
        int writePosition = static_cast<int>((kStartPosition + written) & (kRingSize - 1));
        std::size_t distance = static_cast<std::size_t>(((writePosition - position - 1) & (kRingSize - 1)) + 1);
        if (distance <= written) {
            const std::uint8_t* from = out + written - distance;
            std::uint8_t* to = out + written;
            if (distance >= length)
                std::memcpy(to, from, length);
            else
                for (std::size_t i = 0; i < length; ++i)
                    to[i] = from[i];
            written += length;
            continue;
        }
        for (std::size_t i = 0; i < length; ++i, ++written) {
            int p = (position + static_cast<int>(i)) & (kRingSize - 1);
            std::size_t back = static_cast<std::size_t>(((static_cast<int>((kStartPosition + written) & (kRingSize - 1)) - p - 1) & (kRingSize - 1)) + 1);
            out[written] = back <= written ? out[written - back] : InitialRingByte(p);
        }
    }
    return written;
}

void Lzss::InitTree()
{
    for (int i = kRingSize + 1; i <= kRingSize + 256; ++i)
        right_[i] = kNoNode;
    for (int i = 0; i < kRingSize; ++i)
        parent_[i] = kNoNode;
}

// Inserts the string at ring position r into its tree and records the
// longest match; a match of full length replaces the older node.
void Lzss::InsertNode(int r)
{
    int cmp = 1;
    const std::uint8_t* key = &ring_[r];
    int p = kRingSize + 1 + key[0];
    right_[r] = left_[r] = kNoNode;
    matchLength_ = 0;
    for (;;) {
        int& next = cmp >= 0 ? right_[p] : left_[p];
        if (next == kNoNode) {
            next = r;
            parent_[r] = p;
            return;
        }
        p = next;
        int i = 1;
        for (; i < kMaxMatch; ++i)
            if ((cmp = key[i] - ring_[p + i]) != 0)
                break;
        if (i > matchLength_) {
            matchPosition_ = p;
            matchLength_ = i;
            if (matchLength_ >= kMaxMatch)
                break;
        }
    }
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    parent_[left_[p]] = r;
    parent_[right_[p]] = r;
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = r;
    else
        left_[parent_[p]] = r;
    parent_[p] = kNoNode;
}

void Lzss::DeleteNode(int p)
{
    if (parent_[p] == kNoNode)
        return;
    int q;
    if (right_[p] == kNoNode) {
        q = left_[p];
    } else if (left_[p] == kNoNode) {
        q = right_[p];
    } else {
        q = left_[p];
        if (right_[q] != kNoNode) {
            do
                q = right_[q];
            while (right_[q] != kNoNode);
            right_[parent_[q]] = left_[q];
            parent_[left_[q]] = parent_[q];
            left_[q] = left_[p];
            parent_[left_[p]] = q;
        }
        right_[q] = right_[p];
        parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = q;
    else
        left_[parent_[p]] = q;
    parent_[p] = kNoNode;
}

std::size_t Lzss::Encode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source)
{
    if (destination.size() < MaxEncodedSize(source.size()))
        return 0;
    std::size_t written = 0;
    std::size_t read = 0;
    auto emitGroup = [&](const std::uint8_t* group, std::size_t n) {
        std::memcpy(destination.data() + written, group, n);
        written += n;
    };

    InitTree();
    std::uint8_t group[17] = {0};
    std::size_t groupSize = 1;
    unsigned mask = 1;
    int s = 0;
    int r = kStartPosition;
    std::memset(ring_, ' ', kStartPosition);
    std::memset(ring_ + kStartPosition, 0, kRingSize - kStartPosition);
    std::memset(ring_ + kRingSize, ' ', kMaxMatch - 1); // mirrors the first bytes
    int length = 0;
    for (; length < kMaxMatch && read < source.size(); ++length)
        ring_[r + length] = source[read++];
    if (length == 0)
        return 0;
    for (int i = 1; i <= kMaxMatch; ++i)
        InsertNode(r - i);
    InsertNode(r);
    do {
        if (matchLength_ > length)
            matchLength_ = length;
        if (matchLength_ <= kThreshold) {
            matchLength_ = 1;
            group[0] |= static_cast<std::uint8_t>(mask);
            group[groupSize++] = ring_[r];
        } else {
            group[groupSize++] = static_cast<std::uint8_t>(matchPosition_);
            group[groupSize++] =
                static_cast<std::uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (kThreshold + 1)));
        }
        if ((mask <<= 1) == 0x100) {
            emitGroup(group, groupSize);
            group[0] = 0;
            groupSize = 1;
            mask = 1;
        }
        int lastMatchLength = matchLength_;
        int i = 0;
        for (; i < lastMatchLength && read < source.size(); ++i) {
            std::uint8_t c = source[read++];
            DeleteNode(s);
            ring_[s] = c;
            if (s < kMaxMatch - 1)
                ring_[s + kRingSize] = c;
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            InsertNode(r);
        }
        for (; i < lastMatchLength; ++i) {
            DeleteNode(s);
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            if (--length)
                InsertNode(r);
        }
    } while (length > 0);
    if (groupSize > 1)
        emitGroup(group, groupSize);
    return written;
}
