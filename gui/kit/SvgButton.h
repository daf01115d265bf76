// An icon button drawn from an embedded white SVG, recoloured with the skin: idle icons in the
// button's text colour, hovered ones in the accent colour (mainColor, or a pad colour an owner
// sets), pressed ones in that accent brighter (light skins) or darker (dark skins), disabled ones
// faded; an optional second SVG for the on state. Subclasses with an icon kind (mute, solo,
// sequencer rows) build their five images from the skin's icon sets instead. Every skin change
// rebuilds the images. Carries ButtonExtra (info line, learn menu, parameter binding).
// Message thread only; no timers.
#pragma once

#include "gui/kit/ButtonExtra.h"
#include "gui/kit/SkinManager.h"

class SvgButton : public juce::DrawableButton,
                  public ButtonExtra,
                  public SkinManager::Listener
{
public:
    // An icon from SVG data (and an optional on-state icon). With deferImages a subclass builds
    // the images itself after construction.
    SvgButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType,
               const char* svgData, int svgSize, const char* onSvgData = nullptr, int onSvgSize = 0,
               bool deferImages = false);

    // An icon from the skin's icon set iconKind (1 mute, 2 solo, 3 to 13 sequencer rows), drawn
    // by the subclass.
    SvgButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType,
               int iconKind, bool deferImages);

    ~SvgButton() override;

    juce::Rectangle<float> getImageBounds() const override;
    virtual void updateImages();
    // Tints the hovered and pressed icon (and the on colour of the background) with a colour.
    virtual void setIconColour (juce::Colour colour);

    void skinChanged() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getIconKind() const noexcept { return iconKind; }
    juce::Colour getIconColour() const noexcept { return iconColour; }
    const juce::Drawable* getOnImage() const noexcept { return normalOn.get(); }

protected:
    // Hands the five images to the drawable button (normal, over, down, disabled, normal-on).
    void handImagesToButton();
    // Copies the five images of the current skin's icon set of this button's kind, then hands
    // them to the button (the buttons built with an icon kind).
    void useSkinIconSet();
    // The five drawables parsed from SVG data (empty when the data is no SVG).
    static std::unique_ptr<juce::Drawable> parseSvg (const char* data, int size);

    juce::Colour iconColour, pressedIconColour;
    std::unique_ptr<juce::Drawable> normalImage, overImage, downImage, disabledImage, normalOn;
    float imageInset = 2.0f;
    ButtonOutlineAlphas outlineAlphas;
    const char* svgData = nullptr;
    int svgSize = 0;
    const char* onSvgData = nullptr;
    int onSvgSize = 0;
    int iconKind = 0;

private:
    void initialise (const char* controlName, bool deferImages);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgButton)
};
