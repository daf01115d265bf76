// One numbered button of the layer page's strip: draws its layer's state (active, in the
// multi-selection, drag target, plain, disabled) and turns every press into one-shot signals on
// "AppState" ("layerButtonClicked", "layerButtonDelete", "layerButtonMultiSelectToggle",
// "layerButtonSelectAll") before handing the same event to the page, which interprets them.
// It never toggles itself: the page sets its toggle state. Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

class LayerToggleButton final : public TextButton
{
public:
    LayerToggleButton (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const juce::String& text);

    void setLayerIndex (int index) noexcept { layerIndex = index; }
    int getLayerIndex() const noexcept      { return layerIndex; }
    void hideValueInInfo() noexcept         { showValue = false; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    static juce::String tooltipText();

private:
    juce::ValueTree appState;
    SkinManager& skins;
    int layerIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerToggleButton)
};
