#include "gui/mixer/PadsMixerComp.h"
#include "gui/mixer/MeterPoll.h"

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
    stopTimer();
}

void PadsMixerComp::setPolling (bool shouldPoll)
{
    if (shouldPoll && ! isTimerRunning())
        startTimer (16);
    else if (! shouldPoll)
        stopTimer();
}

int PadsMixerComp::pollMeters()
{
    // Every counter counts down; a meter scrolled out of view repaints nothing (its repaint
    // area is clipped away).
    if (! isVisibleInWindow (*this))
        return 0;
    int repainted = 0;
    for (auto& strip : strips)
        if (strip->getMeter().pollRepaint())
            ++repainted;
    return repainted;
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
