#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"

PadsManager::PadsManager (RimbaltoAudioProcessor& p) : processor (p)
{
    for (auto& output : padOutputs)
        output.store (0);
}

PadsManager::~PadsManager() = default;

void PadsManager::prepareToPlay (double, int) {}

void PadsManager::collectSilencedPads (juce::BigInteger&) noexcept {}

void PadsManager::process (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool) noexcept {}

int PadsManager::getPadOutput (int padIndex) const noexcept
{
    return juce::isPositiveAndBelow (padIndex, numPads) ? padOutputs[(size_t) padIndex].load() : 0;
}
