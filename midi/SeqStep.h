#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// The step sequencer's memory records: one step cell, one row of 64 cells, one pattern of
// 64 rows and one complete bank of 16 patterns with the row notes. Plain data, copied as a
// whole; the pattern store decides which thread may touch which copy. Empty cells and rows
// are all zero bytes, so a bank that zero pages of memory hold (setNonZeroDefaults() done)
// equals a constructed one and costs memory only where it holds notes.

// One step cell: eight signed 8-bit fields. Setters keep the low 8 bits of what they get.
struct SeqStep
{
    std::int8_t velocity = 0;      // 1..127 is a hit; anything below 1 is no hit
    std::int8_t missChance = 0;    // 100 less the probability, wrapped to 8 bits: 0 is 100 %
    std::int8_t repeats = 0;       // r >= 0: lasts r + 1 steps; r < 0: 1 - r notes inside the step
    std::int8_t offset = 0;        // timing in percent of a step, 0 = none (swing applies)
    std::int8_t pan = 0;
    std::int8_t pitch = 0;
    std::int8_t cents = 0;
    std::int8_t filter = 0;

    bool isHit() const noexcept { return velocity > 0; }

    // Percent; 100 or more plays without a random draw. Keeps the low 8 bits of what it gets.
    int getProbability() const noexcept    { return (std::int8_t) (std::uint8_t) (100 - missChance); }
    void setProbability (int percent) noexcept { missChance = (std::int8_t) (std::uint8_t) ((100 - percent) & 0xff); }
};

struct PatternRow
{
    static constexpr int maxSteps = 64;

    SeqStep steps[maxSteps];
    std::int32_t numSteps = 0; // 0 = follows the pattern length, else the row's own loop length
};

struct PatternData
{
    static constexpr int numRows = 64;

    static constexpr std::int32_t defaultNumSteps = 16;

    PatternRow rows[numRows];
    std::int32_t numSteps = defaultNumSteps; // 16, 32 or 64
};

struct PatternBankData
{
    static constexpr int numPatterns = 16;
    static constexpr std::uint8_t noNote = 255;

    const std::atomic<int>* currentPattern = nullptr; // the owner's current pattern, read by clearStep
    PatternData patterns[numPatterns];
    std::uint8_t rowNotes[PatternData::numRows] {};

    PatternBankData() noexcept
    {
        setNonZeroDefaults();
    }

    // The defaults that are not zero bytes: over a bank of zeros this makes a default bank.
    void setNonZeroDefaults() noexcept
    {
        for (auto& pattern : patterns)
            pattern.numSteps = PatternData::defaultNumSteps;

        for (int r = 0; r < PatternData::numRows; ++r)
            rowNotes[r] = static_cast<std::uint8_t> (36 + r);
    }
};

static_assert (std::is_trivially_copyable<PatternBankData>::value, "a bank is copied as one block");
