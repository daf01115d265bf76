// The colour picker shown in a call-out wherever a colour is chosen (pad and row colours, the
// default pad colour, favourites): a grid of the settings' swatches, a saturation-brightness
// square and a hue strip. The colour is always opaque. Every change is announced as a change
// message (the opener listens and reads getCurrentColour); setting the colour it already holds
// announces nothing. Sized 1.75h × h with h = 0.1125 × the editor height.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ColorSelector : public juce::Component,
                      public juce::ChangeBroadcaster
{
public:
    // The swatch list must outlive the selector (the settings' pad palette does).
    explicit ColorSelector (const juce::Array<juce::Colour>& swatches);
    ~ColorSelector() override;

    // The size openers give it for an editor height (147 × 84 at 750).
    static juce::Rectangle<int> getSizeForEditorHeight (int editorHeight);

    // Opens a selector showing colour in a call-out over target (in parent's coordinates),
    // sized for the editor height, with listener told of every change. Showing the colour is
    // itself announced (asynchronously, unless notification says otherwise): the opener's first
    // change message stores the colour it opened with, opaque and in its full eight-digit form.
    static void launch (const juce::Array<juce::Colour>& swatches, juce::Colour colour, juce::ChangeListener* listener,
                        juce::Component& parent, juce::Rectangle<int> target, int editorHeight,
                        juce::NotificationType notification = juce::sendNotificationAsync);

    // Adds the opener's listener. A change still waiting when the selector goes is delivered
    // then, unless the opener (when it is a component) has gone first: an editor closed while
    // the selector shows.
    void addOpener (juce::ChangeListener* listener);

    void setCurrentColour (juce::Colour colour, juce::NotificationType notification = juce::sendNotificationAsync);
    juce::Colour getCurrentColour() const noexcept { return colour; }
    float getHue() const noexcept { return h; }
    float getSaturation() const noexcept { return s; }
    float getBrightness() const noexcept { return v; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    class ColourSpaceView;
    class HueSelectorComp;
    class SwatchComponent;

    ColourSpaceView& getColourSpaceView() noexcept { return *colourSpaceView; }
    HueSelectorComp& getHueSelector() noexcept { return *hueSelector; }
    SwatchComponent& getSwatch (int index) noexcept { return *swatchComponents[index]; }
    int getNumSwatches() const noexcept { return swatchComponents.size(); }

private:
    // From the square and the strip: the new saturation and brightness, or hue, when they differ.
    void setSaturationAndBrightness (float saturation, float brightness);
    void setHue (float hue);
    void applyHsv();
    void updateViews();

    const juce::Array<juce::Colour>& swatches;
    juce::Array<juce::Component::SafePointer<juce::Component>> openers;
    juce::Colour colour { 0x00000000 };
    float h = 0.0f, s = 0.0f, v = 0.0f;
    std::unique_ptr<ColourSpaceView> colourSpaceView;
    std::unique_ptr<HueSelectorComp> hueSelector;
    juce::OwnedArray<SwatchComponent> swatchComponents;
    const int edge = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSelector)
};

// The saturation (left to right) and brightness (bottom to top) square for the current hue.
class ColorSelector::ColourSpaceView : public juce::Component
{
public:
    ColourSpaceView (ColorSelector& owner, float& h, float& s, float& v, int edge);
    ~ColourSpaceView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    // Drops the cached square when the hue changed, and places the marker.
    void updateIfNeeded();
    bool hasCachedImage() const noexcept { return colours.isValid(); }

    class ColourSpaceMarker : public juce::Component
    {
    public:
        ColourSpaceMarker();
        void paint (juce::Graphics& g) override;
    };

    ColourSpaceMarker& getMarker() noexcept { return marker; }

private:
    void updateMarker();

    ColorSelector& owner;
    float &h, &s, &v;
    float lastHue = -1.0f;
    const int edge;
    juce::Image colours;
    ColourSpaceMarker marker;
};

// The vertical hue strip, red at the top through the hues to red at the bottom.
class ColorSelector::HueSelectorComp : public juce::Component
{
public:
    HueSelectorComp (ColorSelector& owner, float& h, int edge);
    ~HueSelectorComp() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void updateMarker();

    class HueSelectorMarker : public juce::Component
    {
    public:
        HueSelectorMarker();
        void paint (juce::Graphics& g) override;
    };

    HueSelectorMarker& getMarker() noexcept { return marker; }

private:
    ColorSelector& owner;
    float& h;
    const int edge;
    HueSelectorMarker marker;
};

// One preset colour; a click picks it.
class ColorSelector::SwatchComponent : public juce::Component
{
public:
    SwatchComponent (ColorSelector& owner, int index);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    ColorSelector& owner;
    const int index;
};
