#include "effects/scene/SceneRandom.h"

#include <array>
#include <cstdint>

namespace {

// The C library's rand() as glibc computes it (an additive generator over 31
// words, seeded through a multiplicative one), without the lock it takes on
// every call: opening a mesh draws three values for each projection's colour.
class CLibraryRandom {
public:
    CLibraryRandom() { Seed(1); }

    void Seed(unsigned seed)
    {
        // as a signed word: seeds from 2^31 on start below zero
        std::int64_t word = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
        words_[0] = static_cast<std::int32_t>(word);
        for (std::size_t i = 1; i < kDegree; ++i) {
            // 16807 * word mod 2^31 - 1, without overflow
            const std::int64_t high = word / 127773;
            const std::int64_t low = word % 127773;
            word = 16807 * low - 2836 * high;
            if (word < 0)
                word += 2147483647;
            words_[i] = static_cast<std::int32_t>(word);
        }
        front_ = kSeparation;
        rear_ = 0;
        for (int i = 0; i < 10 * static_cast<int>(kDegree); ++i)
            Next();
    }

    int Next()
    {
        const std::uint32_t sum = static_cast<std::uint32_t>(words_[front_]) + static_cast<std::uint32_t>(words_[rear_]);
        words_[front_] = static_cast<std::int32_t>(sum);
        front_ = front_ + 1 == kDegree ? 0 : front_ + 1;
        rear_ = rear_ + 1 == kDegree ? 0 : rear_ + 1;
        return static_cast<int>(sum >> 1);
    }

private:
    static constexpr std::size_t kDegree = 31;
    static constexpr std::size_t kSeparation = 3;

    std::array<std::int32_t, kDegree> words_{};
    std::size_t front_ = 0;
    std::size_t rear_ = 0;
};

CLibraryRandom g_generator;
SceneRandomSource g_source = nullptr;

} // namespace

int SceneRandom()
{
    return g_source ? g_source() : g_generator.Next();
}

SceneRandomSource SetSceneRandomSource(SceneRandomSource source)
{
    SceneRandomSource previous = g_source;
    g_source = source;
    return previous;
}

void SeedSceneRandom(unsigned seed)
{
    g_generator.Seed(seed);
}
