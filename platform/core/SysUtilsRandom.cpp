// The program's one uniform random generator.
#include "platform/core/SysUtils.h"

#include <chrono>
#include <random>

namespace {

std::mt19937& RandomGenerator()
{
    // The fixed seed makes every run repeat one sequence until Randomize or SetRandSeed reseeds
    // it.
    static std::mt19937 G(5489u);
    return G;
}

}  // namespace

void Randomize()
{
    const auto Ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // XOR folds the high half of the tick count into the 32 bits kept.
    RandomGenerator().seed(static_cast<uint32_t>(Ticks ^ (Ticks >> 32)));
}

void SetRandSeed(uint32_t Seed)
{
    RandomGenerator().seed(Seed);
}

int Random(int Range)
{
    // Non-positive ranges give 0 without advancing the generator.
    if (Range <= 0)
        return 0;
    std::uniform_int_distribution<int> D(0, Range - 1);
    return D(RandomGenerator());
}
