/*
 * Builds one strip per pad, shares the row's width equally among them and hands the meter polling
 * to the shared mixer meter helpers.
 */
#include "gui/mixer/PadsMixerComp.h"
#include "gui/mixer/MixerMeters.h"

PadsMixerComp::PadsMixerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel)
{
    for (int pad = 0; pad < 64; ++pad)
    {
        strips.push_back (std::make_unique<PadMixerSlotComp> (processor, infoLabel, pad));
        addAndMakeVisible (*strips.back());
    }
}

PadsMixerComp::~PadsMixerComp()
{
    // The timer callback walks the strips, so it must stop before they are destroyed.
    stopTimer();
}

void PadsMixerComp::setPolling (bool shouldPoll)
{
    switchMeterPoll (*this, shouldPoll);
}

int PadsMixerComp::pollMeters()
{
    return pollStripMeters (*this, strips);
}

void PadsMixerComp::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void PadsMixerComp::resized()
{
    juce::FlexBox row;
    for (auto& strip : strips)
        row.items.add (juce::FlexItem (*strip).withFlex (1.0f));
    row.performLayout (getLocalBounds().toFloat());
}
