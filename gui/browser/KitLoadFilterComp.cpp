/*
 * Builds a row of three toggle buttons for what loads along with a drumkit, each backed by one
 * property of the preference tree. The constructor reads the stored values into the buttons, and
 * each click writes the new state straight back.
 */
#include "gui/browser/KitLoadFilterComp.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlInfo.h"
#include "gui/kit/ControlType.h"

KitLoadFilterComp::KitLoadFilterComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel)
    : seqStateButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserSeqStateIcon_svg, BinaryData::BrowserSeqStateIcon_svgSize),
      triggerMapButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserTriggerMapIcon_svg, BinaryData::BrowserTriggerMapIcon_svgSize),
      ccMapButton (p, &infoLabel, "", ControlType::None, BinaryData::BrowserCCMapIcon_svg, BinaryData::BrowserCCMapIcon_svgSize),
      skins (p.skinManager), prefTree (p.settings.getPrefTree())
{
    struct Toggle { SvgButton& button; const char* help; juce::Identifier key; bool byDefault; };
    for (auto t : { Toggle { seqStateButton, "Load Sequencer State with Drumkit", StateIds::KitLoadSeqState, true },
                    Toggle { triggerMapButton, "Load Pads Trigger Map with Drumkit", StateIds::KitLoadTriggerMap, false },
                    Toggle { ccMapButton, "Load MIDI CC Map with Drumkit", StateIds::KitLoadCCMap, false } })
    {
        // Refers to the member button, not to the loop's temporary, so the click handler's
        // captured reference stays valid after the loop; the key is captured by copy.
        auto& button = t.button;
        setControlInfo (button, "Browser", t.help);
        button.setClickingTogglesState (true);
        // The default applies only while the tree lacks the key, and is not written to it until a
        // click.
        button.setToggleState ((bool) prefTree.getProperty (t.key, t.byDefault), juce::dontSendNotification);
        // JUCE flips the toggle before calling onClick, so this stores the new state; nullptr
        // means no undo step.
        button.onClick = [this, &button, key = t.key] { prefTree.setProperty (key, button.getToggleState(), nullptr); };
        // The arrow keys stay with the file list while the toggles are clicked.
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
}

void KitLoadFilterComp::paint (juce::Graphics& g)
{
    g.fillAll (skins.getCurrentSkin().barBackground);
}

void KitLoadFilterComp::resized()
{
    const int m = juce::roundToInt (0.01f * (float) getWidth());
    juce::FlexBox row;
    auto gap = [&] (float flex) { row.items.add (juce::FlexItem().withFlex (flex)); };
    auto item = [&] (juce::Component& c) { row.items.add (juce::FlexItem (c).withFlex (0.9f)); };
    // Flex values total 9.0: at width 918 the margin is 9, leaving 900, so each button is 90 wide
    // and the first starts 540 into the row.
    gap (3.3f); gap (2.0f); gap (0.1f); item (seqStateButton); gap (0.1f); item (triggerMapButton);
    gap (0.1f); item (ccMapButton); gap (0.1f); gap (0.6f);
    row.performLayout (getLocalBounds().reduced (m));
}
