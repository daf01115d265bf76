// The MIDI front end's block path: the input pass (repeated-note filter, CC lookup through the
// 147-entry learn table, CC control) and the keyboard state's note handling over 64 pads.
#include <benchmark/benchmark.h>
#include "midi/MidiManager.h"

namespace
{
    // A pad with fixed answers, whose triggers and display flags do nothing, so the time measured
    // is that of the note handling and not of voices. Only the note, the round-robin counter and
    // the last random layer are stored.
    struct BenchPad final : MidiNotePad
    {
        int note = 36;
        int getMidiNote() const noexcept override { return note; }
        int getMidiChannel() const noexcept override { return 127; }
        bool canTouchLayers() const noexcept override { return true; }
        int getNumLayers() const noexcept override { return 8; }
        // All eight layers accept the full velocity range, so velocity rules none of them out.
        bool getLayerVelocityRange (int, float& lo, float& hi) const noexcept override { lo = 0.0f; hi = 1.0f; return true; }
        int getLayerMode() const noexcept override { return 3; }
        int getActiveLayer() const noexcept override { return 0; }
        // Every pad reports the same cut group and is choked by that same group, so a note on one
        // pad concerns all 64.
        int getCutGroup() const noexcept override { return 1; }
        int getChokedBy() const noexcept override { return 1; }
        int getLinkedPad() const noexcept override { return 0; }
        bool isVelocityRestricted() const noexcept override { return true; }
        bool isHumanizeOn() const noexcept override { return true; }
        // The counter and the last random layer have to be kept between calls, or each note would
        // choose its layer from the same starting point.
        int getRoundRobinCounter() const noexcept override { return rr; }
        void setRoundRobinCounter (int v) noexcept override { rr = v; }
        int getLastRandomLayer() const noexcept override { return lastRandom; }
        void setLastRandomLayer (int v) noexcept override { lastRandom = v; }
        void setLastVelocity (float) noexcept override {}
        void setFlashCountdown (int) noexcept override {}
        void raiseNoteOnFlag() noexcept override {}
        void raiseNoteOffFlag() noexcept override {}
        void setHumanizeOffsets (float, float, float, float, float) noexcept override {}
        // Consumes the layer set the manager arrived at, so the choice of layers cannot be
        // optimised away.
        void setLayersArmed (const juce::BigInteger& l) noexcept override { benchmark::DoNotOptimize (l.getHighestBit()); }
        void stopAllVoices() noexcept override {}
        void triggerNote (bool, float) noexcept override {}
        int rr = 0, lastRandom = 0;
    };

    // One object stands in for the host, the pad set and the CC target resolver, and hands itself
    // out for the latter two. Its sequencer, alert and dialog calls are empty, which keeps their
    // cost out of the figures.
    struct BenchHost final : MidiManagerHost, MidiPadSet, CcTargetResolver
    {
        BenchHost()
        {
            // Gives each pad its own note, 36 to 99, so a note-on belongs to one pad.
            for (int i = 0; i < 64; ++i)
                pads[(size_t) i].note = 36 + i;
        }

        int getNumPads() const noexcept override { return 64; }
        // An index outside 0 to 63 gives null instead of reading past the array.
        MidiNotePad* getPad (int i) noexcept override { return juce::isPositiveAndBelow (i, 64) ? &pads[(size_t) i] : nullptr; }
        // Every lookup, whether for a pad, layer, bus, send or global control, returns the same
        // parameter. A CC therefore always finds a target, and the lookup does not depend on a
        // real parameter tree.
        juce::AudioProcessorParameter* getPadParameter (int, const juce::Identifier&) noexcept override { return &parameter; }
        int getActiveLayer (int) noexcept override { return 0; }
        juce::AudioProcessorParameter* getLayerParameter (int, int, const juce::Identifier&) noexcept override { return &parameter; }
        juce::AudioProcessorParameter* getBusParameter (int, const juce::Identifier&) noexcept override { return &parameter; }
        juce::AudioProcessorParameter* getSendParameter (int, const juce::Identifier&) noexcept override { return &parameter; }
        juce::AudioProcessorParameter* getGlobalParameter (const juce::Identifier&) noexcept override { return &parameter; }

        MidiPadSet& getPadSet() noexcept override { return *this; }
        CcTargetResolver& getCcTargets() noexcept override { return *this; }
        void processSequencer (juce::AudioBuffer<float>&, juce::MidiBuffer&, juce::AudioPlayHead*) noexcept override {}
        bool isManualPlayOn() const noexcept override { return false; }
        bool isStandalone() const noexcept override { return false; }
        std::atomic<float>* getSequencerParameter (const juce::String&) noexcept override { return nullptr; }
        juce::BigInteger& getSilencedPads() noexcept override { return silenced; }
        void prepareSequencer (double, int) override {}
        bool isPadSelected (int) const override { return false; }
        // The index is used as it comes, so it must be from 0 to 63, unlike in getPad.
        void setPadMidiNote (int pad, int note) override { pads[(size_t) pad].note = note; }
        void setSequencerRowNote (int, int) override {}
        void commitSequencerRowNotes() override {}
        void showAlert (const juce::String&) override {}
        void launchSaveDialog (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)>) override {}

        std::array<BenchPad, 64> pads;
        juce::AudioParameterFloat parameter { juce::ParameterID { "p", 1 }, "p", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f };
        juce::BigInteger silenced;
    };

    // Runs the same prepared block again and again through one manager, so what the manager and
    // the pads remember carries over from round to round. The host is declared before the manager,
    // which refers to it, and so outlives it.
    void runMidiBlock (benchmark::State& state)
    {
        const int eventsPerKind = (int) state.range (0);
        juce::ScopedJuceInitialiser_GUI juce;
        BenchHost host;
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("midibench-" + juce::Uuid().toString());
        juce::ValueTree appState ("AppState"), prefTree ("PrefTree");
        MidiManager manager (host, appState, prefTree, folder);

        // Every learnable control on one of 16 CCs, so each CC message serves about nine entries.
        juce::ValueTree map ("MidiCcMap");
        for (int slot = 0; slot < CcGroups::numGroups; ++slot)
        {
            const auto group = CcGroups::groupOfSlot (slot);
            const auto& keys = CcGroups::keysOfGroup (group);
            // Spreads the controls over CCs 0 to 15: key 5 of slot 2 lands on (2 x 7 + 5) % 16 =
            // 3. Shifting by 7 per slot keeps the groups from all starting on the same CC.
            for (int k = 0; k < keys.size(); ++k)
                CcMapTree::writeAssignment (map, CcGroups::nameOfGroup (group), keys[k], (slot * 7 + k) % 16);
        }
        manager.setCcMapTree (map, true);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer source, midi;
        for (int i = 0; i < eventsPerKind; ++i)
        {
            // Since 5 and 64 share no factor, 64 events in a row reach 64 different pads; event 13
            // plays 36 + 65 % 64 = 37. Velocities run from 20 to 119, so none is zero, which would
            // mean a note-off. Positions stay below 511 and so inside the 512-sample block: event
            // 1 of 4 falls on sample 127.
            source.addEvent (juce::MidiMessage::noteOn (1, 36 + (i * 5) % 64, (juce::uint8) (20 + i % 100)), (i * 511) / eventsPerKind);
            source.addEvent (juce::MidiMessage::controllerEvent (1, i % 16, i % 128), (i * 511) / eventsPerKind);
            // Shares its position with the note-on and the CC. A MidiBuffer keeps events of equal
            // time in the order they were added, so the note starts before it ends.
            source.addEvent (juce::MidiMessage::noteOff (1, 36 + (i * 5) % 64), (i * 511) / eventsPerKind);
        }
        // Reserves the room before timing starts, so filling the buffer needs no further
        // allocation.
        midi.ensureSize (16384);
        midi.addEvents (source, 0, -1, 0); // nothing is filtered out, so the buffer stays as it is

        for (auto _ : state)
        {
            manager.process (buffer, midi, nullptr, false);
            benchmark::DoNotOptimize (midi.getNumEvents());
        }

        // Each step of the loop above added three events, so an argument of 32 counts as 96 items
        // per block.
        state.SetItemsProcessed (state.iterations() * eventsPerKind * 3);
        folder.deleteRecursively();
    }
}

// The arguments give blocks of 12, 96 and 384 events, which shows how the cost grows from light
// playing to a very dense block.
BENCHMARK (runMidiBlock)->Arg (4)->Arg (32)->Arg (128)->Unit (benchmark::kMicrosecond);
