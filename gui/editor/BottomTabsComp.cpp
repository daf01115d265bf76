/*
 * Builds the pages of the tabbed area and keeps the index of the open tab in the app state. The
 * constructor reads the stored index, adds the pages, selects the stored one and only then lowers
 * the building flag. From there on currentTabChanged writes each new index back.
 */
#include "gui/editor/BottomTabsComp.h"
#include "gui/editor/EditorTabBarButton.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/pads/PadLayerComp.h"
#include "gui/pads/SlicerComp.h"
#include "gui/mixer/MixerViewComp.h"
#include "gui/mixer/MasterSendsComp.h"
#include "gui/sequencer/PadSeqComp.h"

BottomTabsComp::BottomTabsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtBottom),
      settings (processor.settings)
{
    setLookAndFeel (&processor.lookAndFeel);
    const int openTab = (int) settings.getAppState().getProperty (StateIds::guiActiveBottomTab, 0);

    const auto tabColour = juce::Colours::transparentBlack;
    addTab ("PAD LAYERS", tabColour, new PadLayerComp (processor, infoLabel), true);
    addTab ("PAD SEQ", tabColour, new PadSeqComp (processor, infoLabel), true);
    addTab ("MIXER", tabColour, new MixerViewComp (processor, infoLabel), true);
    addTab ("SLICER", tabColour, new SlicerComp (processor, infoLabel), true);
    addTab ("SENDS / MASTER", tabColour, new MasterSendsComp (processor, infoLabel), true);

    // A stored index outside the tabs is clamped, so 7 opens tab 4 and -1 opens tab 0. The flag is
    // still up here, so the clamped value is not written back.
    setCurrentTabIndex (juce::jlimit (0, numTabs - 1, openTab), false);
    building = false;
}

// The first tab added becomes current on its own, and removing the tabs leaves none current:
// neither is a choice of the user's, so neither overwrites the stored tab.
void BottomTabsComp::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (building || newCurrentTabIndex < 0)
        return;
    settings.getAppState().setProperty (StateIds::guiActiveBottomTab, newCurrentTabIndex, nullptr);
}

juce::TabBarButton* BottomTabsComp::createTabButton (const juce::String& tabName, int)
{
    // Runs during addTab, so already inside the constructor; settings is bound in the initialiser
    // list by then.
    auto* button = new EditorTabBarButton (tabName, getTabbedButtonBar());
    button->setSettings (&settings);
    return button;
}
