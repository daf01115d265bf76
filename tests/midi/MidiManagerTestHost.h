// Test doubles for the MIDI manager: pads with plain note-side fields that record what note
// handling did to them, parameters owned by a small processor so gestures reach listeners, and
// a host that ties both together with a temporary user folder.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include "core/ParameterTreeHost.h"
#include "midi/MidiManager.h"

// Getters hand back whatever the test put in the fields, and the setters and event calls write or
// count there, with no logic of their own. The counters only rise and the trigger list only grows,
// so a test that looks at one step should reset them or compare against an earlier value.
struct FakePad final : public MidiNotePad
{
    int note = 36, channel = 127;
    bool layersSafe = true;
    int numLayers = 0;
    std::vector<std::pair<float, float>> velocityRanges; // per layer; default 0..1
    int layerMode = 4, activeLayer = -1, cut = 0, cutBy = 0, linked = 0;
    bool velRestricted = false, humanizeOn = false;
    int roundRobin = 0, lastRandom = 0;
    float lastVelocity = 0.0f;
    int flash = 0;
    int noteOnFlags = 0, noteOffFlags = 0, stops = 0, armCalls = 0, humanizeCalls = 0;
    // One bit per layer number, as handed over by the last setLayersArmed call.
    juce::BigInteger armed;
    std::vector<std::pair<bool, float>> triggers;
    float humanize[5] {};

    int getMidiNote() const noexcept override { return note; }
    int getMidiChannel() const noexcept override { return channel; }
    bool canTouchLayers() const noexcept override { return layersSafe; }
    int getNumLayers() const noexcept override { return numLayers; }
    // Returns false and leaves both outputs untouched for a layer that does not exist. With
    // numLayers = 3 and velocityRanges = { {0, 0.5} }, layer 0 gives 0..0.5, layer 2 gives 0..1
    // and layer 3 is refused.
    bool getLayerVelocityRange (int layer, float& minimum, float& maximum) const noexcept override
    {
        if (layer < 0 || layer >= numLayers)
            return false;
        // The full range goes in first, so layers without an entry in a shorter velocityRanges
        // list still get valid limits.
        minimum = 0.0f; maximum = 1.0f;
        if (layer < (int) velocityRanges.size())
            std::tie (minimum, maximum) = velocityRanges[(size_t) layer];
        return true;
    }
    int getLayerMode() const noexcept override { return layerMode; }
    int getActiveLayer() const noexcept override { return activeLayer; }
    int getCutGroup() const noexcept override { return cut; }
    int getChokedBy() const noexcept override { return cutBy; }
    int getLinkedPad() const noexcept override { return linked; }
    bool isVelocityRestricted() const noexcept override { return velRestricted; }
    bool isHumanizeOn() const noexcept override { return humanizeOn; }
    int getRoundRobinCounter() const noexcept override { return roundRobin; }
    void setRoundRobinCounter (int v) noexcept override { roundRobin = v; }
    int getLastRandomLayer() const noexcept override { return lastRandom; }
    void setLastRandomLayer (int v) noexcept override { lastRandom = v; }
    void setLastVelocity (float v) noexcept override { lastVelocity = v; }
    void setFlashCountdown (int polls) noexcept override { flash = polls; }
    void raiseNoteOnFlag() noexcept override { ++noteOnFlags; }
    void raiseNoteOffFlag() noexcept override { ++noteOffFlags; }
    void setHumanizeOffsets (float a, float b, float c, float d, float e) noexcept override
    {
        // The count tells a call that passes zeros from no call at all, which the zero-initialised
        // array alone could not.
        ++humanizeCalls;
        humanize[0] = a; humanize[1] = b; humanize[2] = c; humanize[3] = d; humanize[4] = e;
    }
    // The new set replaces the old one rather than adding to it, and armCalls rises even when both
    // are equal.
    void setLayersArmed (const juce::BigInteger& layers) noexcept override { armed = layers; ++armCalls; }
    void stopAllVoices() noexcept override { ++stops; }
    // Keeps note-ons and note-offs in one list, so a test can check their order as well as their
    // number.
    void triggerNote (bool on, float velocity) noexcept override { triggers.emplace_back (on, velocity); }

    // Lowest armed layer that exists, -1 when none.
    int armedLayer() const
    {
        // findNextSetBit gives -1 for an empty set. Checking the lowest bit is enough: if it is
        // already at or above numLayers, so are the higher ones. Bits 1 and 3 with four layers
        // give 1; bit 5 alone gives -1.
        auto layer = armed.findNextSetBit (0);
        return layer >= 0 && layer < numLayers ? layer : -1;
    }
};

// The pads live by value in the array, so pointers from getPad stay valid as long as the set does.
struct FakePads final : public MidiPadSet
{
    FakePads()
    {
        // Gives each pad its own note, 36 for pad 0 up to 99 for pad 63, so a note finds exactly
        // one pad until a test changes that.
        for (int i = 0; i < 64; ++i)
            pads[(size_t) i].note = 36 + i;
    }

    int getNumPads() const noexcept override { return 64; }
    MidiNotePad* getPad (int index) noexcept override
    {
        return juce::isPositiveAndBelow (index, 64) ? &pads[(size_t) index] : nullptr;
    }

    std::array<FakePad, 64> pads;
};

// A processor that only owns parameters, so they have an index and gestures are legal.
class ParameterOwner final : public ParameterTreeHost
{
public:
    // addParameter takes ownership, so the returned pointer must not be deleted and is valid only
    // while this processor lives. Ids have to be unique within the processor.
    juce::AudioParameterFloat* add (const juce::String& id)
    {
        // With a range of 0..1 the plain and the normalised value are the same number, so tests
        // can compare them directly. The default of 0.25 lies away from both ends, which makes a
        // move to either end visible.
        auto* p = new juce::AudioParameterFloat (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f);
        addParameter (p);
        return p;
    }

    const juce::String getName() const override { return "ParameterOwner"; }
    bool acceptsMidi() const override { return true; }
};

// Counts host notifications: gestures and value changes per parameter.
struct AnnouncementCounter final : public juce::AudioProcessorListener
{
    // Keyed by the parameter's index in its processor; the value is the normalised one.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        ++changes[index];
        lastValue[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    // An index without an entry has had no notification. Reading it with [] gives 0 but also
    // inserts the entry, so use count() or size() with care after such reads.
    std::map<int, int> changes, begins, ends;
    std::map<int, float> lastValue;
};

// Parameters: pad "Volume"/"Pan" for every pad, layer "Volume" and "Pitch" for layers 0..3 of every
// pad, bus "FilterCut" and "Volume" for buses 0..4, send "DelayVolume" for sends 0..1, "GlobalVolume".
struct FakeTargets final : public CcTargetResolver
{
    FakeTargets()
    {
        for (int pad = 0; pad < 64; ++pad)
            for (auto key : { "Volume", "Pan" })
                padParams[{ pad, key }] = owner.add (juce::String (key) + juce::String (pad));

        // Pad and layer are packed into one number, 16 per pad: pad 2, layer 3 is 35. This stays
        // unique as long as layers are below 16.
        for (int pad = 0; pad < 64; ++pad)
            for (int layer = 0; layer < 4; ++layer)
                for (auto key : { "Volume", "Pitch" })
                    layerParams[{ pad * 16 + layer, key }] = owner.add ("L" + juce::String (pad) + "_" + juce::String (layer) + key);

        for (int bus = 0; bus < 5; ++bus)
            for (auto key : { "FilterCut", "Volume" })
                busParams[{ bus, key }] = owner.add (juce::String (key) + "Bus" + juce::String (bus));

        for (int send = 0; send < 2; ++send)
            sendParams[{ send, "DelayVolume" }] = owner.add ("DelayVolume" + juce::String (send));

        global = owner.add ("GlobalVolume");
        // The listener is attached last, when every parameter has its index, so the counts start
        // from a complete set.
        owner.addListener (&counter);
        activeLayers.fill (0);
    }

    // The counter is declared after the owner and therefore destroyed before it. Detaching here
    // keeps the owner from holding a pointer to a dead listener.
    ~FakeTargets() override { owner.removeListener (&counter); }

    using Key = std::pair<int, juce::String>;
    // Looks up without inserting, so asking for an unknown index or key gives nullptr and leaves
    // the map as it was.
    static juce::AudioProcessorParameter* find (std::map<Key, juce::AudioParameterFloat*>& m, int i, const juce::Identifier& k)
    {
        auto it = m.find ({ i, k.toString() });
        return it != m.end() ? it->second : nullptr;
    }

    juce::AudioProcessorParameter* getPadParameter (int pad, const juce::Identifier& key) noexcept override { return find (padParams, pad, key); }
    int getActiveLayer (int pad) noexcept override
    {
        // The range check has to come first, because it guards both array reads. A busy pad
        // answers -1, just like a pad that does not exist.
        return juce::isPositiveAndBelow (pad, 64) && ! busyPads[(size_t) pad] ? activeLayers[(size_t) pad] : -1;
    }
    juce::AudioProcessorParameter* getLayerParameter (int pad, int layer, const juce::Identifier& key) noexcept override
    {
        // Without the layer limit, pad 2 with layer 16 would become key 48 and return a parameter
        // of pad 3, layer 0. Layers 4 to 15 pass this check but have no entry, so find returns
        // nullptr for them.
        if (! juce::isPositiveAndBelow (pad, 64) || busyPads[(size_t) pad] || ! juce::isPositiveAndBelow (layer, 16))
            return nullptr;
        return find (layerParams, pad * 16 + layer, key);
    }
    juce::AudioProcessorParameter* getBusParameter (int bus, const juce::Identifier& key) noexcept override { return find (busParams, bus, key); }
    juce::AudioProcessorParameter* getSendParameter (int send, const juce::Identifier& key) noexcept override { return find (sendParams, send, key); }
    juce::AudioProcessorParameter* getGlobalParameter (const juce::Identifier& key) noexcept override
    {
        return key.toString() == "GlobalVolume" ? global : nullptr;
    }

    // Shortcuts for the tests. They ignore busyPads, and at() throws on an unknown key, so a typo
    // fails the test at once instead of passing on a null pointer.
    juce::AudioParameterFloat* pad (int index, const char* key) { return padParams.at ({ index, key }); }
    juce::AudioParameterFloat* layer (int padIndex, int layerIndex, const char* key) { return layerParams.at ({ padIndex * 16 + layerIndex, key }); }
    juce::AudioParameterFloat* bus (int index, const char* key) { return busParams.at ({ index, key }); }
    juce::AudioParameterFloat* send (int index, const char* key) { return sendParams.at ({ index, key }); }

    ParameterOwner owner;
    AnnouncementCounter counter;
    // These pointers do not own anything; the parameters belong to the owner above.
    std::map<Key, juce::AudioParameterFloat*> padParams, layerParams, busParams, sendParams;
    juce::AudioParameterFloat* global = nullptr;
    std::array<int, 64> activeLayers {};
    // Marks pads whose layers cannot be reached at the moment. Their pad parameters stay
    // available.
    std::array<bool, 64> busyPads {};
};

struct FakeHost final : public MidiManagerHost
{
    MidiPadSet& getPadSet() noexcept override { return pads; }
    CcTargetResolver& getCcTargets() noexcept override { return targets; }
    // Only counts the call and leaves audio and MIDI as they came in.
    void processSequencer (juce::AudioBuffer<float>&, juce::MidiBuffer&, juce::AudioPlayHead*) noexcept override { ++sequencerBlocks; }
    bool isManualPlayOn() const noexcept override { return manualPlay; }
    bool isStandalone() const noexcept override { return false; }
    std::atomic<float>* getSequencerParameter (const juce::String&) noexcept override { return nullptr; }
    // Handed out by reference, so bits changed by the caller show up in the test's own field.
    juce::BigInteger& getSilencedPads() noexcept override { return silenced; }

    void prepareSequencer (double, int) override {}
    // A BigInteger reads as false beyond its highest set bit, so pads never selected need no
    // setup.
    bool isPadSelected (int pad) const override { return selected[pad]; }
    // Writes straight into the fake pad without a range check; pad must be 0 to 63.
    void setPadMidiNote (int pad, int note) override { pads.pads[(size_t) pad].note = note; }
    // Row notes take effect here at once, while commits counts separately, so a test can tell
    // whether a batch of changes was committed once or per row.
    void setSequencerRowNote (int row, int note) override { rowNotes[(size_t) row] = note; }
    void commitSequencerRowNotes() override { ++commits; }
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void launchSaveDialog (const juce::String& title, const juce::File&, const juce::String& pattern,
                           std::function<void (const juce::File&)> onResult) override
    {
        dialogTitles.add (title + " " + pattern);
        // Answers before launchSaveDialog returns, so nextDialogResult must be set beforehand;
        // left alone it is an empty File. The check is needed because calling an empty
        // std::function throws.
        if (onResult)
            onResult (nextDialogResult);
    }

    FakePads pads;
    FakeTargets targets;
    juce::BigInteger silenced, selected;
    std::array<int, 64> rowNotes {};
    int commits = 0, sequencerBlocks = 0;
    bool manualPlay = false;
    juce::StringArray alerts, dialogTitles;
    juce::File nextDialogResult;
};

// A manager over the fake host with its own user folder, "AppState" and "PrefTree".
struct MidiManagerRig
{
    // The prepare callback runs before the manager exists, so preferences and files it writes are
    // already there when the manager is constructed.
    explicit MidiManagerRig (std::function<void (juce::ValueTree& prefs, const juce::File& folder)> prepare = {})
    {
        folder.createDirectory();
        if (prepare)
            prepare (prefTree, folder);
        manager = std::make_unique<MidiManager> (host, appState, prefTree, folder);
    }

    ~MidiManagerRig()
    {
        // The manager goes first, so nothing it does while shutting down can meet a deleted
        // folder.
        manager.reset();
        folder.deleteRecursively();
    }

    // One block of the given events through the input pass and the keyboard state.
    void runBlock (std::initializer_list<std::pair<juce::MidiMessage, int>> events, int numSamples = 256)
    {
        // Events of the previous block are dropped here, not after processing, so a test can still
        // inspect what process left in the buffer.
        midi.clear();
        for (auto& [message, position] : events)
            midi.addEvent (message, position);
        juce::AudioBuffer<float> buffer (2, numSamples);
        manager->process (buffer, midi, nullptr, false);
    }

    // The random part of the name keeps test runs going on at the same time out of each other's
    // folders.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("midimap-test-" + juce::Uuid().toString()) };
    // The host and both trees are declared before the manager, which is built from them and has to
    // be destroyed first.
    FakeHost host;
    juce::ValueTree appState { "AppState" }, prefTree { "PrefTree" };
    std::unique_ptr<MidiManager> manager;
    juce::MidiBuffer midi;
};
