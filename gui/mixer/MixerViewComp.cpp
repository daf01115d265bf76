/*
 * Lays out the mixer tab and moves its scroll position when a setting changes. Two value trees
 * drive it: the listener callback first updates the layout mode or the stored position and then
 * calls updateLayout, which places the parts, scrolls to the stored position and refreshes the
 * meter polling. Following the pad grid's group takes another path: syncToPadsGroupView looks up a
 * proportion and scrolls the viewport directly, without a new layout.
 */
#include "gui/mixer/MixerViewComp.h"
#include "core/RimbaltoAudioProcessor.h"

MixerViewComp::MixerViewComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : appState (p.getAppState()), prefTree (p.getPrefTree()), controls (p, info), padsMixer (p, info),
      busesMixer (p, info, false)
{
    setName ("Mixer");
    setLookAndFeel (&p.lookAndFeel);
    layoutMode = (int) appState.getProperty (StateIds::guiActiveMixerLayout, 0) != 0 ? 1 : 0;

    viewport.setViewedComponent (&padsMixer, false);
    viewport.setScrollBarsShown (false, true, false, true);
    gradientLine.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (controls);
    addAndMakeVisible (busesMixer);
    viewport.setViewPositionProportionately (0.0, 0.0);
    addAndMakeVisible (viewport);
    addAndMakeVisible (gradientLine);

    appState.addListener (this);
    prefTree.addListener (this);
}

MixerViewComp::~MixerViewComp()
{
    prefTree.removeListener (this);
    appState.removeListener (this);
    padsMixer.setPolling (false);
    busesMixer.setPolling (false);
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void MixerViewComp::updatePolling()
{
    const bool showing = isShowing();
    padsMixer.setPolling (showing);
    busesMixer.setPolling (showing && busesMixer.isVisible());
}

void MixerViewComp::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MixerViewComp::resized()
{
    updateLayout();
    gradientLine.setBounds (0, 0, getWidth(), juce::roundToInt (0.012f * (float) getHeight()));
}

void MixerViewComp::updateLayout()
{
    const int W = getWidth();
    auto r = getLocalBounds();
    auto controlsArea = r.removeFromLeft (juce::roundToInt (0.03 * W));
    controls.setBounds (controlsArea.withSizeKeepingCentre (juce::jmax (0, controlsArea.getWidth() - 2),
                                                            juce::jmax (0, controlsArea.getHeight() - 2)));
    r.removeFromLeft (juce::roundToInt (0.002 * W));
    // Taken before the bus section cuts its share off r, so showing the buses narrows the viewport
    // but leaves the strips at their size.
    const int w2 = r.getWidth();
    const int x2 = r.getX();

    const bool showBuses = (bool) prefTree.getProperty (StateIds::guiMixerViewBuses, false);
    busesMixer.setVisible (showBuses);
    busesMixer.setBounds (showBuses ? r.removeFromRight (juce::roundToInt (0.25 * W)) : juce::Rectangle<int>());

    // setNarrow only stores a flag that the strip reads in its own resized(), so it must be set
    // before setBounds resizes the row.
    for (int i = 0; i < padsMixer.getNumStrips(); ++i)
        padsMixer.getStrip (i).setNarrow (layoutMode);

    const float half = (float) (double) appState.getProperty (StateIds::guiFontHight, 0.019 * 750.0) * 0.5f;
    // A widens the row on both sides. With w2 = 1600 it is 2400 in wide mode, giving 6400 px or
    // 100 px a strip, and 800 in narrow mode, giving 3200 px or 50 px a strip.
    const int A = juce::roundToInt ((float) w2 * (layoutMode == 0 ? 1.5f : 0.5f));
    const int C = juce::roundToInt (0.6f * half);
    padsMixer.setBounds (x2 - A, r.getY() + C, juce::jmax (0, w2 + 2 * A), juce::jmax (0, r.getHeight() - 2 * C));

    viewport.setScrollBarThickness (juce::jmax (1, juce::roundToInt (half)));
    viewport.setBounds (r);
    // Comes after both setBounds calls because the viewport clamps the position to the current
    // content and view sizes.
    viewport.setViewPosition (storedViewPosition, 0);
    updatePolling();
}

double MixerViewComp::syncProportion (int group, bool narrow, bool showBuses)
{
    // The columns are wide, wide with buses, narrow, narrow with buses. With buses the viewport is
    // narrower and the scroll range longer, so the same strip needs a smaller proportion: at width
    // W, w2 is 0.968 W and the wide range 3.872 W - 0.718 W = 3.154 W, of which 0.307 is w2 again,
    // the start of strip index 16.
    static constexpr double table[6][4] = {
        { 0.0, 0.0, 0.0, 0.0 },
        { 0.33333, 0.307, 0.0, 0.0 },
        { 0.66666, 0.614, 0.99999, 0.795 },
        { 0.99999, 0.921, 0.99999, 0.795 },
        { 0.0, 0.0, 0.0, 0.0 },
        { 0.66666, 0.614, 0.99999, 0.795 } };
    if (! juce::isPositiveAndBelow (group, 6))
        return 0.0;
    return table[group][(narrow ? 2 : 0) + (showBuses ? 1 : 0)];
}

void MixerViewComp::syncToPadsGroupView()
{
    const int group = (int) appState.getProperty (StateIds::guiActivePadsLayout, 0);
    const bool showBuses = (bool) prefTree.getProperty (StateIds::guiMixerViewBuses, false);
    viewport.setViewPositionProportionately (syncProportion (group, layoutMode != 0, showBuses), 0.0);
}

void MixerViewComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState)
    {
        if (property == StateIds::guiActiveMixerLayout)
        {
            const int newMode = (int) appState.getProperty (property, 0) != 0 ? 1 : 0;
            if (newMode == layoutMode)
                return;
            const int position = viewport.getViewPositionX();
            // Strips are twice as wide in wide mode, so this keeps the same strip at the left
            // edge. It must be done before updateLayout moves the view.
            storedViewPosition = newMode != 0 ? position / 2 : position * 2;
            layoutMode = newMode;
            updateLayout();
        }
        else if (property == StateIds::guiActivePadsLayout)
        {
            if ((bool) prefTree.getProperty (StateIds::guiMixerSyncPadsView, false))
                syncToPadsGroupView();
        }
    }
    else if (tree == prefTree)
    {
        if (property == StateIds::guiMixerSyncPadsView)
        {
            if ((bool) prefTree.getProperty (property, false))
                syncToPadsGroupView();
        }
        else if (property == StateIds::guiMixerViewBuses)
        {
            storedViewPosition = viewport.getViewPositionX();
            updateLayout();
        }
    }
}
