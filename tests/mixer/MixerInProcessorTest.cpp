// The mixer inside the instrument: the processor's blocks with every bus and send on.
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"

class MixerInProcessor : public ProcessorFixture {};

TEST_F (MixerInProcessor, BlocksWithEveryBusAndSendOnDoNotAllocate)
{
    for (int bus = 0; bus < 5; ++bus)
    {
        const juce::String suffix = "Bus" + juce::String (bus);
        for (auto key : { "DistortionIsOn", "FilterIsOn", "CompIsOn", "TransientIsOn" })
            setParameter (key + suffix, 1.0f);
        setParameter ("BitCrusherBits" + suffix, 10.0f);
        setParameter ("CompRatio" + suffix, 4.0f);
    }

    auto& mixer = processor->masterSendsManager;
    mixer.getBus (2).getBusTree().setProperty (StateIds::Output, 3, nullptr);
    setParameter ("SendIsOn0", 1.0f);
    setParameter ("SendIsOn1", 1.0f);
    setParameter ("DelaySyncIsOn0", 1.0f);
    mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 1, nullptr);
    processor->setPlayHead (&playHead);
    playHead.setTempo (128.0);

    runBlock (blockSize);

    for (int graph : { 0, 1 })
    {
        mixer.getSendsTree().setProperty (StateIds::Graph, graph, nullptr);
        RealtimeGuard guard;
        for (int i = 0; i < 20; ++i)
            runBlock (blockSize);
        EXPECT_EQ (guard.allocations(), 0) << "graph " << graph;
    }
}
