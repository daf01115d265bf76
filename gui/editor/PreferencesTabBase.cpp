/*
 * Gives the preference tabs their background, the binding of rows to tree properties and a shared
 * column layout. layoutRows resets rowCount, addRow raises it, and the count then sets the height
 * used, so rows keep their size whatever their number while the area has room.
 */
#include "gui/editor/PreferencesTabBase.h"
#include "gui/editor/PrefPropertyBase.h"
#include "core/RimbaltoAudioProcessor.h"

PreferencesTabBase::PreferencesTabBase (RimbaltoAudioProcessor& p)
    : processor (p),
      skins (p.skinManager),
      settings (p.settings),
      prefTree (p.getPrefTree()),
      appState (p.getAppState())
{
}

void PreferencesTabBase::paint (juce::Graphics& g)
{
    g.fillAll (skins.getCurrentSkin().tabBackground);
}

void PreferencesTabBase::bindRow (PrefPropertyBase& row, juce::ValueTree& tree, const juce::Identifier& key,
                                  const juce::String& labelText)
{
    // No undo manager is passed, and false makes outside changes arrive asynchronously.
    row.bind (tree.getPropertyAsValue (key, nullptr, false), labelText);
    addAndMakeVisible (row);
}

void PreferencesTabBase::addRow (juce::FlexBox& box, juce::Component& row)
{
    box.items.add (juce::FlexItem (row).withFlex (rowFlex));
    box.items.add (juce::FlexItem().withFlex (gapFlex));
    ++rowCount;
}

float PreferencesTabBase::layoutRows (juce::Rectangle<int> area, const std::vector<juce::Component*>& rows)
{
    // Starts at 1 for the blank row at the top; three rows make 4, so the height is 4 / rowDivisor
    // of the tab's, unless the area is smaller.
    rowCount = 1;
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (juce::FlexItem().withFlex (rowFlex));
    for (auto* row : rows)
        addRow (box, *row);
    box.items.add (juce::FlexItem().withFlex (gapFlex));

    const float height = juce::jmin ((float) area.getHeight(), (float) rowCount * (float) getHeight() / rowDivisor);
    box.performLayout (juce::Rectangle<float> ((float) area.getX(), (float) area.getY(), (float) area.getWidth(), height));
    return height;
}

void PreferencesTabBase::layoutColumn (const std::vector<juce::Component*>& rows)
{
    const int m = juce::roundToInt ((float) getWidth() * 0.01f);
    layoutRows (getLocalBounds().reduced (m), rows);
}
