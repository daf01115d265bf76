/*
 * Builds the plugin's whole host parameter list from constant tables and moves stored values in
 * and out of it. The rows are expanded once per process into specs with finished ids and names,
 * and each instance turns those specs into its own JUCE parameters while its parameter tree is
 * being constructed. Row order, repeated per pad, send and bus, is therefore the order the host
 * sees. Restoring goes the other way: stored plain values are matched to parameters by id, made
 * finite, clamped and normalised, then applied where they differ from the current value. The text
 * functions, the specs and the default stream are shared by every instance.
 */
#include "core/DataManager.h"
#include "core/HostEditGate.h"
#include "core/HostStateSnapshot.h"
#include "core/ParamIdTexts.h"
#include "core/ParamKeys.h"
#include "core/ParameterIndex.h"

#include <cmath>
#include <mutex>

namespace
{
    using Layout = DataManager::ParameterList;

    // How a float parameter shows its value.
    enum class TextKind { Number, Pan, Decibels, Time, Frequency, Percent, Plain, BitCrusherBits, DelayTimeSync };

    // One row of the layout tables. Switches have no range and default to off.
    struct ParameterRow
    {
        const char* key;     // the shared key constant (ParamKeys)
        const char* label;
        bool isSwitch;
        // In plain units (dB, seconds, Hz). JUCE raises the proportion of the range to the power
        // of skew, so a skew above 1 gives more travel to the top and one below 1 more to the
        // bottom. For Volume, 0 dB lies 100/112 of the way up, and 0.893 to the power 3.5 puts it
        // at about 0.67 normalised.
        float minimum, maximum, skew;
        // Applies the skew outwards from the middle of the range instead of from its start. With
        // -1 to 1 and skew 0.5, the value 0.25 is a quarter of the way from the centre to the end;
        // its root is 0.5, so it lands at 0.75 normalised, and 0 stays at 0.5.
        bool symmetricSkew;
        float defaultValue;
        TextKind text;
        // Goes into the juce::ParameterID. Audio Unit hosts order parameters by it, so a parameter
        // added to a released layout needs a higher hint than those already there.
        int versionHint;
    };

    // The range and default only fill the row: addParameter branches on isSwitch before it reads
    // either.
    constexpr ParameterRow switchRow (const char* key, const char* label)
    {
        return { key, label, true, 0.0f, 1.0f, 1.0f, false, 0.0f, TextKind::Plain, 1 };
    }

    // The two rarely changed values come last with defaults, so a row that needs symmetricSkew
    // must also spell out its version hint.
    constexpr ParameterRow floatRow (const char* key, const char* label, float minimum, float maximum, float skew,
                                     float defaultValue, TextKind text, int versionHint = 1, bool symmetricSkew = false)
    {
        return { key, label, false, minimum, maximum, skew, symmetricSkew, defaultValue, text, versionHint };
    }

    // The 31 parameters of every pad, before its effect parameters.
    const ParameterRow padRows[] =
    {
        switchRow (ParamKeys::Mute, "Mute"),
        switchRow (ParamKeys::Solo, "Solo"),
        floatRow (ParamKeys::LayersSumGain, "Layers Sum Gain", -100.0f, 12.0f, 3.5f, 0.0f, TextKind::Decibels),
        floatRow (ParamKeys::Volume, "Volume", -100.0f, 12.0f, 3.5f, 0.0f, TextKind::Decibels),
        floatRow (ParamKeys::Pan, "Pan", -1.0f, 1.0f, 1.0f, 0.0f, TextKind::Pan),
        floatRow (ParamKeys::Pitch, "Pitch", -24.0f, 24.0f, 1.0f, 0.0f, TextKind::Number),
        switchRow (ParamKeys::VelPlusMode, "Velocity Plus Mode"),
        switchRow (ParamKeys::AmpEnvIsOn, "Amp Envelope On"),
        floatRow (ParamKeys::AmpAttack, "Amp Envelope Attack", 0.0f, 15.0f, 0.17f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::AmpHold, "Amp Envelope Hold", 0.0f, 15.0f, 0.17f, 15.0f, TextKind::Time),
        floatRow (ParamKeys::AmpDecay, "Amp Envelope Decay", 0.0f, 15.0f, 0.17f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::AmpSustain, "Amp Envelope Sustain", 0.0f, 1.0f, 1.0f, 1.0f, TextKind::Plain),
        floatRow (ParamKeys::AmpRelease, "Amp Envelope Release", 0.0f, 15.0f, 0.17f, 1.0f, TextKind::Time),
        switchRow (ParamKeys::FilterEnvIsOn, "Filter Envelope On"),
        floatRow (ParamKeys::FilterEnvAmount, "Filter Envelope Amount", -1.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::FilterAttack, "Filter Envelope Attack", 0.0f, 15.0f, 0.17f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::FilterHold, "Filter Envelope Hold", 0.0f, 15.0f, 0.17f, 15.0f, TextKind::Time),
        floatRow (ParamKeys::FilterDecay, "Filter Envelope Decay", 0.0f, 15.0f, 0.17f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::FilterSustain, "Filter Envelope Sustain", 0.0f, 1.0f, 1.0f, 1.0f, TextKind::Plain),
        floatRow (ParamKeys::FilterRelease, "Filter Envelope Release", 0.0f, 15.0f, 0.17f, 1.0f, TextKind::Time),
        floatRow (ParamKeys::VelToAmp, "Vel -> Amp", 0.0f, 1.0f, 1.0f, 1.0f, TextKind::Percent),
        floatRow (ParamKeys::VelToPitch, "Vel -> Pitch", -12.0f, 12.0f, 0.75f, 0.0f, TextKind::Number, 1, true),
        floatRow (ParamKeys::VelToFilterCut, "Vel -> Filter Cut", -1.0f, 1.0f, 0.5f, 0.0f, TextKind::Percent, 1, true),
        switchRow (ParamKeys::HumanizeIsOn, "Humanize On"),
        floatRow (ParamKeys::HumanizeVelocity, "Humanize Velocity", 0.0f, 0.5f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::HumanizePitch, "Humanize Pitch", 0.0f, 2.0f, 1.0f, 0.0f, TextKind::Number),
        floatRow (ParamKeys::HumanizeTime, "Humanize Time", 0.0f, 0.05f, 1.0f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::HumanizePan, "Humanize Pan", 0.0f, 0.5f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::HumanizeStart, "Humanize Sample Start", 0.0f, 0.05f, 1.0f, 0.0f, TextKind::Time, 2),
        floatRow (ParamKeys::PadSend1, "Send 1", -100.0f, 12.0f, 3.5f, -100.0f, TextKind::Decibels),
        floatRow (ParamKeys::PadSend2, "Send 2", -100.0f, 12.0f, 3.5f, -100.0f, TextKind::Decibels),
    };

    // The 20 effect parameters of every pad and every bus.
    const ParameterRow effectRows[] =
    {
        switchRow (ParamKeys::DistortionIsOn, "Distortion On"),
        floatRow (ParamKeys::BitCrusherBits, "Bits", 1.0f, 16.0f, 1.0f, 16.0f, TextKind::BitCrusherBits),
        floatRow (ParamKeys::BitCrusherRate, "Samplerate", 0.0f, 1.0f, 1.75f, 1.0f, TextKind::Percent),
        floatRow (ParamKeys::WaveShaperDrive, "WaveShape Drive", 0.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::RingFreq, "RingMod Frequency", 20.0f, 16000.0f, 0.23f, 1000.0f, TextKind::Frequency),
        floatRow (ParamKeys::RingDepth, "RingMod Depth", 0.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        switchRow (ParamKeys::FilterIsOn, "Filter On"),
        floatRow (ParamKeys::FilterCut, "Filter Cut", 20.0f, 20000.0f, 0.2299f, 1000.0f, TextKind::Frequency),
        floatRow (ParamKeys::FilterRes, "Filter Resonance", 0.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::FilterDrive, "Filter Drive", 0.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        switchRow (ParamKeys::CompIsOn, "Compressor On"),
        floatRow (ParamKeys::CompThreshold, "Compressor Threshold", -70.0f, 0.0f, 1.0f, 0.0f, TextKind::Decibels),
        floatRow (ParamKeys::CompRatio, "Compressor Ratio", 1.0f, 20.0f, 0.375f, 1.0f, TextKind::Number),
        floatRow (ParamKeys::CompAttack, "Compressor Attack", 0.00001f, 0.25f, 0.25f, 0.01f, TextKind::Time),
        floatRow (ParamKeys::CompRelease, "Compressor Release", 0.01f, 2.0f, 0.25f, 0.02f, TextKind::Time),
        floatRow (ParamKeys::CompMakeup, "Compressor Makeup", -6.0f, 18.0f, 1.0f, 0.0f, TextKind::Decibels),
        switchRow (ParamKeys::TransientIsOn, "Transient On"),
        floatRow (ParamKeys::TransientAttack, "Transient Attack", -1.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::TransientSustain, "Transient Sustain", -1.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::TransientGain, "Transient Gain", -12.0f, 12.0f, 1.0f, 0.0f, TextKind::Decibels),
    };

    // The 15 parameters of each send.
    const ParameterRow sendRows[] =
    {
        switchRow (ParamKeys::SendIsOn, "On"),
        switchRow (ParamKeys::DelaySyncIsOn, "Delay Sync On"),
        floatRow (ParamKeys::DelayTimeSync, "Delay Time Sync", 0.0f, 23.0f, 1.0f, 13.0f, TextKind::DelayTimeSync),
        floatRow (ParamKeys::DelayTimeFree, "Delay Time Free", 0.001f, 2.0f, 0.5f, 0.3f, TextKind::Time),
        floatRow (ParamKeys::DelayFeedback, "Delay Feedback", -100.0f, 0.0f, 5.0f, -10.0f, TextKind::Decibels),
        floatRow (ParamKeys::DelayPPWidth, "Delay Ping-Pong Width", 0.0f, 1.0f, 1.0f, 0.0f, TextKind::Percent),
        floatRow (ParamKeys::DelayLP, "Delay LowPass", 20.0f, 20000.0f, 0.25f, 20000.0f, TextKind::Frequency),
        floatRow (ParamKeys::DelayHP, "Delay HighPass", 20.0f, 20000.0f, 0.25f, 20.0f, TextKind::Frequency),
        floatRow (ParamKeys::DelayVolume, "Delay Volume", -100.0f, 12.0f, 3.5f, 0.0f, TextKind::Decibels),
        floatRow (ParamKeys::ReverbPredelay, "Reverb Predelay", 0.0f, 0.5f, 0.5f, 0.0f, TextKind::Time),
        floatRow (ParamKeys::ReverbSize, "Reverb Size", 0.0f, 1.0f, 1.0f, 0.6f, TextKind::Percent),
        floatRow (ParamKeys::ReverbDamp, "Reverb Damp", 0.0f, 1.0f, 1.0f, 0.3f, TextKind::Percent),
        floatRow (ParamKeys::ReverbWidth, "Reverb Width", 0.0f, 1.0f, 1.0f, 0.8f, TextKind::Percent),
        floatRow (ParamKeys::ReverbLP, "Reverb LowPass", 20.0f, 20000.0f, 0.25f, 20000.0f, TextKind::Frequency),
        floatRow (ParamKeys::ReverbVolume, "Reverb Volume", -100.0f, 12.0f, 3.5f, 0.0f, TextKind::Decibels),
    };

    // The two mix parameters of each bus, before its effect parameters.
    const ParameterRow busRows[] =
    {
        floatRow (ParamKeys::Volume, "Volume", -100.0f, 12.0f, 3.5f, 0.0f, TextKind::Decibels),
        floatRow (ParamKeys::Pan, "Pan", -1.0f, 1.0f, 1.0f, 0.0f, TextKind::Pan),
    };

    // Stands alone because it is added once, with its key as the complete id and no suffix. The
    // specs keep its address, so it has to live as long as the process, like the tables.
    const ParameterRow globalVolumeRow = floatRow ("GlobalVolume", "Global Volume", -100.0f, 12.0f, 3.5f, 0.0f,
                                                   TextKind::Decibels, 2);

    // Maps a row's display kind to JUCE attributes. Six kinds have a counterpart in AttFuncType;
    // the two special ones start from the bare set that -1 selects and add their own pair of
    // converters, one for each direction, so that text typed in the host can be read back.
    juce::AudioParameterFloatAttributes makeAttributes (TextKind text)
    {
        switch (text)
        {
            case TextKind::Number:    return DataManager::getAttributes (AttFuncType::Number);
            case TextKind::Pan:       return DataManager::getAttributes (AttFuncType::Pan);
            case TextKind::Decibels:  return DataManager::getAttributes (AttFuncType::Decibels);
            case TextKind::Time:      return DataManager::getAttributes (AttFuncType::Time);
            case TextKind::Frequency: return DataManager::getAttributes (AttFuncType::Frequency);
            case TextKind::Percent:   return DataManager::getAttributes (AttFuncType::Percent);

            case TextKind::BitCrusherBits:
                return DataManager::getAttributes (-1)
                           .withStringFromValueFunction ([] (float value, int) { return ParameterTexts::bitCrusherBitsToText (value); })
                           .withValueFromStringFunction ([] (const juce::String& text) { return ParameterTexts::bitCrusherBitsFromText (text); });

            case TextKind::DelayTimeSync:
                return DataManager::getAttributes (-1)
                           .withStringFromValueFunction ([] (float value, int) { return ParameterTexts::delayTimeSyncToText (value); })
                           .withValueFromStringFunction ([] (const juce::String& text) { return ParameterTexts::delayTimeSyncFromText (text); });

            case TextKind::Plain:
                break;
        }

        return DataManager::getAttributes (-1);
    }

    // One set per display kind for the whole process: thousands of parameters share a few.
    const juce::AudioParameterFloatAttributes& attributesFor (TextKind text)
    {
        static const auto all = []
        {
            std::vector<juce::AudioParameterFloatAttributes> kinds;
            for (auto kind : { TextKind::Number, TextKind::Pan, TextKind::Decibels, TextKind::Time, TextKind::Frequency,
                               TextKind::Percent, TextKind::Plain, TextKind::BitCrusherBits, TextKind::DelayTimeSync })
            {
                // The list is looked up by the enum's own number, so it must name every kind in
                // declaration order: Time is 3 and has to be the fourth entry. A kind added to the
                // enum but not here would index past the end.
                jassert ((size_t) kind == kinds.size());
                kinds.push_back (makeAttributes (kind));
            }
            return kinds;
        }();
        return all[(size_t) text];
    }

    // One host parameter of the layout: its row and its texts.
    struct ParameterSpec
    {
        // Points into the constant tables and owns nothing.
        const ParameterRow* row;
        juce::String id, name;
    };

    // Taking the table by reference to an array keeps its size in the type, so the loop covers
    // exactly its rows. The suffix is what keeps ids apart: pads and buses both use the Volume and
    // Pan keys, and all of them share the effect keys.
    template <size_t N>
    void addSpecs (std::vector<ParameterSpec>& specs, const ParameterRow (&rows)[N], const juce::String& idSuffix,
                   const juce::String& namePrefix)
    {
        for (const auto& row : rows)
            specs.push_back ({ &row, ParamIdTexts::idOf (row.key, idSuffix), namePrefix + row.label });
    }

    // Every parameter but the hidden "NotifyDAW", in layout order, with its id and name made
    // once for the whole process: every instance's parameters share these texts.
    const std::vector<ParameterSpec>& layoutSpecs()
    {
        static const auto specs = []
        {
            std::vector<ParameterSpec> all;
            all.reserve ((size_t) DataManager::numParameters);

            // A pad's own rows and its effect rows stay together, 31 + 20 = 51 in a run, so the
            // pad with index 2 starts at parameter 102. Inserting a row shifts the index of every
            // parameter after it, though not its id.
            for (int pad = 0; pad < DataManager::numPads; ++pad)
            {
                addSpecs (all, padRows, DataManager::padIdSuffix (pad), DataManager::padNamePrefix (pad));
                addSpecs (all, effectRows, DataManager::padIdSuffix (pad), DataManager::padNamePrefix (pad));
            }

            for (int send = 0; send < DataManager::numSends; ++send)
                addSpecs (all, sendRows, DataManager::sendIdSuffix (send), DataManager::sendNamePrefix (send));

            for (int bus = 0; bus < DataManager::numBuses; ++bus)
            {
                addSpecs (all, busRows, DataManager::busIdSuffix (bus), DataManager::busNamePrefix (bus));
                addSpecs (all, effectRows, DataManager::busIdSuffix (bus), DataManager::busNamePrefix (bus));
            }

            all.push_back ({ &globalVolumeRow, globalVolumeRow.key, globalVolumeRow.label });
            return all;
        }();
        return specs;
    }

    // Creates new parameter objects on each call, since a processor owns its parameters; only the
    // texts and attributes behind them are shared between instances.
    void addParameter (Layout& layout, const ParameterSpec& spec)
    {
        const auto& row = *spec.row;
        const juce::ParameterID id { spec.id, row.versionHint };

        if (row.isSwitch)
        {
            layout.push_back (std::make_unique<juce::AudioParameterBool> (id, spec.name, false));
            return;
        }

        // The interval of 0 makes the range continuous, so no value is snapped to a step, not even
        // for rows whose text shows whole choices.
        juce::NormalisableRange<float> range (row.minimum, row.maximum, 0.0f, row.skew, row.symmetricSkew);
        layout.push_back (std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, row.defaultValue, attributesFor (row.text)));
    }

    // Ties the tables to the public counts: adding or removing a row stops the build until the
    // matching constant is changed too.
    static_assert (std::size (padRows) + std::size (effectRows) == DataManager::numPadParameters);
    static_assert (std::size (busRows) + std::size (effectRows) == DataManager::numBusParameters);
    static_assert (std::size (sendRows) == DataManager::numSendParameters);
    static_assert (std::size (effectRows) == DataManager::numEffectParameters);
}

// hiddenChangeNotifier is handed both appState and apvts, so the class has to declare it after
// them; C++ initialises members in declaration order, whatever the order of this list.
DataManager::DataManager (juce::AudioProcessor& processor, juce::ValueTree appStateToUse)
    : appState (std::move (appStateToUse)),
      apvts (processor, "MainApvts", createParameterLayout()),
      hiddenChangeNotifier (appState, apvts)
{
    // Build the note-division lists here, on the message thread, so the send delay's first
    // look-up on the audio thread finds them ready instead of allocating them.
    getNoteDivisionNames();

    // Started last, when the parameters exist and the lists above are built.
    hiddenChangeNotifier.start();
}

DataManager::~DataManager()
{
    hiddenChangeNotifier.stop();

    // Normally empty by now (layers and slicer clear them first); an attachment still bound to
    // a host parameter must go before the parameter tree does.
    clearOwnedObjectLists();
}

juce::AudioParameterFloatAttributes DataManager::getAttributes (AttFuncType kind)
{
    return getAttributes ((int) kind);
}

// Takes an int so that callers can pass a number outside the enum, such as -1, to get attributes
// without text functions. The test below relies on Number being the first and Percent the last
// value of AttFuncType; a kind added outside those two would silently get no text.
juce::AudioParameterFloatAttributes DataManager::getAttributes (int kind)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withAutomatable (true)
                          .withMeta (false)
                          .withInverted (false);

    if (kind < (int) AttFuncType::Number || kind > (int) AttFuncType::Percent)
        return attributes;

    const auto type = (AttFuncType) kind;

    // The lambdas copy type, as they outlive this call inside the parameters. The ignored int is
    // the maximum text length JUCE offers.
    return attributes
        .withStringFromValueFunction ([type] (float value, int) { return ParameterTexts::valueToText (type, value); })
        .withValueFromStringFunction ([type] (const juce::String& text) { return ParameterTexts::textToValue (type, text); });
}

// Destroys the attachments, which unbinds them from their parameters. Calling it again on empty
// lists changes nothing, which the destructor relies on, and the result is true in every case.
bool DataManager::clearOwnedObjectLists()
{
    sliderAttachments.clear();
    buttonAttachments.clear();
    return true;
}

void DataManager::notifyHostOfHiddenChange()
{
    hiddenChangeNotifier.notifyHostOfHiddenChange();
}

juce::AudioProcessorValueTreeState::ParameterLayout DataManager::createParameterLayout()
{
    // Gathered first and handed over at once: the layout's own add grows its storage by exactly
    // one item per call, which copies it over and over for thousands of parameters.
    ParameterList layout;
    layout.reserve ((size_t) numParameters);

    for (const auto& spec : layoutSpecs())
        addParameter (layout, spec);

    // Comes after every spec, so the positions of the other parameters are the same as in
    // layoutSpecs().
    layout.push_back (createHiddenParameter ({ "NotifyDAW", 1 }, "======", { 0.0f, 1.0f }, 0.0f));

    // This constructor moves the parameters out of the range, so the local list is left holding
    // null pointers.
    return { layout.begin(), layout.end() };
}

std::unique_ptr<juce::AudioParameterFloat> DataManager::createHiddenParameter (const juce::ParameterID& id,
                                                                               const juce::String& name,
                                                                               juce::NormalisableRange<float> range,
                                                                               float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, getAttributes (-1));
}

// An id that matches no parameter is ignored without a report.
void setPlainParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = ParameterIndex::find (state, parameterId))
        setPlainParameterValue (*parameter, plainValue);
}

void setPlainParameterValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    setEngineParameter (parameter, storedToNormalised (parameter, plainValue));
}

// Turns a plain value into the 0 to 1 form that parameters hold. Out-of-range input is clamped
// rather than refused: 20 dB stored for a Volume that ends at 12 dB gives 1.0. The fallback needs
// no conversion because getDefaultValue() is already normalised.
float storedToNormalised (const juce::RangedAudioParameter& parameter, float plainValue)
{
    // A value that is no finite number (a corrupt or hostile file) never reaches the audio.
    if (! std::isfinite (plainValue))
        return parameter.getDefaultValue();

    // Not snapped to the parameter's steps: a switch stored between its steps (as a host set
    // it) comes back as it was; on a continuous range this is the parameter's own conversion.
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = range.convertTo0to1 (juce::jlimit (range.start, range.end, plainValue));
    // The conversion can itself fail to give a finite number, for example 0/0 on a range of no
    // length, so its result is tested as well as its input.
    return std::isfinite (normalised) ? juce::jlimit (0.0f, 1.0f, normalised) : parameter.getDefaultValue();
}

// Serialises the parameter tree once per process and hands every caller the same read-only block.
// The content comes from the instance that calls first, as its parameters stand at that moment;
// later callers get that block whatever their own state. It locks and allocates, so it does not
// belong on the audio thread.
std::shared_ptr<const juce::MemoryBlock> DataManager::defaultParameterStream()
{
    static std::mutex lock;
    static std::shared_ptr<const juce::MemoryBlock> shared;

    // Held through the whole build, so a second instance that arrives meanwhile waits for the
    // finished block instead of writing its own.
    const std::lock_guard<std::mutex> hold (lock);
    if (shared == nullptr)
    {
        auto tree = apvts.copyState();
        HostStateSnapshot::storeParameterValues (tree, apvts);

        auto written = std::make_shared<juce::MemoryBlock>();
        {
            // The inner scope matters: the stream may grow the block beyond what was written and
            // trims it to the true size only when it is destroyed, which must happen before the
            // block is shared.
            juce::MemoryOutputStream out (*written, false);
            tree.writeToStream (out);
        }
        // Published only when complete; if something above throws, shared stays null and the next
        // call starts again.
        shared = std::move (written);
    }
    return shared;
}

// Sets every ranged parameter from a stored tree in two passes: first collect the values by
// parameter index, then walk the processor's full list. Parameters the tree does not mention go
// back to their defaults, so the result depends on the tree alone and not on what was loaded
// before. An empty tree resets everything.
void DataManager::applyStoredParameters (const juce::ValueTree& stored)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    const auto& all = apvts.processor.getParameters();
    // NaN is only a filler: present decides whether an entry is used, and storedToNormalised would
    // turn a NaN into the default anyway.
    std::vector<float> plainValues ((size_t) all.size(), std::numeric_limits<float>::quiet_NaN());
    std::vector<bool> present ((size_t) all.size(), false);

    for (const auto& child : stored)
    {
        auto* parameter = ParameterIndex::find (apvts, child.getProperty (idKey).toString());
        // Unknown ids are skipped, and a child without a value counts as not stored, so its
        // parameter takes the default.
        if (parameter == nullptr || ! child.hasProperty (valueKey))
            continue;
        const auto index = (size_t) parameter->getParameterIndex();
        // JUCE gives a parameter that belongs to no processor the index -1, which becomes a huge
        // size_t and fails this test.
        if (index < plainValues.size())
        {
            // Going through double lets the property be a number or numeric text, as it is after a
            // trip through XML. If an id occurs twice, the later child overwrites the earlier one.
            plainValues[index] = (float) (double) child.getProperty (valueKey);
            present[index] = true;
        }
    }

    for (auto* parameter : all)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto index = (size_t) ranged->getParameterIndex();
        const float target = present[index] ? storedToNormalised (*ranged, plainValues[index]) : ranged->getDefaultValue();
        // Both sides are normalised. The exact comparison leaves parameters that already hold the
        // target untouched, so a restore that changes three values makes three calls, not one for
        // each parameter in the layout.
        if (ranged->getValue() != target)
            setEngineParameter (*ranged, target);
    }
}
