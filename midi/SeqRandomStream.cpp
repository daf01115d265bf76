#include "SeqRandomStream.h"

SeqRandomStream::SeqRandomStream() noexcept = default;

void SeqRandomStream::rebuild (std::uint64_t seed) noexcept
{
    validCount = 0;
    lastOffset = -1;
    lastBlock = -1;

    // Seeding uses the generator's own increment (2 × selector + 1); every later step of the
    // stream uses the selector itself, which is odd, as its increment.
    increment = streamSelector;
    SeqRandom seeder;
    seeder.seed (seed, streamSelector);
    seeder.next();
    checkpoints[0] = seeder.state;
    lastState = seeder.state;
    built = true;
}

int SeqRandomStream::at (std::int64_t drawIndex, int bound) noexcept
{
    if (bound <= 0)
        return 0;

    auto d = drawIndex % indexPeriod;
    if (d < 0)
        d += indexPeriod;

    const auto block = static_cast<int> (d / drawsPerCheckpoint);
    const auto offset = static_cast<int> (d - static_cast<std::int64_t> (block) * drawsPerCheckpoint);

    SeqRandom generator;
    generator.increment = increment;

    if (validCount < block)
    {
        generator.state = checkpoints[(std::size_t) validCount];

        for (int c = validCount; c < block; ++c)
        {
            generator.skip (drawsPerCheckpoint);
            checkpoints[(std::size_t) c + 1] = generator.state;
        }

        validCount = block;
    }

    if (lastBlock == block && lastOffset < offset)
    {
        generator.state = lastState;
        generator.skip (offset - lastOffset - 1);
    }
    else
    {
        generator.state = checkpoints[(std::size_t) block];
        generator.skip (offset);
    }

    lastOffset = offset;
    lastBlock = block;

    const auto result = static_cast<int> (generator.nextBounded (static_cast<std::uint32_t> (bound)));

    // A draw at the last offset of the newest block hands over the next checkpoint for free.
    if (offset == drawsPerCheckpoint - 1 && block == validCount && block + 1 <= numCheckpoints)
    {
        validCount = block + 1;
        checkpoints[(std::size_t) block + 1] = generator.state;
    }

    lastState = generator.state;
    return result;
}
