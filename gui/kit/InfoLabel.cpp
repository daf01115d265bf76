/*
 * Shows three texts side by side, which showInfo() sets for a control and a one-shot timer
 * replaces with the idle ones. The timer is also the state: while it runs the line belongs to a
 * control or still awaits its first idle texts, and once timerCallback() has stopped it, a new kit
 * name may rewrite the line at once. The label colours are set when the look-and-feel changes, the
 * others are read from the skin at each paint.
 */
#include "gui/kit/InfoLabel.h"
#include "gui/kit/TLookAndFeel.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

InfoLabel::InfoLabel (RimbaltoAudioProcessor& processor, juce::ValueTree state)
    : InfoLabel (processor.skinManager, processor.lookAndFeel, std::move (state))
{
}

// Keeps a reference to the skins and a pointer to the look-and-feel, so both must outlive this
// component.
InfoLabel::InfoLabel (SkinManager& skins, TLookAndFeel& lookAndFeel, juce::ValueTree state)
    : skinManager (skins), appState (std::move (state))
{
    setName ("InfoLabel");

    const std::initializer_list<std::tuple<juce::Label*, float, juce::Justification>> labels {
        { &labelObject, 1.2f, juce::Justification::centredLeft },
        { &labelFunction, 1.2f, juce::Justification::centred },
        { &labelValue, 1.3f, juce::Justification::centredRight },
    };

    for (const auto& [label, fontSizeMod, justification] : labels)
    {
        label->getProperties().set (StateIds::fontSizeMod, fontSizeMod);
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    labelFunction.setMinimumHorizontalScale (0.9f);
    // Set once the labels are children, so that they take it over too; the change also runs
    // lookAndFeelChanged(), which colours them.
    setLookAndFeel (&lookAndFeel);
    startTimer (firstIdleDelayMs);
    appState.addListener (this);
}

InfoLabel::~InfoLabel()
{
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

void InfoLabel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // A control's texts stay until their time is up; the idle texts show the new name now.
    if (key == StateIds::loadedDrumKitName && tree == appState && ! isTimerRunning())
        timerCallback();
}

juce::String InfoLabel::shortenValue (const juce::String& value)
{
    if (value.length() <= maxValueLength)
        return value;
    // Twelve characters or more become nine: "123456789012" turns into "123.89012".
    return value.substring (0, 3) + "." + value.getLastCharacters (5);
}

void InfoLabel::showInfo (ControlInfo& info)
{
    labelObject.setText (info.object, juce::dontSendNotification);
    labelFunction.setText (info.function, juce::dontSendNotification);
    // A shortened value has nine characters, so showing the same record again leaves it as it is.
    info.value = shortenValue (info.value);
    labelValue.setText (info.value, juce::dontSendNotification);
    startTimer (revertDelayMs);
}

void InfoLabel::timerCallback()
{
    // A missing property gives an empty string, which counts as no kit.
    const auto kitName = appState.getProperty (StateIds::loadedDrumKitName).toString();

    labelObject.setText (kitName.isNotEmpty() ? "DrumKit" : juce::String(), juce::dontSendNotification);
    labelFunction.setText (kitName.isNotEmpty() ? kitName : juce::String ("Rimbalto"), juce::dontSendNotification);
    labelValue.setText ({}, juce::dontSendNotification);
    // Makes the timer fire once, and marks the line as idle for valueTreePropertyChanged().
    stopTimer();
}

void InfoLabel::lookAndFeelChanged()
{
    const auto& skin = skinManager.getCurrentSkin();
    labelObject.setColour (juce::Label::textColourId, skin.mainText);
    labelFunction.setColour (juce::Label::textColourId, skin.mainText);
    labelValue.setColour (juce::Label::textColourId, skin.mainColor);
}

void InfoLabel::paint (juce::Graphics& g)
{
    const auto& skin = skinManager.getCurrentSkin();
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (skin.mainBackground);
    g.setColour (skin.altText);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (skin.barBackground);
    // The separators stand at 20 and 80 % of the width, close to the label edges set in resized(),
    // and leave a tenth of the height free at the top.
    const auto top = (int) ((float) h * 0.1f);
    const auto height = (int) ((float) h * 0.8f);
    g.fillRect ((int) ((float) w * 0.2f), top, 1, height);
    g.fillRect ((int) ((float) w * 0.8f), top, 1, height);
}

void InfoLabel::resized()
{
    const auto w = getWidth();
    const auto margin = (int) ((float) getHeight() * 0.1f);
    auto area = getLocalBounds().reduced (margin);

    // The shares are of the full width but are cut from the area inside the margin, so the last
    // label takes what is left: at 500 by 40 the margin is 4, and the 492 pixels inside are split
    // into 100, 300 and 92.
    labelObject.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), (int) ((float) w * 0.2f))));
    labelFunction.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), (int) ((float) w * 0.6f))));
    labelValue.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), (int) ((float) w * 0.2f))));
}
