#include "midi/ProcessorMidiHost.h"
#include "core/RimbaltoAudioProcessor.h"

// What the processor's classes give the MIDI manager. Parts that the pads, layers, mixer and
// sequencer do not offer yet stay empty here (no pads, no parameters) and are filled as they land.
struct ProcessorMidiHost::Wiring
{
    juce::BigInteger silencedPads;
    std::atomic<float> seqSync { 1.0f }, seqPlayManual { 0.0f }, seqBpmManual { 120.0f };

    Wiring()
    {
        silencedPads.setBit (64, false); // room for 64 pads, so the audio thread never grows it
    }
};

ProcessorMidiHost::ProcessorMidiHost (RimbaltoAudioProcessor& p)
    : processor (p), wiring (std::make_unique<Wiring>())
{
}

ProcessorMidiHost::~ProcessorMidiHost() = default;

SequencerProcessor* ProcessorMidiHost::getSequencer() noexcept { return nullptr; }

void ProcessorMidiHost::processSequencer (juce::AudioBuffer<float>&, juce::MidiBuffer&, juce::AudioPlayHead*) noexcept {}

bool ProcessorMidiHost::isManualPlayOn() const noexcept { return wiring->seqPlayManual.load() >= 0.5f; }

bool ProcessorMidiHost::isStandalone() const noexcept { return juce::JUCEApplicationBase::isStandaloneApp(); }

std::atomic<float>* ProcessorMidiHost::getSequencerParameter (const juce::String& parameterId) noexcept
{
    if (parameterId == "SeqSync")        return &wiring->seqSync;
    if (parameterId == "SeqPlayManual")  return &wiring->seqPlayManual;
    if (parameterId == "SeqBpmManual")   return &wiring->seqBpmManual;
    return nullptr;
}

juce::BigInteger& ProcessorMidiHost::getSilencedPads() noexcept { return wiring->silencedPads; }

void ProcessorMidiHost::prepareSequencer (double, int) {}

bool ProcessorMidiHost::isPadSelected (int) const { return false; }

void ProcessorMidiHost::setPadMidiNote (int, int) {}

void ProcessorMidiHost::setSequencerRowNote (int, int) {}

void ProcessorMidiHost::commitSequencerRowNotes() {}

void ProcessorMidiHost::showAlert (const juce::String& text)
{
    processor.settings.showAlert (text, true, 0);
}

void ProcessorMidiHost::launchSaveDialog (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                                          std::function<void (const juce::File&)> onResult)
{
    auto chooser = std::make_unique<juce::FileChooser> (title, folder, pattern, true);
    const int flags = juce::FileBrowserComponent::saveMode
                    | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    processor.settings.launchFileChooser (std::move (chooser), flags,
                                          [onResult] (const juce::FileChooser& fc)
                                          {
                                              if (onResult)
                                                  onResult (fc.getResult());
                                          });
}

int ProcessorMidiHost::getNumPads() const noexcept { return 0; }

MidiNotePad* ProcessorMidiHost::getPad (int) noexcept { return nullptr; }

juce::AudioProcessorParameter* ProcessorMidiHost::getPadParameter (int, const juce::Identifier&) noexcept { return nullptr; }

int ProcessorMidiHost::getActiveLayer (int) noexcept { return -1; }

juce::AudioProcessorParameter* ProcessorMidiHost::getLayerParameter (int, int, const juce::Identifier&) noexcept { return nullptr; }

juce::AudioProcessorParameter* ProcessorMidiHost::getBusParameter (int, const juce::Identifier&) noexcept { return nullptr; }

juce::AudioProcessorParameter* ProcessorMidiHost::getSendParameter (int, const juce::Identifier&) noexcept { return nullptr; }

juce::AudioProcessorParameter* ProcessorMidiHost::getGlobalParameter (const juce::Identifier& key) noexcept
{
    // The single global parameters use their key as id.
    return processor.getMainApvts().getParameter (key.toString());
}
