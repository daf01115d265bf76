// The block splitter between the audio device and the processor player: no piece longer than
// the buffer size the device announced, consecutive parts of the same channels, channel
// counts taken from the device's start, and no allocation while it splits.
#include "standalone/StandalonePluginHolder.h"
#include "FakeAudioDevice.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    struct Piece
    {
        int numSamples = 0, numInputs = 0, numOutputs = 0;
        std::array<std::ptrdiff_t, 8> inputOffsets {}, outputOffsets {};   // from the device's channel starts
    };

    // Records each piece it receives (storage reserved up front: the splitter runs under a
    // realtime guard) and writes 0.25 into the outputs it is given.
    class RecordingCallback final : public juce::AudioIODeviceCallback
    {
    public:
        RecordingCallback()   { pieces.reserve (64); }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override   { ++starts; }
        void audioDeviceStopped() override                              { ++stops; }

        void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            Piece piece { numSamples, numIns, numOuts };
            for (int i = 0; i < numIns; ++i)
                piece.inputOffsets[(size_t) i] = ins[i] - deviceInputs->getReadPointer (i);
            for (int i = 0; i < numOuts; ++i)
            {
                piece.outputOffsets[(size_t) i] = outs[i] - deviceOutputs->getWritePointer (i);
                juce::FloatVectorOperations::fill (outs[i], 0.25f, numSamples);
            }
            pieces.push_back (piece);
        }

        juce::AudioBuffer<float>* deviceInputs = nullptr;
        juce::AudioBuffer<float>* deviceOutputs = nullptr;
        std::vector<Piece> pieces;
        int starts = 0, stops = 0;
    };

    struct SplitCase
    {
        const char* name;
        int announcedSize, announcedInputs, announcedOutputs;   // at the device's start
        int blockSize, deliveredInputs, deliveredOutputs;      // in the callback
        std::vector<int> expectedPieces;
        int expectedInputs, expectedOutputs;                   // what the wrapped callback gets
    };
}

TEST (CallbackMaxSizeEnforcer, CutsEveryBlockIntoPiecesNoLongerThanAnnounced)
{
    const SplitCase cases[] = {
        { "longer than announced",        256, 0, 2,  600, 0, 2, { 256, 256, 88 },     0, 2 },
        { "exactly the announced size",   256, 0, 2,  256, 0, 2, { 256 },              0, 2 },
        { "shorter than announced",       256, 0, 2,  100, 0, 2, { 100 },              0, 2 },
        { "a multiple, with inputs",       64, 2, 2,  256, 2, 2, { 64, 64, 64, 64 },   2, 2 },
        { "more channels after restart",  128, 1, 4,  300, 1, 4, { 128, 128, 44 },     1, 4 },
        { "fewer outputs than announced", 256, 0, 2,  300, 0, 1, { 256, 44 },          0, 1 },
        { "more outputs than announced",  256, 0, 2,  300, 0, 3, { 256, 44 },          0, 2 },
        { "fewer inputs than announced",  256, 2, 2,  300, 1, 2, { 256, 44 },          1, 2 },
    };

    FakeAudioDevice device (256, 0, 2);
    RecordingCallback recorder;
    juce::StandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (recorder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The same splitter goes through every case: each starts the device anew.
        device.reconfigure (c.announcedSize, c.announcedInputs, c.announcedOutputs);
        enforcer.audioDeviceAboutToStart (&device);
        EXPECT_EQ (enforcer.getMaximumSize(), c.announcedSize);

        juce::AudioBuffer<float> inputs (c.deliveredInputs, c.blockSize), outputs (c.deliveredOutputs, c.blockSize);
        recorder.deviceInputs = &inputs;
        recorder.deviceOutputs = &outputs;
        recorder.pieces.clear();

        for (int channel = 0; channel < outputs.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (outputs.getWritePointer (channel), 1.0f, c.blockSize);

        {
            RealtimeGuard guard;
            enforcer.audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), inputs.getNumChannels(),
                                                       outputs.getArrayOfWritePointers(), outputs.getNumChannels(),
                                                       c.blockSize, {});
            EXPECT_EQ (guard.allocations(), 0);
        }

        ASSERT_EQ (recorder.pieces.size(), c.expectedPieces.size());
        std::ptrdiff_t position = 0;
        for (size_t i = 0; i < c.expectedPieces.size(); ++i)
        {
            const auto& piece = recorder.pieces[i];
            EXPECT_EQ (piece.numSamples, c.expectedPieces[i]) << "piece " << i;
            EXPECT_EQ (piece.numInputs, c.expectedInputs);
            EXPECT_EQ (piece.numOutputs, c.expectedOutputs);
            for (int channel = 0; channel < piece.numInputs; ++channel)
                EXPECT_EQ (piece.inputOffsets[(size_t) channel], position) << "piece " << i;
            for (int channel = 0; channel < piece.numOutputs; ++channel)
                EXPECT_EQ (piece.outputOffsets[(size_t) channel], position) << "piece " << i;
            position += piece.numSamples;
        }

        // Every sample of the channels passed on was written by the wrapped callback; a
        // device channel it never saw is silent rather than left as it was.
        for (int channel = 0; channel < outputs.getNumChannels(); ++channel)
        {
            const float expected = channel < c.expectedOutputs ? 0.25f : 0.0f;
            EXPECT_EQ (outputs.findMinMax (channel, 0, c.blockSize), juce::Range<float> (expected, expected)) << "channel " << channel;
        }
    }

    EXPECT_EQ (recorder.starts, (int) std::size (cases));
    enforcer.audioDeviceStopped();
    EXPECT_EQ (recorder.stops, 1);
}

TEST (CallbackMaxSizeEnforcer, ABlockBeforeTheDeviceAnnouncedItsSizeIsPassedInOnePiece)
{
    RecordingCallback recorder;
    juce::StandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (recorder);
    juce::AudioBuffer<float> inputs (0, 300), outputs (0, 300);
    recorder.deviceInputs = &inputs;
    recorder.deviceOutputs = &outputs;

    enforcer.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), 0, 300, {});

    ASSERT_EQ (recorder.pieces.size(), 1u);
    EXPECT_EQ (recorder.pieces[0].numSamples, 300);
}
