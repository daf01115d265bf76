// The maker's icon as a plain picture (about box, dialogs): the dark- or light-skin version,
// fitted into the component keeping its proportions, at a given opacity over an optional fill.
// Rebuilt on every skin change. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SkinManager.h"

class RimbaltoAudioProcessor;

class TavimoraImage : public juce::Component,
                      public SkinManager::Listener
{
public:
    // A transparent-black background draws no fill.
    explicit TavimoraImage (RimbaltoAudioProcessor& processor, float logoAlpha = 1.0f,
                            juce::Colour backgroundColour = juce::Colours::transparentBlack);
    ~TavimoraImage() override;

    void updateLogo();
    void skinChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setBackgroundColour (juce::Colour colour);
    const juce::Drawable* getLogo() const noexcept { return logo.get(); }

private:
    SkinManager& skinManager;
    std::unique_ptr<juce::Drawable> logo;
    juce::Colour backgroundColour;
    float logoAlpha = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavimoraImage)
};
