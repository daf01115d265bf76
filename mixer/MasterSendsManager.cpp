/*
 * Owns the buffers of the buses and sends and mixes them down to the host's block. Sources are
 * added to the buffers first; process then runs the group buses, routes each to the master or a
 * host output, runs the sends in parallel or in a chain into the master, and finishes with bus 0.
 * A flag beside each buffer says that it holds only zeros, which saves clearing and adding it.
 * Because the buffers accumulate, clearBuffers has to run before the sources of the next block are
 * added.
 */
#include "mixer/MasterSendsManager.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

// Only fetches what the other constructor needs, which itself gets by with a plain
// juce::AudioProcessor.
MasterSendsManager::MasterSendsManager (RimbaltoAudioProcessor& processor)
    : MasterSendsManager (processor, processor.getMainApvts(), processor.getAppState(),
                          RimbaltoAudioProcessor::isStandalone())
{
}

// Each buffer is sized before the processor that receives it is built. A BusProcessor keeps a
// reference to its buffer, so later code may resize a buffer but must leave the object in place.
// The sends also get bus 0's buffer, the one they are mixed into.
MasterSendsManager::MasterSendsManager (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& mainParameters,
                                        juce::ValueTree appStateTree, bool isStandalone)
    : layoutOwner (owner),
      appState (std::move (appStateTree)),
      sendsTree (StateIds::Sends),
      hostOutputs (owner, isStandalone)
{
    sendsTree.setProperty (StateIds::Graph, 0, nullptr);

    for (int i = 0; i < numBusBuffers; ++i)
    {
        busBuffers[(size_t) i].setSize (2, initialBufferSize);
        busBuffers[(size_t) i].clear();
        busClear[(size_t) i] = true;
        buses[(size_t) i] = std::make_unique<BusProcessor> (mainParameters, appState, i, busBuffers[(size_t) i]);
    }

    for (int s = 0; s < numSends; ++s)
    {
        sendBuffers[(size_t) s].setSize (2, initialBufferSize);
        sendBuffers[(size_t) s].clear();
        sendClear[(size_t) s] = true;
        sends[(size_t) s] = std::make_unique<SendProcessor> (mainParameters, appState, hostOutputs, s,
                                                             sendBuffers[(size_t) s], busBuffers[0]);
    }

    // Attached after Graph has its default, so construction marks no hidden change.
    sendsTree.addListener (this);
}

MasterSendsManager::~MasterSendsManager()
{
    sendsTree.removeListener (this);

    // Destroyed in the body, while the buffers and hostOutputs given to the processors still
    // exist, whatever the order of the members.
    for (auto& send : sends)
        send.reset();

    for (auto& bus : buses)
        bus.reset();
}

// Gives each buffer exactly the block size, which process later uses as its upper limit. An
// unchanged size skips setSize, and since old samples are not kept on a resize, each buffer is
// cleared either way before its processor is prepared.
void MasterSendsManager::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    maximumBlockSize = juce::jmax (1, maximumBlockSize);

    for (int i = 0; i < numBusBuffers; ++i)
    {
        auto& buffer = busBuffers[(size_t) i];

        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != maximumBlockSize)
            buffer.setSize (2, maximumBlockSize, false, false, false);

        buffer.clear();
        busClear[(size_t) i] = true;
        buses[(size_t) i]->prepareToPlay (sampleRate, maximumBlockSize);
    }

    for (int s = 0; s < numSends; ++s)
    {
        auto& buffer = sendBuffers[(size_t) s];

        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != maximumBlockSize)
            buffer.setSize (2, maximumBlockSize, false, false, false);

        buffer.clear();
        sendClear[(size_t) s] = true;
        sends[(size_t) s]->prepareToPlay (sampleRate, maximumBlockSize);
    }
}

// A true flag promises a buffer of zeros. Code that writes to a buffer has to lower its flag, or
// the samples stay here for the next block and addBusToMaster passes the bus over.
void MasterSendsManager::clearBuffers() noexcept
{
    for (int i = 0; i < numBusBuffers; ++i)
    {
        if (! busClear[(size_t) i])
        {
            busBuffers[(size_t) i].clear();
            busClear[(size_t) i] = true;
        }
    }

    for (int s = 0; s < numSends; ++s)
    {
        if (! sendClear[(size_t) s])
        {
            sendBuffers[(size_t) s].clear();
            sendClear[(size_t) s] = true;
        }
    }
}

void MasterSendsManager::addToSend (int sendIndex, const juce::AudioBuffer<float>& source, float gain) noexcept
{
    // The range is tested before the index is used. A send that is off takes no input.
    if (! juce::isPositiveAndBelow (sendIndex, numSends) || ! sends[(size_t) sendIndex]->isOn())
        return;

    auto& destination = sendBuffers[(size_t) sendIndex];
    const int numSamples = juce::jmin (source.getNumSamples(), destination.getNumSamples());
    const int numSourceChannels = source.getNumChannels();

    if (numSamples <= 0 || numSourceChannels <= 0)
        return;

    // A mono source feeds both sides.
    destination.addFrom (0, 0, source, 0, 0, numSamples, gain);
    // The source channel is min (1, channels - 1): 0 for a mono source, 1 for two channels or
    // more.
    destination.addFrom (1, 0, source, juce::jmin (1, numSourceChannels - 1), 0, numSamples, gain);
    sendClear[(size_t) sendIndex] = false;
}

// The order matters: group buses and sends add into bus 0's buffer, so the master can only run
// after them, and its result goes to the host last.
void MasterSendsManager::process (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead, double tempo) noexcept
{
    // If the host hands over more than was prepared, say 1024 samples after a prepare with 512,
    // only the first 512 are mixed.
    const int numSamples = juce::jmin (block.getNumSamples(), busBuffers[0].getNumSamples());

    // A stop-all reset takes this whole block: the sends forget their tails and nothing of the
    // mixer is heard. Looked at before it is taken: an exchange fences the audio thread.
    if (resetRequest.load (std::memory_order_relaxed) && resetRequest.exchange (false))
    {
        for (auto& send : sends)
            send->reset();

        return;
    }

    // Tested after the reset request, so even an empty block can carry out a reset.
    if (numSamples <= 0)
        return;

    // One reading of the clock serves the meters of every bus in the block.
    const auto meterTimeMs = juce::Time::currentTimeMillis();
    processBuses (block, numSamples, meterTimeMs);

    // Zero means parallel; any other Graph value means chained.
    if (seriesFlag.load() == 0)
        processSendsParallel (block, playHead, tempo, numSamples);
    else
        processSendsChained (block, playHead, tempo, numSamples);

    buses[0]->process (block, meterTimeMs);
    addMasterToOutput (block, numSamples);
}

void MasterSendsManager::addBusToMaster (int busIndex, int numSamples) noexcept
{
    if (busClear[(size_t) busIndex])
        return;   // nothing was written: the buffer holds zeros

    auto& master = busBuffers[0];
    master.addFrom (0, 0, busBuffers[(size_t) busIndex], 0, 0, numSamples);
    master.addFrom (1, 0, busBuffers[(size_t) busIndex], 1, 0, numSamples);
    busClear[0] = false;
}

// Starts at 1 because bus 0 is the destination here and runs later in process. Output n means host
// bus n - 1, so 3 goes to host bus 2. Output 1 reaches host bus 0, the pair the master is added to
// as well, but without passing the master's volume and effects.
void MasterSendsManager::processBuses (juce::AudioBuffer<float>& block, int numSamples, juce::int64 meterTimeMs) noexcept
{
    for (int i = 1; i < numBusBuffers; ++i)
    {
        auto& bus = *buses[(size_t) i];
        // Runs even when no source has written to the bus, so that its ramps and meter keep
        // moving.
        bus.process (block, meterTimeMs);

        const int output = bus.getOutputRouting();

        if (output == 0 || hostOutputs.isStandalone())
        {
            addBusToMaster (i, numSamples);
            continue;
        }

        // A host output bus that the host has disabled, made mono or left out of the block
        // cannot take the bus: it falls back to the master rather than going unheard.
        if (busClear[(size_t) i])
            continue;

        if (! hostOutputs.addToHostBus (block, output - 1, busBuffers[(size_t) i], numSamples))
            addBusToMaster (i, numSamples);
    }
}

// Each send that is on works from its own buffer alone, hence the null chain input, and is added
// to the master directly.
void MasterSendsManager::processSendsParallel (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead,
                                               double tempo, int numSamples) noexcept
{
    for (int s = 0; s < numSends; ++s)
    {
        auto& send = *sends[(size_t) s];

        if (! send.isOn())
            continue;

        send.process (block, playHead, nullptr, tempo);
        sendClear[(size_t) s] = false;   // an effect's tail fills the buffer even without input
        send.addToMaster (numSamples);
        busClear[0] = false;
    }
}

// With both on, the path is first, second, master; with one on, that send goes straight to the
// master. The two switches are read once at the top, so a change during the block cannot send the
// first one down both paths or neither.
void MasterSendsManager::processSendsChained (juce::AudioBuffer<float>& block, juce::AudioPlayHead* playHead,
                                              double tempo, int numSamples) noexcept
{
    auto& first = *sends[0];
    auto& second = *sends[1];
    const bool firstOn = first.isOn();
    const bool secondOn = second.isOn();

    if (firstOn)
    {
        first.process (block, playHead, nullptr, tempo);
        sendClear[0] = false;

        if (! secondOn)
        {
            first.addToMaster (numSamples);
            busClear[0] = false;
        }
    }

    if (secondOn)
    {
        // With both on, the first send is heard only through the second.
        second.process (block, playHead, firstOn ? &sendBuffers[0] : nullptr, tempo);
        sendClear[1] = false;
        second.addToMaster (numSamples);
        busClear[0] = false;
    }
}

// Does nothing when neither a bus nor a send nor a direct source has lowered the master's flag. In
// the fallback, a mono block receives the master's left side only.
void MasterSendsManager::addMasterToOutput (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    if (busClear[0])
        return;

    if (hostOutputs.addToHostBus (block, 0, busBuffers[0], numSamples))
        return;

    // A block without a stereo first bus (a host that hands fewer channels than the layout):
    // whatever channels it has get the master's matching sides.
    for (int channel = 0; channel < juce::jmin (2, block.getNumChannels()); ++channel)
        block.addFrom (channel, 0, busBuffers[0], channel, 0, numSamples);
}

// Follows the rule of processBuses: 0 for the master, for standalone and for an index out of
// range. It gives the chosen routing, so a bus that fell back to the master because its host
// output was unavailable still shows that output.
int MasterSendsManager::getBusOutput (int busIndex) const noexcept
{
    if (hostOutputs.isStandalone() || ! juce::isPositiveAndBelow (busIndex, numBusBuffers) || busIndex == 0)
        return 0;

    return buses[(size_t) busIndex]->getOutputRouting();
}

// Hands Graph to the audio thread through seriesFlag. The hidden change is marked under the same
// condition as in BusProcessor, not while stateKitLoading is true.
void MasterSendsManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != sendsTree || property != StateIds::Graph)
        return;

    seriesFlag.store ((int) tree.getProperty (StateIds::Graph, 0));

    if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
}

// Appends one child per send in index order, the order loadSendsState relies on. Without
// parameters the child is a copy of the send's tree, because a ValueTree can have only one parent
// and the live one must stay out of the result.
juce::ValueTree& MasterSendsManager::getSendsState (juce::ValueTree& out, bool withParameters) const
{
    out = sendsTree.createCopy();

    for (const auto& send : sends)
    {
        juce::ValueTree child;

        if (withParameters)
            send->getState (child);
        else
            child = send->getSendTree().createCopy();

        out.appendChild (child, nullptr);
    }

    return out;
}

// Children are matched by position, not by name. Sends without a saved child keep their present
// state, surplus children are ignored, and a missing Graph becomes 0.
void MasterSendsManager::loadSendsState (const juce::ValueTree& saved, bool withParameters)
{
    sendsTree.setProperty (StateIds::Graph, (int) saved.getProperty (StateIds::Graph, 0), nullptr);

    for (int s = 0; s < numSends && s < saved.getNumChildren(); ++s)
        sends[(size_t) s]->loadState (saved.getChild (s), withParameters);
}

void MasterSendsManager::resetSendsToDefault()
{
    // Passes through the listener, so seriesFlag follows if the value really changes.
    sendsTree.setProperty (StateIds::Graph, 0, nullptr);

    for (auto& send : sends)
        send->resetToDefault();
}

// Starts from a new tree, as the buses have no common live tree like sendsTree. The master is the
// first child.
juce::ValueTree& MasterSendsManager::getBusesState (juce::ValueTree& out, bool withParameters) const
{
    out = juce::ValueTree (StateIds::Buses);

    for (const auto& bus : buses)
    {
        juce::ValueTree child;

        if (withParameters)
            bus->getState (child);
        else
            child = bus->getBusTree().createCopy();

        out.appendChild (child, nullptr);
    }

    return out;
}

// Matched by position, so child 0 has to be the master. Too few children leave the remaining buses
// untouched; they are not reset.
void MasterSendsManager::loadBusesState (const juce::ValueTree& saved, bool withParameters)
{
    for (int i = 0; i < numBusBuffers && i < saved.getNumChildren(); ++i)
        buses[(size_t) i]->loadState (saved.getChild (i), withParameters);
}

void MasterSendsManager::resetBusesToDefault()
{
    for (auto& bus : buses)
        bus->resetToDefault();
}
