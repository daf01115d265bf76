/*
 * Stacks background, meter, spectrum and equaliser in one panel and keeps them bound to the pad
 * whose number is in appState. Showing the panel resumes the analyser and starts the timer, whose
 * ticks poll the meter and decide whether the spectrum is repainted; hiding reverses both.
 * attachToActivePad swaps activePad, padTree and the meter's source together, and updateColours
 * then derives the shared control colour from them.
 */
#include "gui/mixer/EQAnalyzerVUComp.h"
#include "gui/kit/FrameInterval.h"
#include "core/RimbaltoAudioProcessor.h"

EQAnalyzerVUComp::EQAnalyzerVUComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : background (p),
      spectrum (p.padsManager.getSpectrumAnalyser(), 2.0f),
      equaliser (p, info),
      settings (p.settings),
      skins (p.skinManager),
      pads (p.padsManager),
      analyser (p.padsManager.getSpectrumAnalyser()),
      appState (p.getAppState()),
      prefTree (p.settings.getPrefTree()),
      showingWatcher (*this, [this] (bool showing) { showingChanged (showing); })
{
    setName ("EQ / Analyzer");
    setLookAndFeel (&p.lookAndFeel);
    setInterceptsMouseClicks (false, true);
    // Later children lie in front, so the equaliser, added last, covers the spectrum and gets the
    // pointer first.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &meter, &spectrum, &equaliser })
        addAndMakeVisible (child);
    attachToActivePad();
    appState.addListener (this);
    prefTree.addListener (this);
    setOpaque (true);
}

EQAnalyzerVUComp::~EQAnalyzerVUComp()
{
    // Stopped before the pause, because each pollSources step sets the analyser running again.
    stopTimer();
    analyser.setPaused (true);   // a closed editor shows no spectrum
    appState.removeListener (this);
    prefTree.removeListener (this);
    padTree.removeListener (this);
    setLookAndFeel (nullptr);
}

// Hidden, the analysis thread has nothing to do: it ignores the pad's audio until shown again.
void EQAnalyzerVUComp::showingChanged (bool showing)
{
    analyser.setPaused (! showing);
    if (showing)
        startTimer (guiFrameIntervalMs);
    else
        stopTimer();
}

void EQAnalyzerVUComp::attachToActivePad()
{
    const int index = (int) appState.getProperty (StateIds::guiActivePad, 0);
    auto* pad = juce::isPositiveAndBelow (index, 64) ? pads.getPad (index) : nullptr;
    activePad = pad;
    // Assigning to a JUCE ValueTree that has listeners carries them over with a redirect callback.
    // Removing first avoids that, and adding afterwards leaves one registration even when the same
    // pad is bound again.
    padTree.removeListener (this);
    padTree = pad != nullptr ? pad->getPadTree() : juce::ValueTree();
    padTree.addListener (this);
    meter.setSource (pad != nullptr ? &pad->getMeter() : nullptr);
    updateColours (false);
}

void EQAnalyzerVUComp::updateColours (bool force)
{
    juce::Colour colour;
    // force bears only on the choice of colour: a result equal to lastColour still ends here.
    if (! choosePadControlColour (prefTree, skins.getCurrentSkin(), activePad, force, skinColourApplied, colour) || colour == lastColour)
        return;
    lastColour = colour;
    meter.setColour (tavi::LevelMeter::barColourId, colour);
    spectrum.setColour (tavi::SpectrumAnalyzer::spectrumColourId, colour);
    meter.repaint();
    spectrum.repaint();
}

bool EQAnalyzerVUComp::pollSources()
{
    meter.pollRepaint();
    analyser.setPaused (false);
    // The spectrum moves on for about 1.6 s after the last spectrum with sound. The analyser
    // counts down from activityTicksAfterSound, one step per frame of ours; at one frame every
    // guiFrameIntervalMs only the first framesAfterSound steps of that count repaint.
    constexpr int framesAfterSound = (spectrumIdleMs + guiFrameIntervalMs / 2) / guiFrameIntervalMs;
    constexpr int lastRepaintingCount = tavi::SpectrumAnalyzerProcessor::activityTicksAfterSound - framesAfterSound;
    // With 20 ms frames framesAfterSound is (1600 + 10) / 20 = 80, so from a starting count S the
    // counts S to S - 79 repaint and S - 80 does not. takeRepaintTick comes first in the condition
    // so that the tick is taken even when the count is too low.
    const int count = analyser.getActivityCounter();
    if (! analyser.takeRepaintTick() || count <= lastRepaintingCount)
        return false;
    spectrum.repaint();
    return true;
}

void EQAnalyzerVUComp::timerCallback()
{
    pollSources();
}

void EQAnalyzerVUComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && (property == StateIds::guiActivePad || property == StateIds::guiReconnectToPadControllers))
        attachToActivePad();
    else if ((tree == padTree && property == StateIds::PadColor)
             || (tree == prefTree && property == StateIds::ApplyPadColorToControls))
        updateColours (false);
}

void EQAnalyzerVUComp::lookAndFeelChanged()
{
    const auto& skin = skins.getCurrentSkin();
    meter.setColour (tavi::LevelMeter::backgroundColourId, skin.lcdBackground);
    meter.setColour (tavi::LevelMeter::clipColourId, skin.muteColor);
    meter.setColour (tavi::LevelMeter::reductionColourId, skin.muteColor);
    spectrum.setColour (tavi::SpectrumAnalyzer::backgroundColourId, skin.lcdBackground);
    updateColours (true);
}

void EQAnalyzerVUComp::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void EQAnalyzerVUComp::resized()
{
    background.setBounds (getLocalBounds());
    const int k = juce::roundToInt ((float) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0));
    juce::FlexBox row;
    row.items = { juce::FlexItem().withFlex (1.55f), juce::FlexItem (spectrum).withFlex (19.45f),
                  juce::FlexItem().withFlex (0.2f), juce::FlexItem (meter).withFlex (0.8f) };
    row.performLayout (getLocalBounds().reduced (k));
    // Uses the meter's new position, hence after performLayout. With k = 10 and a width of 460 the
    // row shares 440 px among 22 flex units: the meter starts at 434 and the equaliser runs from
    // 10 to 424.
    equaliser.setBounds (k, k, juce::jmax (0, meter.getX() - 2 * k), juce::jmax (0, getHeight() - 2 * k));
}
