/*
 * Lays out a switch and a title in one row and binds the switch to a parameter on request. The
 * title's colour is copied from the look-and-feel at each change, the first time while the
 * constructor sets it.
 */
#include "gui/kit/SectionHeader.h"
#include "core/RimbaltoAudioProcessor.h"

SectionHeader::SectionHeader (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const juce::String& title,
                              const char* onParameterKey, int type)
    : appState (p.getAppState()), mainParameters (p.getMainApvts()),
      onButton (p, infoLine, onParameterKey != nullptr ? onParameterKey : "", type, {})
{
    setLookAndFeel (&p.lookAndFeel);
    onButton.setClickingTogglesState (true);
    addChildComponent (onButton);
    // A null or empty key hides the switch, but it still exists, so getOnButton() stays valid.
    onButton.setVisible (onParameterKey != nullptr && *onParameterKey != 0);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);
}

SectionHeader::~SectionHeader()
{
    setLookAndFeel (nullptr);
}

void SectionHeader::attachToParameter (const juce::String& parameterId)
{
    onButton.attachToParameter (mainParameters, parameterId);
}

void SectionHeader::lookAndFeelChanged()
{
    titleLabel.setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::TextButton::textColourOffId));
}

void SectionHeader::resized()
{
    const double unit = (double) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
    // With a unit of 8, 300 wide and 51 high, the block is 51 and the edge 8: the switch is 35 by
    // 35 at (8, 8) and the title starts at 51.
    const int buttonBlock = juce::roundToInt (6.35 * unit);
    const int side = juce::jmin (getWidth(), buttonBlock);
    const int edge = juce::roundToInt (0.15 * buttonBlock);

    onButton.setBounds (edge, edge, juce::jmax (0, side - 2 * edge), juce::jmax (0, getHeight() - 2 * edge));
    titleLabel.setBounds (getLocalBounds().withTrimmedLeft (side));
}
