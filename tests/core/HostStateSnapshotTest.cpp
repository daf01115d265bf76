// The host state snapshot keeps the state in its written form: what a host thread gets back is
// the state as built, to the byte, with every host parameter at its present value; a state
// built before a restore never replaces the restored one.
#include <gtest/gtest.h>
#include <thread>
#include "core/HostStateSnapshot.h"
#include "DataManagerTestProcessor.h"

namespace
{
const juce::Identifier fullType ("FullStateTree"), parametersType ("MainApvts"), padsType ("Pads"), padType ("Pad");

class SnapshotRig
{
public:
    SnapshotRig()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Volume1", 1 }, "Volume 1",
                                                                 juce::NormalisableRange<float> (-60.0f, 12.0f, 0.0f, 2.5f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Mute1", 1 }, "Mute 1", false));
        parameters = std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr, parametersType, std::move (layout));
    }

    // A state of every kind of value a kit's state holds, its parameters as the tree state has them.
    juce::ValueTree makeState (const juce::String& padName) const
    {
        juce::ValueTree state (fullType);
        state.appendChild (parameters->copyState(), nullptr);

        juce::ValueTree pads (padsType), pad (padType);
        pad.setProperty ("Name", padName, nullptr);
        pad.setProperty ("Index", 7, nullptr);
        pad.setProperty ("Frames", (juce::int64) 1 << 40, nullptr);
        pad.setProperty ("Gain", 0.1 + 0.2, nullptr);
        pad.setProperty ("Solo", true, nullptr);
        const char bytes[] = { 0, 1, 2, (char) 0xff };
        pad.setProperty ("Peaks", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
        pad.setProperty ("Slices", juce::Array<juce::var> { 1, 2.5, "three" }, nullptr);
        pad.setProperty ("Empty", juce::var(), nullptr);
        pad.appendChild (juce::ValueTree ("Layer").setProperty ("File", "/kits/caf\xc3\xa9/kick.wav", nullptr), nullptr);
        pads.appendChild (pad, nullptr);
        state.appendChild (pads, nullptr);
        return state;
    }

    static juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    juce::MemoryBlock written() const
    {
        juce::MemoryBlock block;
        snapshot.write (block, *parameters);
        return block;
    }

    DataManagerTestProcessor processor;
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;
    HostStateSnapshot snapshot;
};
} // namespace

TEST (HostStateSnapshot, NothingStoredWritesNothing)
{
    SnapshotRig rig;
    EXPECT_EQ (rig.written().getSize(), 0u);
}

TEST (HostStateSnapshot, WritesTheStoredStateToTheByte)
{
    // Built as a tree, as written bytes, or restored: every kind of value comes back the same.
    for (int form = 0; form < 3; ++form)
    {
        SCOPED_TRACE (form);
        SnapshotRig rig;
        const auto state = rig.makeState ("Kick");
        const auto expected = SnapshotRig::bytesOf (state);
        if (form == 0)
            rig.snapshot.storeBuilt (state, rig.snapshot.generation());
        else if (form == 1)
            rig.snapshot.storeBuiltStream (expected, rig.snapshot.generation());
        else
            rig.snapshot.storeRestored (state);

        EXPECT_EQ (rig.written(), expected);
        // From a host's own thread as well.
        juce::MemoryBlock fromThread;
        std::thread host ([&] { rig.snapshot.write (fromThread, *rig.parameters); });
        host.join();
        EXPECT_EQ (fromThread, expected);
    }
}

TEST (HostStateSnapshot, ParametersAreWrittenAtTheirPresentValues)
{
    SnapshotRig rig;
    rig.snapshot.storeBuilt (rig.makeState ("Kick"), rig.snapshot.generation());

    auto* volume = rig.parameters->getParameter ("Volume1");
    auto* mute = rig.parameters->getParameter ("Mute1");
    volume->setValueNotifyingHost (volume->convertTo0to1 (-12.0f));
    mute->setValueNotifyingHost (1.0f);

    const auto block = rig.written();
    const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
    const auto stored = state.getChildWithName (parametersType);
    EXPECT_NEAR ((float) stored.getChildWithProperty ("id", "Volume1")["value"], -12.0f, 1.0e-3f);
    EXPECT_EQ ((float) stored.getChildWithProperty ("id", "Mute1")["value"], 1.0f);
    // The rest of the state is as stored.
    EXPECT_EQ (state.getChildWithName (padsType).getChild (0)["Name"].toString(), "Kick");
    EXPECT_EQ ((juce::int64) state.getChildWithName (padsType).getChild (0)["Frames"], (juce::int64) 1 << 40);
}

TEST (HostStateSnapshot, AStateBuiltBeforeARestoreNeverReplacesIt)
{
    SnapshotRig rig;
    const auto startedAt = rig.snapshot.generation();
    rig.snapshot.storeRestored (rig.makeState ("Restored"));
    rig.snapshot.storeBuilt (rig.makeState ("Stale"), startedAt);
    rig.snapshot.storeBuiltStream (SnapshotRig::bytesOf (rig.makeState ("Stale")), startedAt);
    EXPECT_EQ (rig.written(), SnapshotRig::bytesOf (rig.makeState ("Restored")));

    // One begun after the restore does.
    rig.snapshot.storeBuilt (rig.makeState ("Edited"), rig.snapshot.generation());
    EXPECT_EQ (rig.written(), SnapshotRig::bytesOf (rig.makeState ("Edited")));
}

TEST (HostStateSnapshot, AChildWrittenFromItsStreamGivesTheTreesOwnBytes)
{
    SnapshotRig rig;
    auto state = rig.makeState ("Kick");
    state.setProperty ("Version", 2000, nullptr);
    state.setProperty ("Path", "/kits/caf\xc3\xa9", nullptr);

    // The replaced child first, after another, or absent (the tree is written as it is).
    for (const auto& type : { parametersType, padsType, juce::Identifier ("Missing") })
    {
        SCOPED_TRACE (type.toString());
        const auto child = state.getChildWithName (type);
        const auto childBytes = SnapshotRig::bytesOf (child.isValid() ? child : juce::ValueTree ("Other"));

        juce::MemoryOutputStream out;
        HostStateSnapshot::writeWithChildStream (state, type, childBytes, out);
        EXPECT_EQ (out.getMemoryBlock(), SnapshotRig::bytesOf (state));
    }

    // A stream of another child takes the child's place.
    auto other = state.createCopy();
    other.getChildWithName (padsType).getChild (0).setProperty ("Name", "Snare", nullptr);
    juce::MemoryOutputStream out;
    HostStateSnapshot::writeWithChildStream (state, padsType, SnapshotRig::bytesOf (other.getChildWithName (padsType)), out);
    EXPECT_EQ (out.getMemoryBlock(), SnapshotRig::bytesOf (other));
}
