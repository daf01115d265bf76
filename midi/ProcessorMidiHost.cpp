/*
 * Connects the MIDI manager to the plugin processor: note handling gets one adapter per pad, and
 * parameter lookups get tables filled in advance. The Wiring struct owns the sequencer, the 64
 * adapters and those tables, and builds them once in its constructor, so the pads, buses and sends
 * must exist by then. Later calls turn a pad, bus or send index and a key into a parameter
 * pointer, with null for whatever is not found. Layers are instead looked up in the pad at each
 * call, once access to its layer list is granted.
 */
#include "midi/ProcessorMidiHost.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include "midi/CcLearnTable.h"
#include "midi/SequencerProcessor.h"
#include "core/ParamKeys.h"
#include "core/ParameterIndex.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/LayerProcessor.h"

namespace
{
    LayerProcessor* findLayer (PadController& pad, int layer) noexcept
    {
        return pad.getLayer (layer);
    }

    // A pad in a structural edit of its layers: its layer list must not be read.
    bool isRebuildingLayers (const PadController& pad) noexcept
    {
        // Access is requested only to see whether it is granted; a refusal is the sign that the
        // layers are being rebuilt.
        PadController::ScopedAudioAccess access (pad);
        return ! access.isGranted();
    }

    // Made once, so that getGlobalParameter() compares two pooled identifiers and never has to
    // build one from text during a lookup.
    const juce::Identifier globalVolumeId ("GlobalVolume");
}

//==============================================================================
// One pad's note side as note handling sees it.
class PadControllerNotePad final : public MidiNotePad
{
public:
    // Null until ProcessorMidiHost::getPad() fills it in. The methods below use it unchecked, so
    // an adapter may only be used after it was obtained through getPad().
    PadController* pad = nullptr;

    int getMidiNote() const noexcept override { return pad->getMidiNote(); }
    int getMidiChannel() const noexcept override { return pad->getMidiChannel(); }
    bool canTouchLayers() const noexcept override { return ! isRebuildingLayers (*pad); }
    int getNumLayers() const noexcept override
    {
        // A refused access reports 0 layers, so a loop over the layers simply does nothing during
        // a rebuild.
        PadController::ScopedAudioAccess access (*pad);
        return access.isGranted() ? pad->getNumLayers() : 0;
    }

    bool getLayerVelocityRange (int layer, float& minimum, float& maximum) const noexcept override
    {
        // The layer list may only be read while the pad grants the audio side its way in.
        PadController::ScopedAudioAccess access (*pad);
        // On false, here and for a missing layer below, minimum and maximum are left as the caller
        // had them, so the result must be checked before they are used.
        if (! access.isGranted())
            return false;

        auto* layerProcessor = findLayer (*pad, layer);

        if (layerProcessor == nullptr)
            return false;

        // The layer keeps its two range parameters at hand: no look-up by name on a note-on.
        auto* low = layerProcessor->velocityMinParam;
        // A layer without one of the two parameters is open on that side: 0 to 1 is the full
        // velocity range, so no velocity is shut out for want of a parameter.
        auto* high = layerProcessor->velocityMaxParam;
        minimum = low != nullptr ? low->get() : 0.0f;
        maximum = high != nullptr ? high->get() : 1.0f;
        return true;
    }

    int getLayerMode() const noexcept override { return pad->layerMode.load(); }
    int getActiveLayer() const noexcept override { return pad->activeLayer.load(); }
    int getCutGroup() const noexcept override { return pad->cutGroup.load(); }
    int getChokedBy() const noexcept override { return pad->chokedBy.load(); }
    int getLinkedPad() const noexcept override { return pad->linkedPad.load(); }
    // Switch parameters are stored as floats; 0.5 and above counts as on. isHumanizeOn() and
    // isManualPlayOn() use the same threshold.
    bool isVelocityRestricted() const noexcept override { return pad->readParameter (ParamKeys::VelPlusMode) >= 0.5f; }
    bool isHumanizeOn() const noexcept override { return pad->readParameter (ParamKeys::HumanizeIsOn) >= 0.5f; }

    int getRoundRobinCounter() const noexcept override { return pad->roundRobinCounter.load(); }
    void setRoundRobinCounter (int value) noexcept override { pad->roundRobinCounter.exchange (value); }
    int getLastRandomLayer() const noexcept override { return pad->lastRandomLayer; }
    void setLastRandomLayer (int value) noexcept override { pad->lastRandomLayer = value; }

    void setLastVelocity (float velocity) noexcept override { pad->noteOnVelocity.exchange (velocity); }
    void setFlashCountdown (int polls) noexcept override { pad->flashCountdown.exchange (polls); }
    void raiseNoteOnFlag() noexcept override { pad->noteOnSignal.exchange (true); }
    void raiseNoteOffFlag() noexcept override { pad->noteOffSignal.exchange (true); }

    void setHumanizeOffsets (float a, float b, float c, float d, float e) noexcept override { pad->setHumanizeOffsets (a, b, c, d, e); }
    void setLayersArmed (const juce::BigInteger& layers) noexcept override { pad->setLayersArmed (layers); }
    void stopAllVoices() noexcept override { pad->stopAllVoices(); }
    void triggerNote (bool on, float velocity) noexcept override { pad->triggerNote (on, velocity); }
};

//==============================================================================
struct ProcessorMidiHost::Wiring
{
    // getPad() and the parameter getters check their index against these sizes before they touch
    // the arrays below, so a size and its array must change together.
    static constexpr int numPads = 64, numBuses = 5, numSends = 2;

    // The sequencer is built in the initialiser list because the body already needs it: manualPlay
    // is taken from its parameter tree at the end.
    explicit Wiring (RimbaltoAudioProcessor& processor)
        : sequencer (processor.settings.getAppState(), processor.settings.getPrefTree(), processor.padRecords)
    {
        auto& apvts = processor.getMainApvts();

        // Parameter ids come from the owners' key-to-id maps; a pad's ids follow its index, so a
        // table per index stays right across pad moves. Each group's keys are matched to the
        // owners' key constants by their text once for the process (compared as text: making an
        // Identifier of every key would intern it in JUCE's string pool); each owner's map is
        // then read once, not once per key.
        const auto fill = [&apvts] (const IDCarrier& owner, const KeyPositions& positions,
                                     std::array<juce::AudioProcessorParameter*, 64>& row)
        {
            // Marks the positions already served in this row. If two owner keys lead to the same
            // position, the first one in the map's order wins.
            std::array<bool, 64> found {};
            for (const auto& [ownerKey, id] : owner.paramIdMap)
            {
                // The search compares pointers, not text: an owner's map must be keyed with the
                // very constants of the ParamKeys arrays that positionsOf() was given. An equal
                // text at another address is not found, and its place in the row stays null.
                const auto position = positions.find (ownerKey);
                if (position == positions.end() || found[(size_t) position->second])
                    continue;
                // Marked before the lookup, so the place counts as served even if the parameter
                // index knows no such id and returns null.
                found[(size_t) position->second] = true;
                row[(size_t) position->second] = ParameterIndex::find (apvts, id);
            }
        };

        static const auto padKeys = positionsOf (CcGroup::Pad, ParamKeys::padKeys);
        static const auto busKeys = positionsOf (CcGroup::Bus, ParamKeys::busKeys);
        static const auto mixKeys = positionsOf (CcGroup::MasterMixSlot, ParamKeys::busKeys);
        // Both sends are filled by the Send1 key list, which is why getSendParameter() also
        // searches that list whatever the send index is.
        static const auto sendKeys = positionsOf (CcGroup::Send1, ParamKeys::sendKeys);

        // A pad index without a controller keeps its row of null pointers, and getPadParameter()
        // then answers null for each key.
        for (int pad = 0; pad < numPads; ++pad)
            if (auto* controller = processor.padsManager.getPad (pad))
                fill (*controller, padKeys, padParameters[(size_t) pad]);

        for (int bus = 0; bus < numBuses; ++bus)
        {
            auto& busProcessor = processor.masterSendsManager.getBus (bus);
            fill (busProcessor, busKeys, busParameters[(size_t) bus]);
            // The same bus is read into a second table, because its mix-slot keys belong to
            // another group with positions of its own.
            fill (busProcessor, mixKeys, mixParameters[(size_t) bus]);
        }

        for (int send = 0; send < numSends; ++send)
            fill (processor.masterSendsManager.getSend (send), sendKeys, sendParameters[(size_t) send]);

        globalVolume = apvts.getParameter ("GlobalVolume");
        manualPlay = sequencer.getSequencerApvts().getRawParameterValue ("SeqPlayManual");
    }

    // Where each key constant of an owner's map stands in a group's key list.
    using KeyPositions = std::unordered_map<const char*, int>;

    // Joins two lists by text: for each key of the group, every owner constant with the same
    // characters is stored with that key's position. If the group's key at position 5 reads like
    // one of the constants, that constant's address maps to 5, and fill() later writes the
    // parameter to row[5].
    template <size_t N>
    static KeyPositions positionsOf (CcGroup group, const char* const (&ownerKeys)[N])
    {
        const auto& keys = CcGroups::keysOfGroup ((int) group);
        KeyPositions positions;
        // Positions stop at 64 because the rows filled from them have 64 places; a longer group
        // has its remaining keys left out.
        for (int k = 0; k < juce::jmin (keys.size(), 64); ++k)
        {
            // Identifier::toString() returns a reference to the identifier's own string, so the
            // view stays valid after this statement.
            const std::string_view text (keys.getReference (k).toString().toRawUTF8());
            for (const char* ownerKey : ownerKeys)
                if (text == ownerKey)
                    positions.emplace (ownerKey, k);
        }
        return positions;
    }

    // The reverse of fill(): a key's place in the group's list is also its place in the row. An
    // unknown key gives index -1, which the range check turns into null, as it does for positions
    // from 64 on. The result can also be null because fill() found no parameter.
    static juce::AudioProcessorParameter* pick (const juce::Array<juce::Identifier>& keys, const juce::Identifier& key,
                                                const std::array<juce::AudioProcessorParameter*, 64>& row) noexcept
    {
        auto index = keys.indexOf (key);
        return juce::isPositiveAndBelow (index, 64) ? row[(size_t) index] : nullptr;
    }

    SequencerProcessor sequencer;
    std::array<PadControllerNotePad, numPads> notePads;
    // The empty braces set every pointer to null, which the getters rely on to report a parameter
    // that was never found.
    std::array<std::array<juce::AudioProcessorParameter*, 64>, numPads> padParameters {};
    std::array<std::array<juce::AudioProcessorParameter*, 64>, numBuses> busParameters {}, mixParameters {};
    std::array<std::array<juce::AudioProcessorParameter*, 64>, numSends> sendParameters {};
    juce::AudioProcessorParameter* globalVolume = nullptr;
    std::atomic<float>* manualPlay = nullptr;
};

ProcessorMidiHost::ProcessorMidiHost (RimbaltoAudioProcessor& p)
    : processor (p), wiring (std::make_unique<Wiring> (p))
{
}

// Defaulted here and not in the header, because the unique_ptr can only delete Wiring where its
// full definition is known.
ProcessorMidiHost::~ProcessorMidiHost() = default;

// The sequencer belongs to the wiring, so the pointer is valid only as long as this host lives.
SequencerProcessor* ProcessorMidiHost::getSequencer() noexcept { return &wiring->sequencer; }

void ProcessorMidiHost::processSequencer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                          juce::AudioPlayHead* playHead) noexcept
{
    wiring->sequencer.process (buffer, midi, playHead);
}

bool ProcessorMidiHost::isManualPlayOn() const noexcept
{
    // If the sequencer has no such parameter, manual play counts as off.
    return wiring->manualPlay != nullptr && wiring->manualPlay->load() >= 0.5f;
}

bool ProcessorMidiHost::isStandalone() const noexcept { return juce::JUCEApplicationBase::isStandaloneApp(); }

std::atomic<float>* ProcessorMidiHost::getSequencerParameter (const juce::String& parameterId) noexcept
{
    return wiring->sequencer.getSequencerApvts().getRawParameterValue (parameterId);
}

juce::BigInteger& ProcessorMidiHost::getSilencedPads() noexcept { return wiring->sequencer.getSilencedRows(); }

void ProcessorMidiHost::prepareSequencer (double sampleRate, int maximumBlockSize)
{
    wiring->sequencer.prepareToPlay (sampleRate, maximumBlockSize);
}

bool ProcessorMidiHost::isPadSelected (int pad) const { return processor.padsManager.PadSelection[pad]; }

void ProcessorMidiHost::setPadMidiNote (int pad, int note)
{
    if (auto* controller = processor.padsManager.getPad (pad))
        controller->setMidiNote (note);
}

void ProcessorMidiHost::setSequencerRowNote (int row, int note)
{
    // A row or note out of range is ignored without a report. The change goes into the edit copy
    // only; commitSequencerRowNotes() commits it, so several rows can be set before a single
    // commit.
    if (juce::isPositiveAndBelow (row, PatternStore::numRows) && juce::isPositiveAndBelow (note, 128))
        PatternStore::setRowNote (wiring->sequencer.getPatternStore().getEditCopy(), row, note);
}

void ProcessorMidiHost::commitSequencerRowNotes() { wiring->sequencer.getPatternStore().commit(); }

void ProcessorMidiHost::showAlert (const juce::String& text)
{
    processor.settings.showAlert (text, true, 0);
}

void ProcessorMidiHost::launchSaveDialog (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                          std::function<void (const juce::File&)> onResult)
{
    Settings::FileChooserRequest request;
    request.title = title;
    request.initialFileOrDirectory = folder;
    request.filePatterns = pattern;
    request.flags = juce::FileBrowserComponent::saveMode
                  | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting;

    // The callback is captured by copy, so it does not depend on the caller's own object still
    // existing when the chooser answers.
    processor.settings.launchFileChooser (request, [onResult] (const juce::Array<juce::File>& chosen)
    {
        // An empty choice is passed on as an empty File, so onResult has to test for it before
        // writing.
        if (onResult)
            onResult (chosen.isEmpty() ? juce::File() : chosen.getFirst());
    });
}

//==============================================================================
int ProcessorMidiHost::getNumPads() const noexcept { return Wiring::numPads; }

MidiNotePad* ProcessorMidiHost::getPad (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, Wiring::numPads))
        return nullptr;

    auto* controller = processor.padsManager.getPad (index);

    if (controller == nullptr)
        return nullptr;

    auto& notePad = wiring->notePads[(size_t) index];
    // Set again on each call, because another controller may stand at this index after a pad move.
    // The adapter is owned by the wiring and shared by all callers that ask for the same index.
    notePad.pad = controller;
    return &notePad;
}

juce::AudioProcessorParameter* ProcessorMidiHost::getPadParameter (int pad, const juce::Identifier& key) noexcept
{
    if (! juce::isPositiveAndBelow (pad, Wiring::numPads))
        return nullptr;

    return Wiring::pick (CcGroups::keysOfGroup ((int) CcGroup::Pad), key, wiring->padParameters[(size_t) pad]);
}

// Stricter than the adapter's method of the same name, which hands out the stored number as it is:
// here a missing pad, a rebuild or a number without a layer behind it gives -1.
int ProcessorMidiHost::getActiveLayer (int pad) noexcept
{
    auto* controller = processor.padsManager.getPad (pad);

    if (controller == nullptr || isRebuildingLayers (*controller))
        return -1;

    auto layer = controller->activeLayer.load();
    return findLayer (*controller, layer) != nullptr ? layer : -1;
}

juce::AudioProcessorParameter* ProcessorMidiHost::getLayerParameter (int pad, int layer, const juce::Identifier& key) noexcept
{
    auto* controller = processor.padsManager.getPad (pad);

    if (controller == nullptr || isRebuildingLayers (*controller))
        return nullptr;

    if (auto* layerProcessor = findLayer (*controller, layer))
        return layerProcessor->getParameters().getParameter (key.toString());

    return nullptr;
}

juce::AudioProcessorParameter* ProcessorMidiHost::getBusParameter (int bus, const juce::Identifier& key) noexcept
{
    if (! juce::isPositiveAndBelow (bus, Wiring::numBuses))
        return nullptr;

    // The Bus group goes first, so a key listed in both groups yields the bus parameter; the
    // mix-slot table is asked only when that gives null.
    if (auto* found = Wiring::pick (CcGroups::keysOfGroup ((int) CcGroup::Bus), key, wiring->busParameters[(size_t) bus]))
        return found;

    return Wiring::pick (CcGroups::keysOfGroup ((int) CcGroup::MasterMixSlot), key, wiring->mixParameters[(size_t) bus]);
}

juce::AudioProcessorParameter* ProcessorMidiHost::getSendParameter (int send, const juce::Identifier& key) noexcept
{
    if (! juce::isPositiveAndBelow (send, Wiring::numSends))
        return nullptr;

    return Wiring::pick (CcGroups::keysOfGroup ((int) CcGroup::Send1), key, wiring->sendParameters[(size_t) send]);
}

juce::AudioProcessorParameter* ProcessorMidiHost::getGlobalParameter (const juce::Identifier& key) noexcept
{
    return key == globalVolumeId ? wiring->globalVolume : nullptr;
}
