// The host state block as a host thread gets it without waiting for the message thread: the
// last "FullStateTree" that the message thread built (or that a restore brought in), kept as
// the value-tree stream it is written as, and written out with the host parameters' values as
// they are at the moment of the request. A host that saves its project on a worker thread while
// its message thread waits for the plug-in (a VST2 host holding its own lock) never blocks on
// this instrument. The stream is a fraction of the tree's size in memory (a kit's state tree
// takes about four times its stream), and only one form is kept: the builder drops its tree.
//
// Threads: storeBuilt() and storeBuiltStream() on the message thread, storeRestored()
// on the thread that restores a state (any), write() on any thread. The lock is held only to
// swap or take the stream's handle; a stored stream is never changed, so readers need no lock
// while they read it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HostStateSnapshot
{
public:
    // [message] The same, for a state whose building began when generation() read
    // startGeneration: dropped when a restore stored its state meanwhile (that one is newer).
    void storeBuilt (const juce::ValueTree& built, juce::uint32 startGeneration);

    // [message] As storeBuilt, for a state already written out as a value-tree stream.
    void storeBuiltStream (const juce::MemoryBlock& stream, juce::uint32 startGeneration);

    // [any] A state a host has just handed over; newer than anything being built.
    void storeRestored (const juce::ValueTree& restored);

    // [any] Counts restores stored so far.
    juce::uint32 generation() const noexcept;

    // [any] The stored state with every "MainApvts" entry holding its parameter's present
    // value, as a value-tree stream. Empty when nothing was stored yet.
    void write (juce::MemoryBlock& destination, juce::AudioProcessorValueTreeState& parameters) const;

    // [any] Sets each entry of a "MainApvts" tree to its parameter's present value (a switch's
    // too as set, between its steps; storedToNormalised takes it back unsnapped), settled
    // to the value a restore leaves it at: a restore takes the stored value to the normalised
    // one and back, which on a skewed range can move it by a float step; a value that this
    // round trip leaves alone restores to itself, so saving a restored state gives the same
    // bytes and restoring them changes no parameter.
    static void storeParameterValues (juce::ValueTree parameterTree, juce::AudioProcessorValueTreeState& parameters);

    // [any] Writes a tree exactly as its writeToStream does, except that its child of the given
    // type is written as the given stream of that child (its first child of the type).
    static void writeWithChildStream (const juce::ValueTree& tree, const juce::Identifier& childType,
                                      const juce::MemoryBlock& childStream, juce::OutputStream& out);

private:
    using Stream = std::shared_ptr<const juce::MemoryBlock>;

    static Stream streamOf (const juce::ValueTree& tree);
    void replace (Stream stream, const juce::uint32* startGeneration, bool restored);
    Stream take() const;

    mutable juce::SpinLock lock;
    Stream state;
    juce::uint32 restores = 0;
};
