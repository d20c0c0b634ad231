#include "foundation/Lzss.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int kRingMask = Lzss::kRingSize - 1;
constexpr int kGroupItems = 8;
// A group at its longest: the flag byte and eight references.
constexpr std::size_t kMaxGroupInput = 1 + 2 * kGroupItems;
constexpr std::size_t kMaxGroupOutput = Lzss::kMaxMatch * kGroupItems;
// Word copies read and write up to this many bytes past an item.
constexpr std::size_t kCopySlack = 16;
// Input left after a quick group: its word reads stay inside the source, and
// the items that follow (at most four flag bytes among them) write over all
// that its copies wrote past its end.
constexpr std::size_t kInputAfterQuickGroup = 2 * kCopySlack;

// The ring's content before any output: blanks, then zeros after the start position.
std::uint8_t InitialRingByte(int position)
{
    return position < Lzss::kStartPosition ? ' ' : 0;
}

// The word copies load before they store, so source and target may overlap.
void CopyWord8(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
}

void CopyWord16(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint8_t words[16];
    std::memcpy(words, from, sizeof words);
    std::memcpy(to, words, sizeof words);
}

struct Reference {
    int position;
    std::size_t length;
};

Reference ReadReference(const std::uint8_t* in)
{
    return {in[0] | ((in[1] & 0xF0) << 4), static_cast<std::size_t>((in[1] & 0x0F) + Lzss::kThreshold + 1)};
}

// How far back in the output ring position `position` lies when byte
// `written` is next: 1 to kRingSize.
std::size_t DistanceBack(int position, std::size_t written)
{
    int writePosition = static_cast<int>((Lzss::kStartPosition + written) & kRingMask);
    return static_cast<std::size_t>(((writePosition - position - 1) & kRingMask) + 1);
}

// The ring is not kept: a ring position maps to the output byte written
// `distance` bytes ago, or to the initial ring when that lies before the start.
class StreamDecoder {
public:
    StreamDecoder(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source)
        : out_(destination.data()), capacity_(destination.size()), in_(source.data()),
          end_(source.data() + source.size())
    {
    }

    std::size_t Run()
    {
        while (written_ < capacity_) {
            if (QuickGroupFits())
                DecodeGroupQuickly();
            else if (!DecodeGroupCarefully())
                break;
        }
        return written_;
    }

private:
    // Far from both ends a group needs no checks and may copy whole words.
    bool QuickGroupFits() const
    {
        return static_cast<std::size_t>(end_ - in_) >= kMaxGroupInput + kInputAfterQuickGroup &&
               capacity_ - written_ >= kMaxGroupOutput + kCopySlack;
    }

    // Each turn copies the literals before the next reference as one word.
    void DecodeGroupQuickly()
    {
        unsigned references = (~*in_++ & 0xFFu) | 0x100u; // the high bit ends the group
        for (;;) {
            int literals = std::countr_zero(references);
            CopyWord8(out_ + written_, in_);
            in_ += literals;
            written_ += static_cast<std::size_t>(literals);
            references >>= literals;
            if (references == 1)
                return;
            references >>= 1;
            Reference reference = ReadReference(in_);
            in_ += 2;
            std::size_t distance = DistanceBack(reference.position, written_);
            if (distance <= written_)
                CopyMatchQuickly(out_ + written_, distance, reference.length);
            else
                CopyByteByByte(reference.position, distance, reference.length);
            written_ += reference.length;
        }
    }

    // May write up to kCopySlack bytes past the match.
    static void CopyMatchQuickly(std::uint8_t* to, std::size_t distance, std::size_t length)
    {
        const std::uint8_t* from = to - distance;
        if (distance >= 16) {
            CopyWord16(to, from);
            if (length > 16)
                CopyWord16(to + 16, from + 16);
        } else if (distance >= 8) {
            for (std::size_t i = 0; i < length; i += 8)
                CopyWord8(to + i, from + i);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                to[i] = from[i];
        }
    }

    // One item at a time, each checked; false when the stream stops.
    bool DecodeGroupCarefully()
    {
        if (in_ == end_)
            return false;
        unsigned flags = *in_++;
        for (int item = 0; item < kGroupItems; ++item, flags >>= 1) {
            if (written_ == capacity_)
                return false;
            if (flags & 1) {
                if (in_ == end_)
                    return false;
                out_[written_++] = *in_++;
                continue;
            }
            if (end_ - in_ < 2)
                return false;
            Reference reference = ReadReference(in_);
            in_ += 2;
            std::size_t length = std::min(reference.length, capacity_ - written_);
            CopyByteByByte(reference.position, DistanceBack(reference.position, written_), length);
            written_ += length;
        }
        return true;
    }

    // Each byte from `distance` back in the output, or from the initial ring
    // while that lies before the start.
    void CopyByteByByte(int position, std::size_t distance, std::size_t length)
    {
        for (std::size_t i = 0, at = written_; i < length; ++i, ++at)
            out_[at] = distance <= at ? out_[at - distance]
                                      : InitialRingByte((position + static_cast<int>(i)) & kRingMask);
    }

    std::uint8_t* out_;
    std::size_t capacity_;
    std::size_t written_ = 0;
    const std::uint8_t* in_;
    const std::uint8_t* end_;
};

} // namespace

std::size_t Lzss::Decode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source)
{
    return StreamDecoder(destination, source).Run();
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
