#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "core/ParameterTreeHost.h"
#include "layers/EQ4BandFilter.h"
#include "pads/IDCarrier.h"

class RimbaltoAudioProcessor;

// A pad's four-band equaliser (low shelf, two peaks, high shelf), a headless processor that the
// pad owns by value and runs after its effect chain. Its sixteen settings are plain parameters of
// its own (not host-visible; ids "EqActive0", "EqFreq0", ... band by band), with no value tree
// (the pad keeps them in its own tree; one more tree per pad made instances slow to start). The
// band filters glide to new settings over
// 0.05 s. For the equaliser panel it keeps every band's magnitude response and their product at
// 300 log-spaced frequencies (20 Hz up, 30 per octave), computed when next read after a change
// (and only allocated when first read: most pads never show them), and fires "guiEqUpdatePlot" on "AppState" when they change. The pad stores the sixteen values as "Eq*" properties of its "Pad" tree.
// Threads: parameter changes, responses, the panel's reads and the state operations on the
// message thread; prepareToPlay while audio is stopped; processIfActive/processBlock on the audio
// thread, taking changes through per-band atomic dirty flags and the atomic plain values.
class EQ4Processor final : public ParameterTreeHost,
                           private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numBands = 4;
    static constexpr int parametersPerBand = 4;   // on, frequency, gain, width
    static constexpr int numResponsePoints = 300;

    // The panel's view of one band; its fields follow the parameters' plain values.
    struct Band : public IDCarrier
    {
        Band (int index, int type, float frequency);
        Band (const Band& other);
        Band& operator= (const Band& other);

        // "EqActive", "EqFreq", "EqGain", "EqWidth" (ParamKeys constants) -> key + band index.
        void initialiseIds() override;

        juce::int32 index = 0;
        juce::int32 type = EQ4BandFilter::peak;
        float frequency = 1000.0f;
        float width = 0.707f;
        float gain = 1.0f;
        std::atomic<bool> active { false };
        std::vector<double> magnitudes;
    };

    static constexpr std::array<float, numBands> defaultFrequencies { 80.0f, 320.0f, 1300.0f, 5100.0f };
    static constexpr float defaultWidth = 0.707f;
    static constexpr float defaultGain = 1.0f;

    explicit EQ4Processor (RimbaltoAudioProcessor& processor);
    explicit EQ4Processor (juce::ValueTree appState);
    ~EQ4Processor() override;

    // juce::AudioProcessor (the rest are ParameterTreeHost's no-ops)
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;   // [message] audio stopped
    // The two halves of prepareToPlay. The band filters, which only the audio side runs: on any
    // thread while no block runs (a host may prepare from its own). The panel's curves and the
    // rate that parameter changes are worked out at, then the panel's notice: message thread.
    void prepareFilters (double sampleRate);
    void prepareDisplay (double sampleRate);
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;   // [audio]
    using ParameterTreeHost::processBlock;

    // [audio] Takes pending changes, then filters the pad's buffer in place when a band is on
    // or a glide is still running. A silent block with no glide running is left alone, and so is
    // every block while all bands are off (bit-exact pass-through). True when it filtered.
    bool processIfActive (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool silent) noexcept;

    Band* getBand (int index);                              // [message] null outside 0..3; curves brought up to date
    bool isAnyBandActive() const noexcept;
    void resetBand (int index, bool deactivate);            // [message]
    void resetAllBands();                                   // [message]

    const std::vector<double>& getResponseFrequencies() const noexcept { return responseFrequencies(); }
    const std::vector<double>& getTotalResponse() const;    // [message] brings the curves up to date first
    static void buildResponsePath (juce::Path& path, const std::vector<double>& response,
                                   juce::Rectangle<int> bounds, float pixelsPerDoubling);

    void writeStateToTree (juce::ValueTree& padTree) const;   // [message]
    void readStateFromTree (const juce::ValueTree& padTree);  // [message]

    // [any] What writeStateToTree writes for an equaliser that was never changed, and whether a
    // stored pad holds exactly what a fresh equaliser reads as its own (missing values included).
    static void writeDefaultStateToTree (juce::ValueTree& padTree);
    static bool holdsDefaultState (const juce::ValueTree& padTree);

    // [message] The band parameter of an id ("EqFreq2"); nullptr for any other id.
    juce::RangedAudioParameter* getBandParameter (const juce::String& parameterId) const noexcept;
    double getPreparedSampleRate() const noexcept { return sampleRate; }

private:
    // [any] Like a value tree state's listener: a value set again unchanged is no change, except
    // the first one a parameter tells.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void createBands();
    static std::vector<Band> makeDefaultBands();
    static void writeBandsToTree (juce::ValueTree& padTree, const std::vector<Band>& source);
    static juce::Identifier propertyName (const Band& band, const char* key);
    void addBandParameters();
    static const std::vector<double>& responseFrequencies();
    void updateBandResponse (int bandIndex);
    void updateTotalResponse();
    void refreshResponses() const;
    void pullParameterChanges() noexcept;

    static constexpr int numParameters = numBands * parametersPerBand;
    enum BandParameter { activeParameter, frequencyParameter, gainParameter, widthParameter };
    // The stored values of a "Pad" tree, band by band in BandParameter order, missing or
    // damaged ones at their defaults.
    static std::array<float, numParameters> readStoredValues (const juce::ValueTree& padTree);
    float rawValue (int band, BandParameter which) const noexcept
    {
        return plainValues[(size_t) (band * parametersPerBand + which)].load();
    }
    juce::RangedAudioParameter& parameterOf (int band, BandParameter which) const noexcept
    {
        return *parameters[(size_t) (band * parametersPerBand + which)];
    }

    juce::ValueTree appState;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};   // owned by the processor
    // Each parameter's plain value as the audio and the bands take it, and whether its listener
    // has been told once.
    std::array<std::atomic<float>, numParameters> plainValues {};
    std::array<std::atomic<bool>, numParameters> told {};
    mutable std::vector<Band> bands;                        // mutable: the curves are filled in when read
    mutable std::vector<double> totalResponse;
    mutable std::array<bool, numBands> responseStale {};
    mutable bool totalStale = false;
    bool readingState = false;                              // [message] readStateFromTree runs
    std::vector<std::unique_ptr<EQ4BandFilter>> bandFilters;
    double sampleRate = 0.0;

    // Raised after any band is marked dirty [message]; the audio thread looks at the bands only
    // when it is up. A glide can only start when the audio thread hands a band new targets, so
    // once no band glides it does not ask them again until then [audio].
    std::atomic<bool> anyBandDirty { true };
    bool mayGlide = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQ4Processor)
};
