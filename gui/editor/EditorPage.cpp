/*
 * Owns the pad page's panels and places them whenever the page resizes or a followed app-state
 * property changes. resized sets the fixed areas and stores topArea and stripHeight; layoutTopArea
 * then divides the top area from those two, which lets the property listener redo that part alone.
 * So resized must have run before layoutTopArea can place anything useful. The active layout,
 * visible effect and bottom tab come from the app state, where a missing property reads as 0.
 */
#include "gui/editor/EditorPage.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"

EditorPage::EditorPage (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel)
    : settings (processor.settings),
      skins (processor.skinManager),
      appState (processor.getAppState()),
      pads (processor.padsManager),
      controlBar (processor, infoLabel),
      padGrid (processor, infoLabel),
      padControls (processor, infoLabel),
      distortion (processor, infoLabel, ControlType::Pad),
      filter (processor, infoLabel, ControlType::Pad),
      compressor (processor, infoLabel, ControlType::Pad),
      transient (processor, infoLabel, ControlType::Pad),
      velocity (processor, infoLabel, false),
      velocityHumanize (processor, infoLabel),
      fxSends (processor, infoLabel),
      envelopes (processor, infoLabel),
      eqAnalyzer (processor, infoLabel),
      bottomTabs (processor, infoLabel)
{
    setLookAndFeel (&processor.lookAndFeel);

    for (auto* child : std::initializer_list<juce::Component*> { &controlBar, &padGrid, &padControls, &fxSends,
                                                                 &distortion, &filter, &compressor, &transient,
                                                                 &velocity, &velocityHumanize, &envelopes,
                                                                 &eqAnalyzer, &bottomTabs })
        addAndMakeVisible (child);

    visibleFx = readInt (StateIds::guiVisibleFX);
    appState.addListener (this);
    setOpaque (true);
}

EditorPage::~EditorPage()
{
    // Unregistered first, so that state changes made while pads are deselected and tabs cleared no
    // longer reach this page.
    appState.removeListener (this);
    pads.deselectAllPads();
    bottomTabs.clearTabs();
    setLookAndFeel (nullptr);
}

int EditorPage::readInt (const juce::Identifier& key) const
{
    return (int) appState.getProperty (key, 0);
}

void EditorPage::selectNeighbourPad (const juce::KeyPress& key)
{
    padGrid.selectNeighbourPad (key);
}

void EditorPage::paint (juce::Graphics& g)
{
    g.fillAll (skins.getCurrentSkin().mainBackground);
}

// Proportions of the whole editor: G is the editor's height, so the pad page keeps the same
// shape at every scale.
void EditorPage::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int G = readInt (StateIds::guiSizeHeight);

    auto area = getLocalBounds();
    // With W 1000, G 800 and H 750, the top is 346 high, the control bar 30 wide and the strip 92
    // high, which leaves 312 for the bottom tabs and gives them a 30-pixel tab bar.
    auto top = area.removeFromTop (juce::roundToInt ((float) G * 0.4325f));
    auto bar = top.removeFromLeft (juce::roundToInt (W * 0.03));
    controlBar.setBounds (bar.reduced (margin));
    topArea = top;

    stripHeight = juce::roundToInt ((float) G * 0.115f);
    auto middle = area.removeFromTop (stripHeight);
    padControls.setBounds (middle.removeFromLeft (juce::roundToInt (W * 0.5)).reduced (margin));
    envelopes.setBounds (middle.removeFromLeft (juce::roundToInt (W * 0.225)).reduced (margin));
    eqAnalyzer.setBounds (middle.reduced (margin));

    bottomTabs.setTabBarDepth (juce::roundToInt (H * 0.04));
    bottomTabs.setBounds (area);

    layoutTopArea (readInt (StateIds::guiActivePadsLayout));
}

void EditorPage::layoutTopArea (int padsLayout)
{
    const int W = getWidth();
    const bool wide = isWideLayout (padsLayout);
    auto rest = topArea;

    // Shares are of the full page width, not of topArea: at W 1000 the grid takes 720 or 470,
    // which leaves 250 or 500 of the 970 beside the control bar.
    auto gridColumn = rest.removeFromLeft (juce::roundToInt (W * (wide ? 0.72 : 0.47)));
    padsArea = gridColumn.reduced (3 * margin);

    auto bottom = rest.removeFromBottom (stripHeight);
    auto upper = rest.reduced (margin);

    std::array<juce::Component*, 4> effectPanels { &distortion, &filter, &compressor, &transient };

    if (wide)
    {
        velocityHumanize.setBounds (bottom.reduced (margin));
        velocity.setBounds (bottom.reduced (margin));
        // velocity has just been given the bounds of velocityHumanize, so it is hidden to keep the
        // two from overlapping.
        velocity.setVisible (false);

        if (juce::isPositiveAndBelow (visibleFx, 4))
        {
            const auto shown = upper.removeFromLeft (juce::roundToInt ((float) upper.getWidth() * 0.58f));
            for (int i = 0; i < 4; ++i)
            {
                effectPanels[(size_t) i]->setVisible (i == visibleFx);
                if (i == visibleFx)
                    effectPanels[(size_t) i]->setBounds (shown);
            }
        }
        // Takes what removeFromLeft left over: of 248, the effect panel gets 144 and the sends
        // 104.
        fxSends.setBounds (upper);
    }
    else
    {
        // Each share is of the width still left: 500 splits into 225, then 60% of 275 = 165, then
        // 110 for the sends.
        velocityHumanize.setBounds (bottom.removeFromLeft (juce::roundToInt ((float) bottom.getWidth() * 0.45f)).reduced (margin));
        velocity.setBounds (bottom.removeFromLeft (juce::roundToInt ((float) bottom.getWidth() * 0.6f)).reduced (margin));
        fxSends.setBounds (bottom.reduced (margin));
        velocity.setVisible (true);
        velocityHumanize.setVisible (true);

        // Saved before the loop because upper shrinks with each removal. Rounding may ask for too
        // much: 498 gives 115, 154, 115 and 115, and removeFromLeft trims the last to 114.
        const int upperWidth = upper.getWidth();
        const std::array<double, 4> shares { 0.23, 0.31, 0.23, 0.23 };
        for (size_t i = 0; i < effectPanels.size(); ++i)
        {
            effectPanels[i]->setBounds (upper.removeFromLeft (juce::roundToInt (upperWidth * shares[i])));
            effectPanels[i]->setVisible (true);
        }
    }

    padGrid.setBounds (padsArea);
}

void EditorPage::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // A ValueTree listener also hears changes in child trees, which are ignored here.
    if (tree != appState)
        return;

    if (key == StateIds::guiActivePadsLayout)
    {
        layoutTopArea (readInt (StateIds::guiActivePadsLayout));
    }
    else if (key == StateIds::guiVisibleFX)
    {
        visibleFx = readInt (StateIds::guiVisibleFX);
        layoutTopArea (readInt (StateIds::guiActivePadsLayout));
    }
    else if (key == StateIds::guiActiveBottomTab)
    {
        const int tab = readInt (StateIds::guiActiveBottomTab);
        // An index outside the tabs is ignored, leaving the current tab open.
        if (juce::isPositiveAndBelow (tab, BottomTabsComp::numTabs))
            bottomTabs.setCurrentTabIndex (tab, true);
    }
}
