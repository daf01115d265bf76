#pragma once

#include "SeqStep.h"
#include "core/ZeroPageBuffer.h"
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>

// The step sequencer's pattern memory: 16 patterns × 64 rows × 64 steps plus the row notes,
// held twice (in memory that costs nothing where it holds no notes). The audio thread reads the play copy through a PlayCopyReader; the message
// thread edits the other copy (the edit copy) and calls commit(), which makes the edited copy
// the play copy in one atomic exchange and then copies it back over the old play copy once no
// audio-thread read of that copy is still running. Threads: commit() and every operation that
// writes are [message]; PlayCopyReader is [audio] and never waits.
//
// Every static operation takes the copy it acts on first (pattern 0..15, row 0..63,
// step 0..63; callers keep to these ranges). The member versions without a copy act on the
// edit copy, for the editor's convenience.
class PatternStore final
{
public:
    static constexpr int numPatterns = PatternBankData::numPatterns;
    static constexpr int numRows = PatternData::numRows;
    static constexpr int maxSteps = PatternRow::maxSteps;

    // currentPattern: the owner's current pattern (clearStep acts on it); may be null.
    PatternStore (const std::atomic<int>* currentPattern, juce::ValueTree appState);
    ~PatternStore();

    PatternBankData& getEditCopy() noexcept                  { return *copies[1 - activeIndex.load()]; } // [message]
    const PatternBankData& getEditCopy() const noexcept      { return *copies[1 - activeIndex.load()]; } // [message]
    int getActiveIndex() const noexcept                      { return activeIndex.load(); }

    // Makes the edit copy the play copy; afterwards both copies are equal. [message]
    void commit();

    // Read access to the play copy for the audio thread: the copy it names stays untouched by
    // commit's copy-back until the reader is released. Acquire once per block. [audio]
    class PlayCopyReader final
    {
    public:
        explicit PlayCopyReader (const PatternStore&) noexcept;
        ~PlayCopyReader();
        const PatternBankData& get() const noexcept { return *copy; }
    private:
        const PatternStore& store;
        int index;
        const PatternBankData* copy;
        JUCE_DECLARE_NON_COPYABLE (PlayCopyReader)
    };

    //==========================================================================================
    // Store-level operations on one copy.
    static void clearAllPatterns (PatternBankData&) noexcept;
    static void clearPattern (PatternBankData&, int pattern) noexcept;
    static int getPatternLength (const PatternBankData&, int pattern) noexcept;
    static int setPatternLength (PatternBankData&, int pattern, int numSteps) noexcept;
    static int getRowLength (const PatternBankData&, int pattern, int row) noexcept;
    static void setRowLength (PatternBankData&, int pattern, int row, int numSteps) noexcept;
    static void clearRow (PatternBankData&, int pattern, int row) noexcept;
    static void copyRow (PatternBankData&, int dstPattern, int dstRow, int srcPattern, int srcRow) noexcept;
    static void copyPattern (PatternBankData&, int dstPattern, int srcPattern) noexcept;
    static void rotateRows (PatternBankData&, int pattern, bool down) noexcept;
    static bool patternHasNotes (const PatternBankData&, int pattern) noexcept;
    static bool rowHasNotes (const PatternBankData&, int pattern, int row) noexcept;

    static int getVelocity (const PatternBankData& c, int row, int step, int pattern) noexcept    { return cell (c, row, step, pattern).velocity; }
    static int getProbability (const PatternBankData& c, int row, int step, int pattern) noexcept { return cell (c, row, step, pattern).getProbability(); }
    static int getRepeats (const PatternBankData& c, int row, int step, int pattern) noexcept     { return cell (c, row, step, pattern).repeats; }
    static int getOffset (const PatternBankData& c, int row, int step, int pattern) noexcept      { return cell (c, row, step, pattern).offset; }
    static int getPan (const PatternBankData& c, int row, int step, int pattern) noexcept         { return cell (c, row, step, pattern).pan; }
    static int getPitch (const PatternBankData& c, int row, int step, int pattern) noexcept       { return cell (c, row, step, pattern).pitch; }
    static int getCents (const PatternBankData& c, int row, int step, int pattern) noexcept       { return cell (c, row, step, pattern).cents; }
    static int getFilter (const PatternBankData& c, int row, int step, int pattern) noexcept      { return cell (c, row, step, pattern).filter; }

    static void setVelocity (PatternBankData& c, int row, int step, int value, int pattern) noexcept    { cell (c, row, step, pattern).velocity = low8 (value); }
    static void setProbability (PatternBankData& c, int row, int step, int value, int pattern) noexcept { cell (c, row, step, pattern).setProbability (value); }
    static void setRepeats (PatternBankData& c, int row, int step, int value, int pattern) noexcept     { cell (c, row, step, pattern).repeats = low8 (value); }
    static void setOffset (PatternBankData& c, int row, int step, int value, int pattern) noexcept      { cell (c, row, step, pattern).offset = low8 (value); }
    static void setPan (PatternBankData& c, int row, int step, int value, int pattern) noexcept         { cell (c, row, step, pattern).pan = low8 (value); }
    static void setPitch (PatternBankData& c, int row, int step, int value, int pattern) noexcept       { cell (c, row, step, pattern).pitch = low8 (value); }
    static void setCents (PatternBankData& c, int row, int step, int value, int pattern) noexcept       { cell (c, row, step, pattern).cents = low8 (value); }
    static void setFilter (PatternBankData& c, int row, int step, int value, int pattern) noexcept      { cell (c, row, step, pattern).filter = low8 (value); }

    // Resets that cell of the owner's current pattern (pattern 0 without one).
    static void clearStep (PatternBankData&, int row, int step) noexcept;

    static int getRowNote (const PatternBankData& c, int row) noexcept         { return c.rowNotes[row]; }
    static void setRowNote (PatternBankData& c, int row, int note) noexcept    { c.rowNotes[row] = static_cast<std::uint8_t> (note & 0xff); }
    static int findRowForNote (const PatternBankData&, int note) noexcept;

    //==========================================================================================
    // Row actions. Random choices come from the given generator, or from a fresh generator
    // seeded from the system when none is given.
    static void randomiseRow (PatternBankData&, int pattern, int row, int count, int mode, int velocity,
                              juce::Random* random = nullptr);
    static bool alterRow (PatternBankData&, int pattern, int row, juce::Random* random = nullptr);
    static void rotateRow (PatternBankData&, int pattern, int row, int count, bool left) noexcept;
    static int swapRowWithNeighbour (PatternBankData&, int pattern, int row, bool next) noexcept;
    static void duplicateRowSteps (PatternBankData&, int pattern, int row, int mode) noexcept;
    static void fillRowFromPreset (PatternBankData&, int preset, int pattern, int row, int count, int velocity) noexcept;

    static constexpr int numRandomModes = 18;
    static constexpr int numRowPresets = 20;

    // 16, 32 or 64: the pattern length that a requested number of steps rounds up to.
    static int roundPatternLength (int numSteps) noexcept;

    //==========================================================================================
    // The same operations on the edit copy. [message]
    int getPatternLength (int pattern) const noexcept                     { return getPatternLength (getEditCopy(), pattern); }
    int setPatternLength (int pattern, int numSteps) noexcept             { return setPatternLength (getEditCopy(), pattern, numSteps); }
    int getRowLength (int pattern, int row) const noexcept                { return getRowLength (getEditCopy(), pattern, row); }
    void setRowLength (int pattern, int row, int numSteps) noexcept       { setRowLength (getEditCopy(), pattern, row, numSteps); }
    void clearRow (int pattern, int row) noexcept                         { clearRow (getEditCopy(), pattern, row); }
    void copyPattern (int dstPattern, int srcPattern) noexcept            { copyPattern (getEditCopy(), dstPattern, srcPattern); }
    void rotateRows (int pattern, bool down) noexcept                     { rotateRows (getEditCopy(), pattern, down); }
    bool patternHasNotes (int pattern) const noexcept                     { return patternHasNotes (getEditCopy(), pattern); }
    bool rowHasNotes (int pattern, int row) const noexcept                { return rowHasNotes (getEditCopy(), pattern, row); }
    int getVelocity (int row, int step, int pattern) const noexcept       { return getVelocity (getEditCopy(), row, step, pattern); }
    int getProbability (int row, int step, int pattern) const noexcept    { return getProbability (getEditCopy(), row, step, pattern); }
    int getRepeats (int row, int step, int pattern) const noexcept        { return getRepeats (getEditCopy(), row, step, pattern); }
    int getOffset (int row, int step, int pattern) const noexcept         { return getOffset (getEditCopy(), row, step, pattern); }
    int getPan (int row, int step, int pattern) const noexcept            { return getPan (getEditCopy(), row, step, pattern); }
    int getPitch (int row, int step, int pattern) const noexcept          { return getPitch (getEditCopy(), row, step, pattern); }
    int getCents (int row, int step, int pattern) const noexcept          { return getCents (getEditCopy(), row, step, pattern); }
    int getFilter (int row, int step, int pattern) const noexcept         { return getFilter (getEditCopy(), row, step, pattern); }
    void setVelocity (int row, int step, int value, int pattern) noexcept    { setVelocity (getEditCopy(), row, step, value, pattern); }
    void setProbability (int row, int step, int value, int pattern) noexcept { setProbability (getEditCopy(), row, step, value, pattern); }
    void setRepeats (int row, int step, int value, int pattern) noexcept     { setRepeats (getEditCopy(), row, step, value, pattern); }
    void setOffset (int row, int step, int value, int pattern) noexcept      { setOffset (getEditCopy(), row, step, value, pattern); }
    void setPan (int row, int step, int value, int pattern) noexcept         { setPan (getEditCopy(), row, step, value, pattern); }
    void setPitch (int row, int step, int value, int pattern) noexcept       { setPitch (getEditCopy(), row, step, value, pattern); }
    void setCents (int row, int step, int value, int pattern) noexcept       { setCents (getEditCopy(), row, step, value, pattern); }
    void setFilter (int row, int step, int value, int pattern) noexcept      { setFilter (getEditCopy(), row, step, value, pattern); }
    void clearStep (int row, int step) noexcept                              { clearStep (getEditCopy(), row, step); }
    int getRowNote (int row) const noexcept                                  { return getRowNote (getEditCopy(), row); }
    void setRowNote (int row, int note) noexcept                             { setRowNote (getEditCopy(), row, note); }
    int findRowForNote (int note) const noexcept                             { return findRowForNote (getEditCopy(), note); }
    void randomiseRow (int pattern, int row, int count, int mode, int velocity) { randomiseRow (getEditCopy(), pattern, row, count, mode, velocity); }
    bool alterRow (int pattern, int row)                                     { return alterRow (getEditCopy(), pattern, row); }
    void rotateRow (int pattern, int row, int count, bool left) noexcept     { rotateRow (getEditCopy(), pattern, row, count, left); }

private:
    static SeqStep& cell (PatternBankData& c, int row, int step, int pattern) noexcept
    {
        return c.patterns[pattern].rows[row].steps[step];
    }

    static const SeqStep& cell (const PatternBankData& c, int row, int step, int pattern) noexcept
    {
        return c.patterns[pattern].rows[row].steps[step];
    }

    static std::int8_t low8 (int value) noexcept
    {
        return static_cast<std::int8_t> (static_cast<std::uint8_t> (value & 0xff));
    }

    juce::ValueTree appState;

    // Each copy lives in zero pages: the empty bank is zero bytes but for a few fields, so only
    // the pages that hold notes (and those few fields) take memory.
    ZeroPageBuffer storage[2];
    PatternBankData* copies[2] {};
    std::atomic<int> activeIndex { 0 };

    // Audio-thread readers currently holding each copy; commit waits for the old play copy's
    // count to fall to zero before it overwrites that copy.
    mutable std::atomic<int> readers[2] {};

    JUCE_DECLARE_NON_COPYABLE (PatternStore)
};
