/*
 * Keeps two full pattern banks so that the message thread can edit one while the audio thread
 * plays the other. Edits go to the edit copy, and commit() swaps the roles through one atomic
 * index, waits until no reader holds the old play copy, then brings it level with the new one.
 * PlayCopyReader and commit() cooperate through a reader count per copy. The remaining functions
 * are static edits and queries on whichever bank they are given, and do not commit by themselves.
 */
#include "PatternStore.h"
#include "SeqIds.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace
{
    // Writes only the 4 kB stretches that differ: a stretch of the destination that already
    // holds the same bytes (zeros that were never written, above all) stays unwritten.
    void copyChangedStretches (void* destination, const void* source, size_t numBytes) noexcept
    {
        constexpr size_t stretch = 4096;
        auto* to = static_cast<char*> (destination);
        const auto* from = static_cast<const char*> (source);

        for (size_t offset = 0; offset < numBytes; offset += stretch)
        {
            // The last stretch may be shorter: 10000 bytes are compared as 4096, 4096 and 1808.
            const auto n = std::min (stretch, numBytes - offset);
            if (std::memcmp (to + offset, from + offset, n) != 0)
                std::memcpy (to + offset, from + offset, n);
        }
    }

    // Empties a row only where it holds something, so an empty row's memory stays unwritten.
    void clearUnlessEmpty (PatternRow& row) noexcept
    {
        // Compares raw bytes, so a row's own length counts as content too. A mismatch costs no
        // more than a rewrite with the same defaults.
        static const PatternRow empty {};
        if (std::memcmp (&row, &empty, sizeof (PatternRow)) != 0)
            row = empty;
    }
}

PatternStore::PatternStore (const std::atomic<int>* currentPattern, juce::ValueTree appStateTree)
    : appState (std::move (appStateTree))
{
    // A bank is plain bytes (trivially copyable): zero pages with the few non-zero defaults
    // written over them are a default bank, as the pattern store tests check.
    static_assert (std::is_trivially_copyable<PatternBankData>::value && std::is_trivially_destructible<PatternBankData>::value);
    static_assert (alignof (PatternBankData) <= 4096);

    for (int i = 0; i < 2; ++i)
    {
        // Rounds the byte size up to whole floats, the buffer's unit: 10 bytes would need 3 floats
        // of 4 bytes.
        storage[i].allocate ((sizeof (PatternBankData) + sizeof (float) - 1) / sizeof (float));
        storage[i].mapForReading();   // the audio thread's reads of empty patterns take no page fault
        copies[i] = std::launder (reinterpret_cast<PatternBankData*> (storage[i].data()));
        copies[i]->setNonZeroDefaults();
        // The pointer is part of the bank, so commit's byte copy carries it along; the atomic it
        // names must outlive any clearStep call.
        copies[i]->currentPattern = currentPattern;
    }
}

PatternStore::~PatternStore() = default;

void PatternStore::commit()
{
    // A plain load and store are enough, because commit() alone changes the index and runs on one
    // thread.
    const int a = activeIndex.load();
    activeIndex.store (1 - a);

    // An audio block that took the old play copy just before the exchange may still read it.
    // Such a read lasts one sequencer block at most; wait it out here on the message thread
    // (the audio thread never waits for us), then bring the old copy up to date.
    while (readers[a].load() != 0)
        std::this_thread::yield();

    // Copies from the new play copy into the new edit copy. Without this, the next edits would
    // build on a bank that lacks the ones just committed.
    copyChangedStretches (copies[a], copies[1 - a], sizeof (PatternBankData));

    // Marks the state as changed, except while a kit is loading; the null undo manager keeps the
    // mark out of any undo history.
    if (! static_cast<bool> (appState.getProperty (SeqIds::stateKitLoading, false)))
        appState.setProperty (SeqIds::stateHiddenParamChanged, true, nullptr);
}

PatternStore::PlayCopyReader::PlayCopyReader (const PatternStore& s) noexcept
    : store (s)
{
    // Register on the copy first, then confirm it is still the play copy: either we see a
    // commit's exchange and retry, or the commit sees our registration and waits for us.
    for (;;)
    {
        index = store.activeIndex.load();
        store.readers[index].fetch_add (1);

        if (store.activeIndex.load() == index)
            break;

        // Gives up the stale registration, so that commit() does not wait for a copy this reader
        // will not use.
        store.readers[index].fetch_sub (1);
    }

    copy = store.copies[index];
}

// From here on commit() may overwrite the copy, so references obtained through get() must not
// outlive the reader.
PatternStore::PlayCopyReader::~PlayCopyReader()
{
    store.readers[index].fetch_sub (1);
}

//==============================================================================================
int PatternStore::roundPatternLength (int numSteps) noexcept
{
    if (numSteps <= 16) return 16;
    if (numSteps <= 32) return 32;
    return 64;
}

// Resets rows and pattern lengths but keeps the row notes and the current-pattern pointer.
void PatternStore::clearAllPatterns (PatternBankData& c) noexcept
{
    for (auto& p : c.patterns)
    {
        for (auto& row : p.rows)
            clearUnlessEmpty (row);

        // Tested first because writing even an equal value would touch memory that is still
        // unwritten.
        if (p.numSteps != PatternData::defaultNumSteps)
            p.numSteps = PatternData::defaultNumSteps;
    }
}

// Keeps the pattern's own length, unlike clearAllPatterns.
void PatternStore::clearPattern (PatternBankData& c, int pattern) noexcept
{
    for (auto& row : c.patterns[pattern].rows)
        clearUnlessEmpty (row);
}

int PatternStore::getPatternLength (const PatternBankData& c, int pattern) noexcept
{
    return c.patterns[pattern].numSteps;
}

int PatternStore::setPatternLength (PatternBankData& c, int pattern, int numSteps) noexcept
{
    const int length = roundPatternLength (numSteps);
    auto& p = c.patterns[pattern];
    p.numSteps = length;

    // A row length of 0 means that the row follows the pattern. Shortening a pattern from 64 to 32
    // turns a row length of 40 into 0 and keeps one of 12; steps beyond the new length stay
    // stored.
    for (auto& row : p.rows)
        if (row.numSteps >= length)
            row.numSteps = 0;

    return length;
}

int PatternStore::getRowLength (const PatternBankData& c, int pattern, int row) noexcept
{
    const int n = c.patterns[pattern].rows[row].numSteps;
    return n < 1 ? 0 : n;
}

// A length equal to or above the pattern's is stored as 0, so the row follows the pattern. A
// negative value is stored as given, but getRowLength reports it as 0.
void PatternStore::setRowLength (PatternBankData& c, int pattern, int row, int numSteps) noexcept
{
    auto& p = c.patterns[pattern];
    p.rows[row].numSteps = numSteps < p.numSteps ? numSteps : 0;
}

void PatternStore::clearRow (PatternBankData& c, int pattern, int row) noexcept
{
    c.patterns[pattern].rows[row] = PatternRow();
}

void PatternStore::copyRow (PatternBankData& c, int dstPattern, int dstRow, int srcPattern, int srcRow) noexcept
{
    c.patterns[dstPattern].rows[dstRow] = c.patterns[srcPattern].rows[srcRow];
}

void PatternStore::copyPattern (PatternBankData& c, int dstPattern, int srcPattern) noexcept
{
    c.patterns[dstPattern] = c.patterns[srcPattern];
}

// Moves whole rows, lengths included, while the row notes stay at their indices, so each note ends
// up with a neighbour's steps. The wrapping row is saved first, and the loop runs so that each row
// is read before it is overwritten.
void PatternStore::rotateRows (PatternBankData& c, int pattern, bool down) noexcept
{
    auto& rows = c.patterns[pattern].rows;

    if (down)
    {
        const auto last = rows[numRows - 1];
        for (int r = numRows - 1; r > 0; --r)
            rows[r] = rows[r - 1];
        rows[0] = last;
    }
    else
    {
        const auto first = rows[0];
        for (int r = 0; r < numRows - 1; ++r)
            rows[r] = rows[r + 1];
        rows[numRows - 1] = first;
    }
}

// Looks at all 64 steps, so notes beyond the row's or pattern's length count as well.
bool PatternStore::rowHasNotes (const PatternBankData& c, int pattern, int row) noexcept
{
    for (const auto& s : c.patterns[pattern].rows[row].steps)
        if (s.velocity > 0)
            return true;

    return false;
}

bool PatternStore::patternHasNotes (const PatternBankData& c, int pattern) noexcept
{
    for (int r = 0; r < numRows; ++r)
        if (rowHasNotes (c, pattern, r))
            return true;

    return false;
}

void PatternStore::clearStep (PatternBankData& c, int row, int step) noexcept
{
    // The current pattern is clamped because it comes from outside the bank and would otherwise
    // index past the array.
    const int pattern = c.currentPattern != nullptr ? juce::jlimit (0, numPatterns - 1, c.currentPattern->load()) : 0;
    c.patterns[pattern].rows[row].steps[step] = SeqStep();
}

// Compares the low 8 bits only, so 316 finds a row with note 60. When several rows share a note
// the lowest row wins; -1 means none.
int PatternStore::findRowForNote (const PatternBankData& c, int note) noexcept
{
    const auto wanted = static_cast<std::uint8_t> (note & 0xff);

    for (int r = 0; r < numRows; ++r)
        if (c.rowNotes[r] == wanted)
            return r;

    return -1;
}

//==============================================================================================
namespace
{
    // Places `hits` hits at distinct positions of [groupStart, groupStart + groupSize): with k
    // positions still free, a draw j in [0, k) takes the j-th free one.
    void placeDistinctHits (PatternRow& row, int groupStart, int groupSize, int hits, int velocity, juce::Random& random)
    {
        bool taken[PatternRow::maxSteps] = {};
        // No more hits than positions, which also keeps the range of each draw below at 1 or more.
        hits = juce::jlimit (0, groupSize, hits);

        for (int h = 0; h < hits; ++h)
        {
            int j = random.nextInt (groupSize - h);

            for (int pos = 0; pos < groupSize; ++pos)
            {
                if (taken[pos])
                    continue;

                // Counts down over free positions only. With position 1 of 4 taken and j = 1,
                // position 0 uses up the count, 1 is skipped and 2 gets the hit.
                if (j-- == 0)
                {
                    taken[pos] = true;
                    row.steps[groupStart + pos].velocity = static_cast<std::int8_t> (velocity & 0xff);
                    break;
                }
            }
        }
    }
}

// Replaces the row with random hits of one velocity. Modes 0 and 1 make 1 to 3 or 4 to 6 draws per
// 8 steps, mode 2 scatters as many hits as the row had, modes 3 to 5 put 1 to 3 hits in every 4
// steps, and modes 6 to 17 put 1 to 12 in every 16.
void PatternStore::randomiseRow (PatternBankData& c, int pattern, int row, int count, int mode, int velocity,
                                 juce::Random* random)
{
    juce::Random ownRandom;
    if (random == nullptr)
    {
        ownRandom.setSeedRandomly();
        random = &ownRandom;
    }

    count = juce::jlimit (1, maxSteps, count);
    mode = juce::jlimit (0, numRandomModes - 1, mode);

    auto& r = c.patterns[pattern].rows[row];

    // Counted before the row is wiped, since mode 2 needs the number; hits beyond count are not
    // included.
    int previousHits = 0;
    for (int i = 0; i < count; ++i)
        if (r.steps[i].velocity > 0)
            ++previousHits;

    // Also drops the row's own length and every other step value.
    r = PatternRow();
    const auto vel = static_cast<std::int8_t> (velocity & 0xff);

    if (mode <= 1)
    {
        // Whole groups only: a count of 20 fills steps 0 to 15 and leaves the rest empty.
        for (int g = 0; g < count / 8; ++g)
        {
            const int hits = mode == 0 ? random->nextInt (juce::Range<int> (1, 4))
                                       : random->nextInt (juce::Range<int> (4, 7));

            // Draws may land on the same step, so a group can end up with fewer hits than were
            // drawn.
            for (int h = 0; h < hits; ++h)
                r.steps[g * 8 + random->nextInt (8)].velocity = vel;
        }
    }
    else if (mode == 2)
    {
        placeDistinctHits (r, 0, count, previousHits, velocity, *random);
    }
    else
    {
        const int groupSize = mode <= 5 ? 4 : 16;
        const int hits = mode <= 5 ? mode - 2 : mode - 5;

        for (int g = 0; g < count / groupSize; ++g)
            placeDistinctHits (r, g * groupSize, groupSize, hits, velocity, *random);
    }
}

// Moves one random hit to a random empty step within the row's effective length. Returns false,
// with the row unchanged, when that span is entirely empty or entirely full.
bool PatternStore::alterRow (PatternBankData& c, int pattern, int row, juce::Random* random)
{
    auto& p = c.patterns[pattern];
    auto& r = p.rows[row];
    const int rowLength = getRowLength (c, pattern, row);
    const int len = juce::jlimit (1, maxSteps, rowLength > 0 ? rowLength : p.numSteps);

    int hits[maxSteps], empties[maxSteps];
    int numHits = 0, numEmpty = 0;

    for (int i = 0; i < len; ++i)
    {
        if (r.steps[i].velocity >= 1)
            hits[numHits++] = i;
        else
            empties[numEmpty++] = i;
    }

    if (numHits == 0 || numEmpty == 0)
        return false;

    juce::Random ownRandom;
    if (random == nullptr)
    {
        ownRandom.setSeedRandomly();
        random = &ownRandom;
    }

    const int from = hits[random->nextInt (numHits)];
    const int to = empties[random->nextInt (numEmpty)];
    // The whole step moves, so pitch, pan, offset and the rest travel with the velocity.
    r.steps[to] = r.steps[from];
    r.steps[from] = SeqStep();
    return true;
}

// Rotates the first count steps by one and leaves later ones in place: a left turn over 4 makes A
// B C D into B C D A.
void PatternStore::rotateRow (PatternBankData& c, int pattern, int row, int count, bool left) noexcept
{
    count = juce::jlimit (1, maxSteps, count);
    auto& steps = c.patterns[pattern].rows[row].steps;

    if (left)
    {
        const auto first = steps[0];
        for (int j = 0; j < count - 1; ++j)
            steps[j] = steps[j + 1];
        steps[count - 1] = first;
    }
    else
    {
        const auto last = steps[count - 1];
        for (int j = count - 1; j > 0; --j)
            steps[j] = steps[j - 1];
        steps[0] = last;
    }
}

int PatternStore::swapRowWithNeighbour (PatternBankData& c, int pattern, int row, bool next) noexcept
{
    // Wraps at both ends; adding numRows - 1 avoids a negative remainder, so the row before 0 is
    // 63. The index is returned so that a caller can follow the moved row, while the row notes
    // stay put.
    const int other = next ? (row + 1) % numRows : (row + numRows - 1) % numRows;
    auto& rows = c.patterns[pattern].rows;
    std::swap (rows[row], rows[other]);
    return other;
}

void PatternStore::duplicateRowSteps (PatternBankData& c, int pattern, int row, int mode) noexcept
{
    auto& steps = c.patterns[pattern].rows[row].steps;

    // This must come before the second loop: mode 1 first doubles steps 0..15 into 0..31, and the
    // copy below then gives four equal quarters. Other modes repeat the existing 32 steps once.
    if (mode == 1)
        for (int i = 0; i < 16; ++i)
            steps[16 + i] = steps[i];

    for (int i = 0; i < 32; ++i)
        steps[32 + i] = steps[i];
}

namespace
{
    // Period of each row preset and, as bits, the phases (step modulo period) that get a hit.
    struct RowPreset
    {
        int period;
        unsigned hitPhases;
    };

    // Packs the phases into a mask at compile time: 0, 2 and 3 give 1 + 4 + 8 = 13.
    constexpr unsigned phases (std::initializer_list<int> list)
    {
        unsigned bits = 0;
        for (auto p : list)
            bits |= 1u << p;
        return bits;
    }

    constexpr RowPreset rowPresets[PatternStore::numRowPresets] = {
        { 2, phases ({ 0 }) },       { 2, phases ({ 1 }) },          { 3, phases ({ 0 }) },          { 3, phases ({ 0, 1 }) },
        { 4, phases ({ 0 }) },       { 4, phases ({ 2 }) },          { 4, phases ({ 0, 1, 2 }) },    { 4, phases ({ 0, 2, 3 }) },
        { 4, phases ({ 0, 1, 3 }) }, { 5, phases ({ 0, 2 }) },       { 5, phases ({ 0, 2, 4 }) },    { 5, phases ({ 0, 2, 3 }) },
        { 8, phases ({ 4 }) },       { 8, phases ({ 0, 5 }) },       { 8, phases ({ 3, 6, 7 }) },    { 8, phases ({ 0, 3, 5 }) },
        { 8, phases ({ 0, 3, 6 }) }, { 8, phases ({ 0, 2, 3, 5, 6 }) }, { 8, phases ({ 0, 2, 3, 5, 7 }) }, { 8, phases ({ 0, 1, 3, 6, 7 }) },
    };
}

// Lays a preset, numbered from 1, over the row. Steps without a hit keep what they held, so
// earlier notes remain, and an unknown preset changes nothing.
void PatternStore::fillRowFromPreset (PatternBankData& c, int preset, int pattern, int row, int count, int velocity) noexcept
{
    if (preset < 1 || preset > numRowPresets)
        return;

    const auto& p = rowPresets[preset - 1];
    auto& steps = c.patterns[pattern].rows[row].steps;
    count = juce::jlimit (0, maxSteps, count);

    for (int i = 0; i < count; ++i)
    {
        // Preset 4 has period 3 and phases 0 and 1, so it hits steps 0, 1, 3, 4, 6, 7 and so on.
        const int phase = i % p.period;

        if ((p.hitPhases & (1u << phase)) == 0)
            continue;

        steps[i].velocity = low8 (velocity);

        // Preset 9 alone also writes offsets, on the second and fourth step of every four;
        // elsewhere a hit keeps the offset already stored.
        if (preset == 9 && phase == 1) steps[i].offset = 33;
        if (preset == 9 && phase == 3) steps[i].offset = -33;
    }
}
