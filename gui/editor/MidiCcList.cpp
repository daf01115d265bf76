/*
 * Shows the MIDI manager's CC map in a tree view whose root item stays hidden. The items get a
 * pointer to rowColours, so a skin change rewrites that array in place and repaints.
 */
#include "gui/editor/MidiCcList.h"
#include "core/RimbaltoAudioProcessor.h"

MidiCcList::MidiCcList (RimbaltoAudioProcessor& processor)
    : settings (processor.settings),
      skins (processor.skinManager),
      ccMap (processor.midiManager.getCcMapTree())
{
    view.setTitle ("MIDI CC List");
    setLookAndFeel (&processor.lookAndFeel);
    view.setDefaultOpenness (true);
    view.setMultiSelectEnabled (false);

    // Fills rowColours before the items that point to it are created.
    lookAndFeelChanged();
    root = std::make_unique<CcListItem> (ccMap, &rowColours);
    view.setRootItem (root.get());
    view.setRootItemVisible (false);

    // Transparent, so that the half-opaque background from paint shows through.
    for (auto id : { juce::TreeView::backgroundColourId, juce::TreeView::selectedItemBackgroundColourId,
                     juce::TreeView::oddItemsColourId, juce::TreeView::evenItemsColourId })
        view.setColour (id, juce::Colours::transparentBlack);
    addAndMakeVisible (view);
}

MidiCcList::~MidiCcList()
{
    // The view does not own its root item and must drop it before it is deleted.
    view.setRootItem (nullptr);
    root.reset();
    setLookAndFeel (nullptr);
}

void MidiCcList::lookAndFeelChanged()
{
    const auto& skin = skins.getCurrentSkin();
    rowColours = { skin.mainColor, skin.mainText.darker (0.1f), juce::Colour (0xffd94444) };
    repaint();
}

void MidiCcList::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).withAlpha (0.5f));
}

void MidiCcList::resized()
{
    const float fontHeight = (float) settings.getAppState().getProperty (StateIds::guiFontHight, 0.0);
    view.getProperties().set ("guiFontHight", juce::roundToInt (fontHeight));
    // Half the font height: 14 gives a bar 7 wide.
    view.getViewport()->setScrollBarThickness (juce::roundToInt (fontHeight * 0.5f));
    view.setBounds (getLocalBounds());
}
