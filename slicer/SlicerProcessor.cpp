#include "slicer/SlicerProcessor.h"

SlicerProcessor::SlicerProcessor (RimbaltoAudioProcessor& p) : processor (p) {}

void SlicerProcessor::prepareToPlay (double, int) {}

void SlicerProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept {}

int SlicerProcessor::getOutputBus() const noexcept
{
    return juce::JUCEApplicationBase::isStandaloneApp() ? 0 : outputBus;
}
