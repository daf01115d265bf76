/*
 * Lays out and shades a header of two halves, each with a title tab and a switch slot at its outer
 * end. The titles form a radio pair whose toggle states are the single record of which half is
 * selected; paint() reads them and shades the other half. The constructor selects neither title,
 * so the owner has to pick one. Bounds computed in resized() are reused by paint().
 */
#include "gui/mixer/SectionHeaderDual.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlInfo.h"

SectionHeaderDual::SectionHeaderDual (RimbaltoAudioProcessor& p, InfoLabel& info, juce::String leftTitleText,
                                      juce::String rightTitleText, const char* leftSwitchKey, const char* rightSwitchKey, int type)
    : leftSwitch (p, &info, leftSwitchKey != nullptr ? leftSwitchKey : "", type, {}),
      rightSwitch (p, &info, rightSwitchKey != nullptr ? rightSwitchKey : "", type, {}),
      leftTitle (p, &info),
      rightTitle (p, &info),
      appState (p.getAppState()),
      mainParameters (p.getMainApvts()),
      skins (p.skinManager)
{
    setLookAndFeel (&p.lookAndFeel);
    // A null or empty key means no switch. The button object still exists and gets bounds, but
    // stays hidden.
    leftSwitchPresent = leftSwitchKey != nullptr && *leftSwitchKey != 0;
    rightSwitchPresent = rightSwitchKey != nullptr && *rightSwitchKey != 0;
    for (auto [button, present] : { std::pair<TextButton*, bool> { &leftSwitch, leftSwitchPresent }, { &rightSwitch, rightSwitchPresent } })
    {
        button->setClickingTogglesState (true);
        addChildComponent (*button);
        button->setVisible (present);
    }
    for (auto* title : { &leftTitle, &rightTitle })
    {
        // JUCE applies radio groups among siblings, so the fixed id 1 does not link the titles of
        // two separate headers.
        title->setRadioGroupId (1);
        title->setClickingTogglesState (true);
        addAndMakeVisible (*title);
    }
    // The shading belongs to the header, not to the title, so a click on a title has to repaint
    // the whole header.
    leftTitle.onClick = [this] { repaint(); };
    rightTitle.onClick = [this] { repaint(); };
    leftTitle.getProperties().set ("IsLeft", true);
    leftTitle.setButtonText (leftTitleText);
    rightTitle.getProperties().set ("IsLeft", false);
    rightTitle.setButtonText (rightTitleText);
}

SectionHeaderDual::~SectionHeaderDual()
{
    leftSwitch.detachFromParameter();
    rightSwitch.detachFromParameter();
    setLookAndFeel (nullptr);
}

// The leading :: is needed because this member hides the free function of the same name.
void SectionHeaderDual::setControlInfo (bool leftSide, const juce::String& object, const juce::String& function)
{
    ::setControlInfo (leftSide ? leftSwitch : rightSwitch, object, function);
}

void SectionHeaderDual::attachLeftSwitch (const juce::String& parameterId)
{
    if (parameterId.isNotEmpty())
        leftSwitch.attachToParameter (mainParameters, parameterId);
}

void SectionHeaderDual::attachRightSwitch (const juce::String& parameterId)
{
    if (parameterId.isNotEmpty())
        rightSwitch.attachToParameter (mainParameters, parameterId);
}

void SectionHeaderDual::resized()
{
    const float d = (float) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    const int lw = juce::jmin (w, juce::roundToInt (0.5f * (float) w));
    leftHalf = juce::Rectangle<int> (x, y, lw, h).toFloat();
    rightHalf = juce::Rectangle<int> (x + lw, y, w - lw, h).toFloat();

    // For 200 x 30 and d = 4: s is 25, m is 4, the left switch covers x 4 to 21 and its title x 25
    // to 100; on the right the title covers x 100 to 175 and the switch x 179 to 196. A hidden
    // switch keeps its slot, and the jmax calls stop a narrow half from giving negative sizes.
    const int s = juce::roundToInt (6.35f * d);
    const int m = juce::roundToInt ((float) s * 0.15f);
    const int a = juce::jmin (lw, s);
    leftSwitch.setBounds (x + m, y + m, juce::jmax (a - 2 * m, 0), juce::jmax (h - 2 * m, 0));
    leftTitle.setBounds (x + a, y, lw - a, h);
    const int rw = w - lw;
    const int b = juce::jmin (rw, s);
    rightSwitch.setBounds (x + lw + rw - b + m, y + m, juce::jmax (b - 2 * m, 0), juce::jmax (h - 2 * m, 0));
    rightTitle.setBounds (x + lw, y, rw - b, h);
}

void SectionHeaderDual::paint (juce::Graphics& g)
{
    const bool leftSelected = leftTitle.getToggleState();
    const auto half = leftSelected ? rightHalf : leftHalf;
    // Both switches share the same top and height, so the right one serves for either half, even
    // when hidden.
    const float top = (float) rightSwitch.getY();
    const float bottom = top + (float) rightSwitch.getHeight();
    if (half.getWidth() <= 0.0f || bottom <= top)
        return;
    const auto base = skins.getCurrentSkin().lightTheme ? juce::Colours::white : juce::Colours::black;
    const float outer = leftSelected ? half.getRight() : half.getX();
    const float inner = leftSelected ? half.getX() : half.getRight();
    // The gradient is radial: strongest at the outer top corner and fully clear at the distance of
    // the inner bottom corner.
    g.setGradientFill (juce::ColourGradient (base.withAlpha (0.35f), outer, top, juce::Colours::transparentBlack, inner, bottom, true));
    g.fillRect (half.getX(), top, half.getWidth(), bottom - top);
}
