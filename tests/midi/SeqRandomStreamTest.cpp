/*
 * Checks the sequencer's random generator and the stream on top of it, which returns the draw for
 * any index directly. The generator is compared with published values; the stream is compared with
 * a slow walk that starts from the seed for each draw. The remaining tests ask for indices in
 * different orders, because a draw must depend only on seed and index, not on what was asked
 * before. A stream needs rebuild with a seed before its first draw.
 */
#include <gtest/gtest.h>
#include "midi/SeqRandom.h"
#include "midi/SeqRandomStream.h"
#include <vector>

namespace
{
    // A straightforward walk of the stream: seed, discard one output, then draw i is the
    // (i + 1)-th output after that, all steps with the selector as increment.
    int referenceDraw (std::uint64_t seed, std::int64_t index, int bound)
    {
        SeqRandom g;
        g.seed (seed, SeqRandomStream::streamSelector);
        g.next();
        // Replaces the increment that seed() left, so it must follow the seeding and the discarded
        // output.
        g.increment = SeqRandomStream::streamSelector;

        // Indices repeat after the period, so the walk can be shortened without changing the
        // result.
        index %= SeqRandomStream::indexPeriod;
        std::uint32_t out = 0;
        // The bound is inclusive: index 0 takes one output, index 2 takes three and keeps the
        // last.
        for (std::int64_t i = 0; i <= index; ++i)
            out = g.next();

        return static_cast<int> (out % static_cast<std::uint32_t> (bound));
    }
}

TEST (SeqRandomTest, FollowsThePublishedPcg32Sequence)
{
    // The reference demo of PCG32: state 42, sequence 54.
    SeqRandom g;
    g.seed (42u, 54u);

    const std::uint32_t expected[] = { 0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu };
    for (auto e : expected)
        EXPECT_EQ (g.next(), e);
}

TEST (SeqRandomTest, BoundedDrawIsModulo)
{
    SeqRandom a, b;
    a.seed (7u, 11u);
    b.seed (7u, 11u);

    // Both generators run in step, so this also fails if a bounded draw ever consumes more than
    // one output.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (a.nextBounded (37u), b.next() % 37u);
}

TEST (SeqRandomStreamTest, DrawsMatchAStraightWalk)
{
    const std::uint64_t seed = 0x1234567890abcdefULL;
    SeqRandomStream stream;
    stream.rebuild (seed);

    // The list crosses the boundary at 1000 and jumps back from 2500 to 1999, so forward and
    // backward access are both covered.
    for (std::int64_t index : { 0, 1, 2, 69, 70, 998, 999, 1000, 1001, 2500, 1999, 5003 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (stream.at (index, 100), referenceDraw (seed, index, 100));
    }
}

TEST (SeqRandomStreamTest, ResultDoesNotDependOnEarlierDraws)
{
    const std::uint64_t seed = 987654321u;
    SeqRandomStream first;
    first.rebuild (seed);
    const int fresh = first.at (4321, 1000);

    SeqRandomStream afterPrevious;
    afterPrevious.rebuild (seed);
    afterPrevious.at (4320, 1000);
    EXPECT_EQ (afterPrevious.at (4321, 1000), fresh);

    SeqRandomStream afterFarAhead;
    afterFarAhead.rebuild (seed);
    // Index 9321 lies far ahead, so the next call has to go back.
    afterFarAhead.at (4321 + 5000, 1000);
    EXPECT_EQ (afterFarAhead.at (4321, 1000), fresh);

    // Scrambled order over many indices gives the same values as rising order.
    SeqRandomStream rising, scrambled;
    rising.rebuild (seed);
    scrambled.rebuild (seed);
    std::vector<int> values;
    for (int i = 0; i < 3000; i += 7)
        values.push_back (rising.at (i, 97));
    // values[k] was drawn at index k * 7, so walking k downwards asks for the same indices in
    // falling order.
    for (int k = (int) values.size() - 1; k >= 0; --k)
        EXPECT_EQ (scrambled.at (k * 7, 97), values[(size_t) k]);
}

TEST (SeqRandomStreamTest, IndicesWrapAfterTheStreamPeriod)
{
    SeqRandomStream stream;
    stream.rebuild (55u);

    for (std::int64_t i : { 0, 5, 1234 })
        EXPECT_EQ (stream.at (SeqRandomStream::indexPeriod + i, 1000), stream.at (i, 1000));
}

TEST (SeqRandomStreamTest, LastDrawOfABlockHandsOverTheNextCheckpoint)
{
    SeqRandomStream stream;
    stream.rebuild (3u);
    EXPECT_EQ (stream.getValidCheckpointCount(), 0);

    // Draws 0 to 999 use up the first block. The last of them must leave one valid checkpoint,
    // where rebuild left none.
    for (int i = 0; i < 1000; ++i)
        stream.at (i, 10);

    EXPECT_EQ (stream.getValidCheckpointCount(), 1);
    // The first draw after the boundary shows that the checkpoint holds the right state, not just
    // that it exists.
    EXPECT_EQ (stream.at (1000, 100), referenceDraw (3u, 1000, 100));
}

TEST (SeqRandomStreamTest, RebuildWithANewSeedChangesTheDraws)
{
    SeqRandomStream a, b;
    a.rebuild (1u);
    b.rebuild (2u);

    int same = 0;
    // With a bound of 2^30 two unrelated draws hardly ever agree, so even three matches in 200
    // would point to related streams.
    for (int i = 0; i < 200; ++i)
        same += a.at (i, 1 << 30) == b.at (i, 1 << 30) ? 1 : 0;

    EXPECT_LT (same, 3);
}
