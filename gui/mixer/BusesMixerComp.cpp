/*
 * Assembles the strips, dividers and background and spreads them over the width with one flex row;
 * the strips are stored by bus index, so the master is built first but placed last, and a timer
 * tick repaints the meters through pollMeters.
 */
#include "gui/mixer/BusesMixerComp.h"
#include "gui/mixer/MixerMeters.h"
#include "core/RimbaltoAudioProcessor.h"

BusesMixerComp::BusesMixerComp (RimbaltoAudioProcessor& p, InfoLabel& info, bool selectable)
    : background (p.skinManager)
{
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (background);
    for (int bus = 0; bus < 5; ++bus)
    {
        strips.push_back (std::make_unique<BusMixerSlotComp> (p, info, bus, selectable));
        addAndMakeVisible (*strips.back());
    }
    for (auto& line : inner)
    {
        line = std::make_unique<DividerLine> (0.7f, 1);
        addAndMakeVisible (*line);
    }
    addAndMakeVisible (leftEdge);
    addAndMakeVisible (rightEdge);
}

BusesMixerComp::~BusesMixerComp()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void BusesMixerComp::setPolling (bool shouldPoll)
{
    switchMeterPoll (*this, shouldPoll);
}

int BusesMixerComp::pollMeters()
{
    return pollStripMeters (*this, strips);
}

void BusesMixerComp::resized()
{
    background.setBounds (getLocalBounds());
    using Item = juce::FlexItem;
    juce::FlexBox row;
    // The shares add up to 25.25, so at a width of 1010 px a strip gets 194 px, an inner divider 4
    // px and an edge divider 12 px.
    row.items = { Item (leftEdge).withFlex (0.3f), Item (*strips[1]).withFlex (4.85f), Item (*inner[0]).withFlex (0.1f),
                  Item (*strips[2]).withFlex (4.85f), Item (*inner[1]).withFlex (0.1f), Item (*strips[3]).withFlex (4.85f),
                  Item (*inner[2]).withFlex (0.1f), Item (*strips[4]).withFlex (4.85f), Item (*inner[3]).withFlex (0.1f),
                  Item (*strips[0]).withFlex (4.85f), Item (rightEdge).withFlex (0.3f) };
    row.performLayout (getLocalBounds());
}
