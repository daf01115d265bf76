// Shared set-up of the fuzz targets: a temporary HOME (no target touches the real one), JUCE's
// message thread on the fuzzing thread, one instrument kept for the whole run (building it per
// input would make each input cost a second), and a scratch file for readers that take files.
#pragma once

#include <cstddef>
#include <cstdint>
#include "core/RimbaltoAudioProcessor.h"

namespace fuzz
{
// [fuzzing thread] Sets everything up on the first call.
void initialise();

// The instrument, created on first use and prepared at 48 kHz with 512-sample blocks.
RimbaltoAudioProcessor& processor();

// Writes the input into a scratch file with the given extension (".wav") and returns it.
juce::File writeInput (const std::uint8_t* data, std::size_t size, const juce::String& extension);

// Runs a few blocks with notes so that state the input left behind is also played.
void playBlocks (int numBlocks);

// The folder to write seed inputs into when RIMBALTO_FUZZ_SEEDS names one (scripts/run-fuzz.sh
// asks each target for seeds made by the instrument itself), else File().
juce::File seedFolder();

// Writes one seed: an optional selector byte, then the file's bytes.
void writeSeed (const juce::String& name, int selector, const juce::File& source);
void writeSeed (const juce::String& name, int selector, const juce::MemoryBlock& bytes);

// Runs pending message-thread work (deferred restores, async updates).
void pumpMessages();
} // namespace fuzz
