/*
 * Shows one alert at a time in a component that is kept and reused. Each showAlert() call replaces
 * the text, the mode and the state of the timer together. A click or the timer then only hides the
 * box.
 */
#include "gui/kit/AlertPopup.h"
#include "core/Launcher.h"
#include "core/RimbaltoAudioProcessor.h"

AlertPopup::AlertPopup (RimbaltoAudioProcessor& p)
    : processor (p), skinManager (p.skinManager), appState (p.getAppState())
{
    setOpaque (true);
    setLookAndFeel (&p.lookAndFeel);
    alertLabel.setJustificationType (juce::Justification::centred);
    // Clicks on the text must fall through to the popup, whose mouseDown() does the hiding.
    alertLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (alertLabel);
    lookAndFeelChanged();
}

AlertPopup::~AlertPopup()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void AlertPopup::showAlert (const juce::String& text, int alertMode, bool autoHide)
{
    alertLabel.setText (text, juce::dontSendNotification);
    mode = alertMode;
    setVisible (true);
    toFront (false);
    // Starting again gives the new alert its full time. Stopping matters as well: a countdown left
    // from an earlier alert would hide one that is meant to stay.
    if (autoHide)
        startTimer (autoHideMs);
    else
        stopTimer();
}

void AlertPopup::lookAndFeelChanged()
{
    alertLabel.setColour (juce::Label::textColourId, skinManager.getCurrentSkin().alertColour);
}

void AlertPopup::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (skinManager.getCurrentSkin().alertColour);
    g.drawRect (getLocalBounds(), 1);
}

void AlertPopup::resized()
{
    alertLabel.setBounds (getLocalBounds().reduced (3));
}

void AlertPopup::mouseDown (const juce::MouseEvent&)
{
    if (mode == 1)
        Launcher::openWebPage (Settings::getProductPageUrl());

    mode = 0;
    stopTimer();
    setVisible (false);
}

void AlertPopup::timerCallback()
{
    stopTimer();
    setVisible (false);
}
