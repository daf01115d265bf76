#include "gui/kit/DisplayFrameSource.h"

namespace
{
    // A window that paints but sent no blank for this long lost the attachment (a new window
    // at the old one's address): attach again.
    constexpr double silentWindowMs = 500.0;
}

DisplayFrameSource::DisplayFrameSource (juce::Component& shownComponent) : component (shownComponent)
{
    attach();
}

void DisplayFrameSource::followWindow()
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

    if (peer != attachedPeer || juce::Time::getMillisecondCounterHiRes() - lastFrameMs > silentWindowMs)
        attach();
}

void DisplayFrameSource::attach()
{
    attachment.reset();
    attachedPeer = component.getPeer();
    lastFrameMs = juce::Time::getMillisecondCounterHiRes();
    attachment.emplace (&component, [this]
    {
        lastFrameMs = juce::Time::getMillisecondCounterHiRes();
        frameStartMs = ticker->now();
        ticker->frameArrived();
    });
}

void DisplayFrameSource::framePainted()
{
    if (frameStartMs < 0.0)
        return;

    ticker->framePainted (this, ticker->now() - frameStartMs);
    frameStartMs = -1.0;
}
