// What the four preference tabs share: the handles they edit, the binding of a row to a
// property, and the column layout (one slot of a 26th of the tab's height per row, rows from the
// top, the space below empty). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class SkinManager;
class Settings;
class PrefPropertyBase;

class PreferencesTabBase : public juce::Component
{
public:
    explicit PreferencesTabBase (RimbaltoAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

    // Binds a row to a property of a tree (asynchronous updates), adds and shows it.
    void bindRow (PrefPropertyBase& row, juce::ValueTree& tree, const juce::Identifier& key, const juce::String& labelText);
    void addRow (juce::FlexBox& box, juce::Component& row);

    // Lays rows out as a column from the top of area; returns the height the rows took.
    float layoutRows (juce::Rectangle<int> area, const std::vector<juce::Component*>& rows);
    // The usual tab layout: the rows in the tab shrunk by a margin of 1 % of its width.
    void layoutColumn (const std::vector<juce::Component*>& rows);

protected:
    RimbaltoAudioProcessor& processor;
    SkinManager& skins;
    Settings& settings;
    juce::ValueTree prefTree;
    juce::ValueTree appState;

    float rowFlex = 1.0f;
    float gapFlex = 0.25f;
    float rowDivisor = 26.0f;
    int rowCount = 1;
};
