// One picture of the row-preset menu (the figure of a ready-made rhythm), drawn in the skin's
// contrast colour and, while highlighted, inverted on the button-on colour. Clicking it closes
// the menu with its id. Also the list of the 20 preset pictures and the menu of them that the
// PAD SEQ tab and the pad rows open. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

class SkinManager;

class SeqRowPresetMenuItem final : public juce::PopupMenu::CustomComponent
{
public:
    SeqRowPresetMenuItem (std::pair<const char*, int> picture, juce::ValueTree appState, SkinManager& skins);

    void paint (juce::Graphics&) override;
    void resized() override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    // The pictures of presets 1..20 in order (entry n − 1 is preset n).
    static std::vector<std::pair<const char*, int>> getRowPresetImages();
    // Adds the 20 pictures as items 1..20.
    static void addPresetItems (juce::PopupMenu& menu, juce::ValueTree appState, SkinManager& skins);

private:
    juce::ValueTree appState;
    std::unique_ptr<juce::Drawable> normal, highlighted;
};
