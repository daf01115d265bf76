// The instrument as a host sees it, for tests: created through createPluginFilter() (HOME
// already points at a temporary folder, see TestMain.cpp), prepared, with helpers to run
// blocks, pump the message loop and attach a play head.
#pragma once

#include <memory>
#include <gtest/gtest.h>
#include "core/RimbaltoAudioProcessor.h"
#include "support/TestPlayHead.h"

class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void prepare (double sampleRate, int blockSize);
    // Runs one block of numSamples on this thread; returns the output buffer.
    juce::AudioBuffer<float>& runBlock (int numSamples);
    void setParameter (const juce::String& id, float plainValue);
    static void pumpMessages (int milliseconds);

    std::unique_ptr<RimbaltoAudioProcessor> processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> output;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

// Writes a WAV file of the given channels (each a vector of samples) at a sample rate.
juce::File writeTestWav (const juce::File& file, const std::vector<std::vector<float>>& channels,
                         double sampleRate = 44100.0, int bitsPerSample = 24);
// A sine of the given frequency and length, amplitude 0.5.
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f);
