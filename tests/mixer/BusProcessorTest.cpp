/*
 * Checks what a mixer bus does to a signal by feeding it steady DC through MixerRig, so that a
 * gain or a quantisation step comes back as a single number. Settings go in through rig.set or the
 * bus tree, then runBlock clears the buffers, feeds the bus and runs the mixer. Pan and volume
 * changes are ramped, so tests of settled levels run a second block and read that one. The meters
 * are read from the bus itself after the block.
 */
#include "tests/mixer/MixerRig.h"

#include <cmath>

namespace
{
    float lastSample (const juce::AudioBuffer<float>& buffer, int channel)
    {
        return buffer.getSample (channel, buffer.getNumSamples() - 1);
    }
}

TEST (BusProcessor, PanLawOnDcAfterTheRamp)
{
    struct PanCase { float pan, left, right; };

    for (auto c : { PanCase { 0.0f, 1.0f, 1.0f },
                    PanCase { -1.0f, 1.4142135f, 0.0f },
                    PanCase { 1.0f, 0.0f, 1.4142135f },
                    PanCase { 0.5f, 0.70710677f, 1.2247449f },
                    PanCase { -0.5f, 1.2247449f, 0.70710677f } })
    {
        SCOPED_TRACE (c.pan);
        MixerRig rig;
        rig.set ("PanBus1", c.pan);

        // Two blocks: the first holds the 5 ms pan ramp, the second is settled.
        rig.runBlock ([&] { rig.feedBus (1, 0.5f); });
        auto& out = rig.runBlock ([&] { rig.feedBus (1, 0.5f); });

        EXPECT_NEAR (lastSample (out, 0), 0.5f * c.left, 1.0e-5f);
        EXPECT_NEAR (lastSample (out, 1), 0.5f * c.right, 1.0e-5f);
    }
}

TEST (BusProcessor, PanChangeRampsOverFiveMilliseconds)
{
    // At 48 kHz the 5 ms ramp is a whole 240 samples and fits inside one 512-sample block. The
    // block run before the change lets the pan rest at centre, so the next one holds the entire
    // ramp.
    MixerRig rig (false, 16, 0, 48000.0, 512);
    rig.runBlock ([&] { rig.feedBus (2, 1.0f); });

    rig.set ("PanBus2", 1.0f);
    auto& out = rig.runBlock ([&] { rig.feedBus (2, 1.0f); });

    const int rampLength = (int) std::floor (0.005 * 48000.0);   // 240 samples
    EXPECT_GT (out.getSample (0, 0), 0.9f);                        // starts at unity
    EXPECT_GT (out.getSample (0, rampLength / 2), 0.3f);           // still on its way down
    EXPECT_NEAR (out.getSample (0, rampLength), 0.0f, 1.0e-5f);    // there after the ramp
    EXPECT_NEAR (out.getSample (1, rampLength), 1.4142135f, 1.0e-5f);
}

TEST (BusProcessor, VolumeInDecibelsWithSilenceAtTheFloor)
{
    struct VolumeCase { float decibels, gain; };

    for (auto c : { VolumeCase { 0.0f, 1.0f }, VolumeCase { -6.0206f, 0.5f }, VolumeCase { 6.0206f, 2.0f },
                    VolumeCase { -100.0f, 0.0f } })
    {
        SCOPED_TRACE (c.decibels);
        MixerRig rig;
        rig.set ("VolumeBus3", c.decibels);
        rig.runBlock ([&] { rig.feedBus (3, 0.25f); });
        auto& out = rig.runBlock ([&] { rig.feedBus (3, 0.25f); });

        EXPECT_NEAR (lastSample (out, 0), 0.25f * c.gain, 1.0e-5f);
        EXPECT_NEAR (lastSample (out, 1), 0.25f * c.gain, 1.0e-5f);
    }
}

TEST (BusProcessor, BitCrusherOnDc)
{
    // Below 16 bits the input is cut down to a step of 1 / 2^bits: at 8 bits 0.3 * 256 = 76.8
    // becomes 76 / 256 = 0.296875, and at 1 bit 0.7 * 2 = 1.4 becomes 1 / 2. Rounding to nearest
    // would give 77 / 256 and fail.
    struct CrushCase { float bits, input, expected; };

    for (auto c : { CrushCase { 16.0f, 0.3f, 0.3f },          // 16 bits: no quantisation
                    CrushCase { 8.0f, 0.3f, 0.296875f },
                    CrushCase { 8.0f, -0.3f, -0.296875f },     // toward zero, sign kept
                    CrushCase { 4.0f, 0.3f, 0.25f },
                    CrushCase { 1.0f, 0.7f, 0.5f } })
    {
        SCOPED_TRACE (juce::String (c.bits) + " bits, " + juce::String (c.input));
        MixerRig rig;
        rig.set ("DistortionIsOnBus1", 1.0f);
        rig.set ("BitCrusherBitsBus1", c.bits);
        auto& out = rig.runBlock ([&] { rig.feedBus (1, c.input); });

        EXPECT_NEAR (out.getSample (0, 100), c.expected, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 100), c.expected, 1.0e-6f);
    }
}

TEST (BusProcessor, MasterRunsTheChainToo)
{
    MixerRig rig;
    rig.set ("DistortionIsOnBus0", 1.0f);
    rig.set ("BitCrusherBitsBus0", 8.0f);
    auto& out = rig.runBlock ([&] { rig.feedBus (0, 0.3f); rig.feedBus (4, 0.0f); });
    EXPECT_NEAR (out.getSample (0, 10), 0.296875f, 1.0e-6f);
}

TEST (BusProcessor, SilentBusIsUntouchedAndMetersZero)
{
    MixerRig rig;
    rig.set ("VolumeBus1", 12.0f);
    rig.set ("CompIsOnBus1", 1.0f);

    auto& bus = rig.mixer.getBus (1);
    auto& meter = bus.getOutputMeter();
    rig.runBlock ([&] { rig.feedBus (1, 0.5f); });
    EXPECT_GT (meter.getLevel (0), 0.5f);

    const int repaintBefore = meter.getRepaintCounter();
    meter.takeRepaintTick();
    // Feeding 0 still marks the bus as used, so this covers a used bus whose samples are all zero.
    // The tick above has already taken one off the counter, which must then stay put.
    rig.runBlock ([&] { rig.feedBus (1, 0.0f); });

    EXPECT_EQ (bus.getOutputLevel (0), 0.0f);
    EXPECT_EQ (meter.getRepaintCounter(), repaintBefore - 1);   // not refreshed by silence
    EXPECT_FLOAT_EQ (bus.getGainReductionMeter().getReductionLevel(), 1.0f);
    EXPECT_EQ (rig.mixer.getBusBuffer (1).getMagnitude (0, rig.blockSize), 0.0f);
}

TEST (BusProcessor, OutputMeterFollowsTheProcessedLevelAndClearsOnBypass)
{
    MixerRig rig;
    rig.set ("VolumeBus2", -6.0206f);
    rig.runBlock ([&] { rig.feedBus (2, 0.8f); });
    rig.runBlock ([&] { rig.feedBus (2, 0.8f); });

    auto& bus = rig.mixer.getBus (2);
    EXPECT_NEAR (bus.getOutputLevel (0), 0.4f, 1.0e-4f);
    EXPECT_GE (bus.getOutputMeter().getPeakHold (1), 0.4f);   // the volume ramp started at unity
    EXPECT_GT (bus.getOutputMeter().getLevel (0), 0.0f);

    // The message reaches listeners synchronously and needs no changed value, so the meters must
    // read zero without another block.
    rig.appState.sendPropertyChangeMessage (StateIds::pluginBypassed);
    EXPECT_EQ (bus.getOutputMeter().getLevel (0), 0.0f);
    EXPECT_EQ (bus.getOutputMeter().getPeakHold (1), 0.0f);
}

TEST (BusProcessor, FilterModeChosenWhileOffAppliesWhenSwitchedOn)
{
    MixerRig rig;
    rig.mixer.getBus (1).getBusTree().setProperty (StateIds::FilterMode, 9, nullptr);   // Ladder BP 24
    rig.runBlock ([&] { rig.feedBus (1, 0.1f); });

    // Low-pass default (mode 0) would pass DC; the ladder band-pass removes it.
    rig.set ("FilterIsOnBus1", 1.0f);
    rig.set ("FilterCutBus1", 1000.0f);
    // 40 blocks of 512 samples last about 0.46 s at 44.1 kHz, which gives the filter's response to
    // the DC step time to die away.
    juce::AudioBuffer<float>* out = nullptr;
    for (int i = 0; i < 40; ++i)
        out = &rig.runBlock ([&] { rig.feedBus (1, 0.1f); });

    EXPECT_LT (std::abs (lastSample (*out, 0)), 0.01f);
}
