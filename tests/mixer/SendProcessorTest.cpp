/*
 * Renders audio through the mixer's sends and checks delay times, echoes, routing, reverb
 * pre-delay and the mapping of the delay line. Each test builds its own MixerRig and sets
 * parameters and send properties; the tests that render feed the sends from the callback they hand
 * to runBlock and read the buffer it returns. The echo tests chain renderImpulse, which sends one
 * impulse, into findEchoes, which turns the samples into positions counted from that impulse. The
 * mapping tests instead compare resident memory and page faults around the blocks. Parameter names
 * end in the index of the send they belong to.
 */
#include "tests/mixer/MixerRig.h"
#include "support/TestPlayHead.h"
#include "support/ResidentMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
    // One detected peak. The sign of the value is kept, because the polarity test depends on it.
    struct Echo
    {
        // Index into the rendered samples; renderImpulse puts the impulse at index 0, so this is
        // also the distance from the impulse.
        int position;
        float value;
    };

    // Renders seconds of the mixer's output (host bus 0, left) after an impulse that a pad sends
    // into the given sends; the delay time has settled before the impulse.
    std::vector<float> renderImpulse (MixerRig& rig, std::initializer_list<int> sendsFed, double seconds,
                                      juce::AudioPlayHead* playHead = nullptr, double tempo = 120.0)
    {
        // Runs 1.5 seconds of blocks with nothing sent. They use the same play head and tempo as
        // the measured blocks, so the delay time does not move again once the impulse is in.
        for (int i = 0; i < (int) (1.5 * rig.sampleRate / rig.blockSize); ++i)
            rig.runBlock ([] {}, playHead, tempo);

        juce::AudioBuffer<float> pad (2, rig.blockSize);
        pad.clear();
        pad.setSample (0, 0, 1.0f);
        pad.setSample (1, 0, 1.0f);

        std::vector<float> rendered;
        // The division is cut to whole blocks and one is added, so at least the requested length
        // is rendered, and up to one block more.
        const int numBlocks = (int) (seconds * rig.sampleRate / rig.blockSize) + 1;

        for (int b = 0; b < numBlocks; ++b)
        {
            // The callback feeds the sends while the block is being run. Only block 0 gets the
            // impulse; the later blocks carry nothing but what the sends still give out.
            auto& out = rig.runBlock ([&]
            {
                if (b == 0)
                    for (int send : sendsFed)
                        rig.mixer.addToSend (send, pad, 1.0f);
            }, playHead, tempo);

            for (int i = 0; i < rig.blockSize; ++i)
                rendered.push_back (out.getSample (0, i));
        }

        return rendered;
    }

    // Local extremes above the threshold, at least 100 samples apart.
    std::vector<Echo> findEchoes (const std::vector<float>& samples, float threshold)
    {
        std::vector<Echo> echoes;
        for (int i = 0; i < (int) samples.size(); ++i)
        {
            if (std::abs (samples[(size_t) i]) < threshold)
                continue;
            // A sample less than 100 after the last peak belongs to the same echo, since filters
            // spread an impulse over several samples. It replaces the peak only if it is larger:
            // 0.5 at 4410 followed by 0.9 at 4411 gives one echo at 4411. The window then counts
            // from the new position.
            if (! echoes.empty() && i - echoes.back().position < 100)
            {
                if (std::abs (samples[(size_t) i]) > std::abs (echoes.back().value))
                    echoes.back() = { i, samples[(size_t) i] };
                continue;
            }
            echoes.push_back ({ i, samples[(size_t) i] });
        }
        return echoes;
    }

    // Switches a send on with a tempo-synced delay. The division is an index into the list of note
    // lengths: by the cases below, 6 is 1/16t, 10 is 1/8, 13 is 1/4 and 23 is 2/1d.
    void setUpSyncedDelay (MixerRig& rig, int send, float division, float feedbackDb)
    {
        const juce::String s (send);
        rig.set ("SendIsOn" + s, 1.0f);
        rig.set ("DelaySyncIsOn" + s, 1.0f);
        rig.set ("DelayTimeSync" + s, division);
        rig.set ("DelayFeedback" + s, feedbackDb);
    }
}

TEST (SendProcessor, DelayTimeFromTempoAndTimeSignature)
{
    // One combination of tempo sources. Without a position the caller's tempo counts; with one,
    // the host's tempo and time signature do.
    struct TimeCase
    {
        const char* name;
        bool sync;
        float division;
        double tempo;
        // False makes the play head report no position, so hostBpm has no effect on the expected
        // time.
        bool withPosition;
        double hostBpm;
        int numerator, denominator;
        double expectedSeconds;
    };

    // A synced time is the note length in quarters times 60 / tempo, scaled by 4 / denominator
    // turned round: 1/4 at 120 is 0.5 s, and in 6/8 it doubles to 1.0 s. The caller's tempo
    // differs from the host's wherever a position exists, so using the wrong one shows. Host tempo
    // 800 is limited to 500, giving 60 / 500 = 0.12 s, while a caller's 600 gives 60 / 600 = 0.1
    // s. The 24 s result is longer than the 20-second line: this method does not limit it.
    for (auto c : { TimeCase { "1/4 at 120 without play head", true, 13, 120.0, false, 0, 0, 0, 0.5 },
                    TimeCase { "1/4 at 120 in 6/8", true, 13, 10.0, true, 120.0, 6, 8, 1.0 },
                    TimeCase { "1/8 at 90 in 6/8", true, 10, 120.0, true, 90.0, 6, 8, 0.6666667 },
                    TimeCase { "host tempo 0 reads 120", true, 13, 60.0, true, 0.0, 4, 4, 0.5 },
                    TimeCase { "host tempo 800 reads 500", true, 13, 60.0, true, 800.0, 4, 4, 0.12 },
                    TimeCase { "caller's tempo unclamped without position", true, 13, 600.0, false, 0, 0, 0, 0.1 },
                    TimeCase { "caller's tempo 0 reads 120", true, 13, 0.0, false, 0, 0, 0, 0.5 },
                    TimeCase { "2/1d at 30 asks for 24 s", true, 23, 30.0, false, 0, 0, 0, 24.0 },
                    TimeCase { "1/16t at 120", true, 6, 120.0, false, 0, 0, 0, 0.0833333 },
                    TimeCase { "free time", false, 13, 120.0, false, 0, 0, 0, 0.3 } })
    {
        SCOPED_TRACE (c.name);
        MixerRig rig;
        setUpSyncedDelay (rig, 0, c.division, -10.0f);
        rig.set ("DelaySyncIsOn0", c.sync ? 1.0f : 0.0f);

        TestPlayHead playHead;
        playHead.hasPosition = c.withPosition;
        playHead.setTempo (c.hostBpm);
        // A denominator of 0 marks a case without a time signature, and the play head is then left
        // as constructed.
        if (c.denominator > 0)
            playHead.setTimeSignature (c.numerator, c.denominator);

        EXPECT_NEAR (rig.mixer.getSend (0).computeDelaySeconds (&playHead, c.tempo), c.expectedSeconds, 1.0e-5);
    }
}

TEST (SendProcessor, EchoTimesAndPolarity)
{
    struct EchoCase
    {
        const char* name;
        float division;
        double bpm;
        int numerator, denominator;
        double echoSeconds;
    };

    // The second case has an eighth lasting 60 / 90 = 0.667 s, twice its length in 4/4, because
    // the denominator is 8.
    for (auto c : { EchoCase { "120 BPM 1/4", 13, 120.0, 4, 4, 0.5 },
                    EchoCase { "90 BPM 6/8 1/8", 10, 90.0, 6, 8, 60.0 / 90.0 } })
    {
        SCOPED_TRACE (c.name);
        MixerRig rig;
        setUpSyncedDelay (rig, 0, c.division, -6.0f);

        TestPlayHead playHead;
        playHead.setTempo (c.bpm);
        playHead.setTimeSignature (c.numerator, c.denominator);

        // 3.2 delay times are long enough for three echoes and end before a fourth is due.
        const auto rendered = renderImpulse (rig, { 0 }, 3.2 * c.echoSeconds, &playHead);
        const auto echoes = findEchoes (rendered, 0.05f);
        // An assertion rather than an expectation, as the loop below indexes the first three
        // echoes.
        ASSERT_GE (echoes.size(), 3u);

        const double step = c.echoSeconds * rig.sampleRate;
        for (size_t e = 0; e < 3; ++e)
        {
            SCOPED_TRACE (e);
            // Echo e comes after e + 1 delay times, the first at 0.5 * 44100 = 22050 samples for
            // the first case. An unprocessed impulse at position 0 would take the first place and
            // fail this check.
            EXPECT_NEAR (echoes[e].position, step * (double) (e + 1), 2.0);
            // The first echo keeps the input's polarity; each further one is inverted.
            EXPECT_EQ (echoes[e].value > 0.0f, e % 2 == 0);
        }

        // -6 dB per repeat, less what the loop's filters take.
        EXPECT_GT (echoes[0].value, 0.8f);
        // -6 dB alone is a factor of 0.501. The lower bound leaves room for the filter loss, the
        // upper one fails if the feedback gain is too high.
        const float ratio = std::abs (echoes[1].value) / echoes[0].value;
        EXPECT_GT (ratio, 0.35f);
        EXPECT_LT (ratio, 0.55f);
    }
}

TEST (SendProcessor, FeedbackAtTheFloorGivesOneEcho)
{
    MixerRig rig;
    rig.set ("SendIsOn0", 1.0f);
    rig.set ("DelayTimeFree0", 0.1f);
    rig.set ("DelayFeedback0", -100.0f);

    // Half a second would hold several repeats 100 ms apart, so finding one echo above 0.01 shows
    // that nothing audible is fed back at -100 dB.
    const auto echoes = findEchoes (renderImpulse (rig, { 0 }, 0.5), 0.01f);
    ASSERT_EQ (echoes.size(), 1u);
    EXPECT_NEAR (echoes[0].position, 4410, 2);
}

TEST (SendProcessor, SerialVersusParallel)
{
    // One routing of two sends that both receive the impulse, with the echoes expected at the
    // master.
    struct GraphCase
    {
        const char* name;
        int graph;
        bool firstOn, secondOn;
        // Expected echo times in ascending order, the order in which findEchoes returns them.
        std::vector<int> echoMilliseconds;
    };

    // Send 0 echoes after 100 ms, send 1 after 200 ms; a pad feeds both.
    for (const auto& c : { GraphCase { "parallel", 0, true, true, { 100, 200 } },
                           GraphCase { "serial: the first is heard only through the second", 1, true, true, { 200, 300 } },
                           GraphCase { "serial, second off: the first reaches the master", 1, true, false, { 100 } },
                           GraphCase { "serial, first off", 1, false, true, { 200 } },
                           GraphCase { "any non-zero graph is serial", 2, true, true, { 200, 300 } } })
    {
        SCOPED_TRACE (c.name);
        MixerRig rig;
        // In series send 0 feeds send 1: its echo at 100 ms comes out at 100 + 200 = 300 ms, next
        // to send 1's own at 200 ms, and nothing is heard at 100 ms.
        rig.mixer.getSendsTree().setProperty (StateIds::Graph, c.graph, nullptr);
        rig.set ("SendIsOn0", c.firstOn ? 1.0f : 0.0f);
        rig.set ("SendIsOn1", c.secondOn ? 1.0f : 0.0f);
        rig.set ("DelayTimeFree0", 0.1f);
        rig.set ("DelayTimeFree1", 0.2f);
        // With the feedback at its floor each send gives one echo, so the number of echoes shows
        // the routing alone.
        rig.set ("DelayFeedback0", -100.0f);
        rig.set ("DelayFeedback1", -100.0f);

        const auto echoes = findEchoes (renderImpulse (rig, { 0, 1 }, 0.5), 0.3f);
        ASSERT_EQ (echoes.size(), c.echoMilliseconds.size());

        for (size_t e = 0; e < echoes.size(); ++e)
            EXPECT_NEAR (echoes[e].position, c.echoMilliseconds[e] * rig.sampleRate / 1000.0, 3.0);
    }
}

TEST (SendProcessor, ReverbWaitsForItsPredelay)
{
    // 48 kHz makes the pre-delay a whole number of samples, 0.25 * 48000 = 12000.
    MixerRig rig (false, 16, 0, 48000.0, 480);
    rig.set ("SendIsOn1", 1.0f);
    rig.set ("ReverbPredelay1", 0.25f);
    rig.mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 1, nullptr);

    const auto rendered = renderImpulse (rig, { 1 }, 0.6);
    const int predelay = (int) (0.25 * 48000.0);

    float early = 0.0f, late = 0.0f;
    for (int i = 0; i < (int) rendered.size(); ++i)
    {
        // Sorts each sample into one of two peaks. The border lies two samples before the
        // pre-delay, so with 12000 the samples up to 11997 count as early.
        auto& peak = i < predelay - 2 ? early : late;
        peak = juce::jmax (peak, std::abs (rendered[(size_t) i]));
    }

    // Exact zero: neither the dry impulse nor any reverb may come through before the pre-delay has
    // passed.
    EXPECT_EQ (early, 0.0f);
    EXPECT_GT (late, 0.001f);
}

TEST (SendProcessor, CopyToHostOutputAlsoReachesTheMaster)
{
    // One output setting of a send and the stereo bus on which its copy should appear.
    struct CopyCase
    {
        const char* name;
        bool standalone;
        int numStereo;
        int output;
        int copyBus;   // -1: no copy (bus unavailable)
    };

    // With 16 stereo buses the highest index is 15, so 99 lands there. With two buses, bus 5 does
    // not exist and only the master is heard. In standalone mode the copy goes to bus 0 on top of
    // the master, giving 0.25 + 0.25 = 0.5.
    for (auto c : { CopyCase { "output 3", false, 16, 3, 3 },
                    CopyCase { "output 99 is clamped to 15", false, 16, 99, 15 },
                    CopyCase { "a bus the host left out is skipped", false, 2, 5, -1 },
                    CopyCase { "standalone: output bus 0", true, 1, 3, 0 } })
    {
        SCOPED_TRACE (c.name);
        MixerRig rig (c.standalone, c.numStereo);
        rig.set ("SendIsOn0", 1.0f);
        // Type 2 passes the input on at its own level, so the expected values are plain sums of
        // 0.25.
        rig.mixer.getSend (0).getSendTree().setProperty (StateIds::SendType, 2, nullptr);
        rig.mixer.getSend (0).getSendTree().setProperty (StateIds::Output, c.output, nullptr);

        juce::AudioBuffer<float> pad (2, rig.blockSize);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (pad.getWritePointer (ch), 0.25f, rig.blockSize);

        auto& out = rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });

        for (int bus = 0; bus < c.numStereo; ++bus)
        {
            SCOPED_TRACE (bus);
            float expected = bus == 0 ? 0.25f : 0.0f;   // the master
            if (bus == c.copyBus)
                expected += 0.25f;
            // Bus b occupies channels 2b and 2b + 1 of the host buffer. Checking every bus also
            // catches a copy that lands on the wrong one.
            EXPECT_FLOAT_EQ (out.getSample (2 * bus, 10), expected);
            EXPECT_FLOAT_EQ (out.getSample (2 * bus + 1, 10), expected);
        }
    }
}

TEST (SendProcessor, UnknownSendTypeLeavesTheInputUnprocessed)
{
    // 7 matches no send type; the block must come out at its input level instead of being
    // silenced.
    MixerRig rig;
    rig.set ("SendIsOn0", 1.0f);
    rig.mixer.getSend (0).getSendTree().setProperty (StateIds::SendType, 7, nullptr);

    juce::AudioBuffer<float> pad (2, rig.blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (pad.getWritePointer (ch), 0.125f, rig.blockSize);

    auto& out = rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });
    EXPECT_FLOAT_EQ (out.getSample (0, 7), 0.125f);
}

namespace
{
    // Adds faults served from memory and faults that needed disk access. RUSAGE_THREAD limits the
    // count to the calling thread, so activity elsewhere in the process does not disturb it.
    long pageFaultsOfThisThread()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
}

// A delay send's 20-second line is mapped when the delay comes into use on the message thread,
// so the blocks that then run through it take no page faults; a reverb send maps no delay line.
TEST (SendProcessor, ADelaySwitchedOnIsMappedBeforeItsBlocksRun)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "resident memory and page faults are the sanitizer's own in sanitizer builds";
#endif
    MixerRig rig;
    // Taken after the rig is built, so the rig's own memory is not part of the difference.
    const auto before = residentProcessBytes();
    // The type changes to reverb before the send is switched on, so the send is never on as a
    // delay until the type is set back below.
    rig.mixer.getSend (0).getSendTree().setProperty (StateIds::SendType, 1, nullptr);
    rig.set ("SendIsOn0", 1.0f);
    EXPECT_LT (residentProcessBytes(), before + 1024 * 1024);

    rig.mixer.getSend (0).getSendTree().setProperty (StateIds::SendType, 0, nullptr);
    // 20 * 44100 frames * 2 channels * 4 bytes is 7.06 million bytes, about 6.7 MiB. No block has
    // run yet, so the growth comes from the property change itself.
    EXPECT_GT (residentProcessBytes(), before + 6 * 1024 * 1024);   // 20 s of 2 channels at 44.1 kHz

    juce::AudioBuffer<float> pad (2, rig.blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (pad.getWritePointer (ch), 0.125f, rig.blockSize);

    // One block runs before the count starts, so first-use faults of other buffers are not charged
    // to the line.
    rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });
    const auto faultsBefore = pageFaultsOfThisThread();
    // Two seconds write 2 * 44100 * 8 = 705600 bytes, about 172 pages of 4 KiB; the limit of 10
    // leaves room for a few unrelated faults.
    for (int b = 0; b < (int) (2.0 * rig.sampleRate / rig.blockSize); ++b)
        rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });
    // Two seconds through an unmapped line would take about 170 faults.
    EXPECT_LT (pageFaultsOfThisThread() - faultsBefore, 10);
}

// A host that prepares from its own thread (the engine's preparation runs on the caller's) may do
// so while the user switches a delay send on or picks the delay: the line the message thread maps
// is never one the host's preparation is replacing. Afterwards the send that is on is mapped, and
// its echo comes where the delay time puts it. (A thread sanitizer sees every crossing.)
TEST (SendProcessor, AHostThreadPreparationWhileTheMessageThreadSwitchesTheDelayLeavesItMappedAndPlaying)
{
    MixerRig rig;
    auto& send = rig.mixer.getSend (0);
    rig.set ("DelayTimeFree0", 0.1f);
    rig.set ("DelayFeedback0", -100.0f);

    // Lets the message-thread loop see that the other thread has finished preparing.
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 12; ++i)
            send.prepareToPlay (rig.sampleRate, rig.blockSize);
        hostDone = true;
    });

    // Goes on until the host thread is done, and for 12 rounds at least. On/off repeats every 2
    // rounds and the type every 3, so each combination occurs within 6 rounds.
    for (int i = 0; ! hostDone.load() || i < 12; ++i)
    {
        rig.set ("SendIsOn0", i % 2 == 0 ? 1.0f : 0.0f);
        send.getSendTree().setProperty (StateIds::SendType, i % 3 == 0 ? 1 : 0, nullptr);
    }
    // From here on one thread alone touches the send, and the checks start from a settled state.
    host.join();

    // The loop may end with the send off or set to reverb, so both are set again to reach a delay
    // that is on.
    rig.set ("SendIsOn0", 1.0f);
    send.getSendTree().setProperty (StateIds::SendType, 0, nullptr);

    juce::AudioBuffer<float> pad (2, rig.blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (pad.getWritePointer (ch), 0.125f, rig.blockSize);
    rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });
    const auto faultsBefore = pageFaultsOfThisThread();
    for (int b = 0; b < (int) (rig.sampleRate / rig.blockSize); ++b)
        rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });
#if ! (defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__))
    // A second through an unmapped line would take about 85 faults.
    EXPECT_LT (pageFaultsOfThisThread() - faultsBefore, 10) << "the line is not mapped";
#endif
    (void) faultsBefore;

    // Clears what the constant-level blocks left behind, so that the one echo found below stems
    // from the impulse.
    send.reset();
    const auto echoes = findEchoes (renderImpulse (rig, { 0 }, 0.5), 0.01f);
    ASSERT_EQ (echoes.size(), 1u);
    EXPECT_NEAR (echoes[0].position, 4410, 2);
    EXPECT_GT (echoes[0].value, 0.8f);
}
