#include "midi/MidiManager.h"

MidiManager::MidiManager (RimbaltoAudioProcessor& p) : processor (p)
{
    silencedPads.setBit (64, false);   // room for 64 pads, so the audio thread never grows it
}

void MidiManager::prepareToPlay (double, int) {}

void MidiManager::process (juce::AudioBuffer<float>&, juce::MidiBuffer&, juce::AudioPlayHead*, bool) noexcept {}

std::atomic<float>* MidiManager::getSequencerParameter (const juce::String& parameterId) noexcept
{
    if (parameterId == "SeqSync")        return &seqSync;
    if (parameterId == "SeqPlayManual")  return &seqPlayManual;
    if (parameterId == "SeqBpmManual")   return &seqBpmManual;
    return nullptr;
}
