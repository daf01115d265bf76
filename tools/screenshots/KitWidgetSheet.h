// A sheet of the widget kit's own controls in their states: text and icon buttons enabled,
// disabled, on, hovered and pressed; the logos and the maker's picture; vector and picture
// knobs (plain, bidirectional, disabled), the knob block, text and curve sliders; the MIDI light
// off and lit, the host tempo, the alert, section headers with and without their switch, combo
// boxes; the backgrounds, the shadow line, the drop area, the colour selector and a call-out
// holding one. Only for the screenshot tool.
#pragma once

#include <memory>
#include <vector>
#include "core/RimbaltoAudioProcessor.h"

class KitWidgetSheet final : public juce::Component
{
public:
    explicit KitWidgetSheet (RimbaltoAudioProcessor& processor);
    ~KitWidgetSheet() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    struct Placed
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;   // at 1200 × 750
    };

    juce::Rectangle<int> scaled (juce::Rectangle<int> at100) const;

    template <typename ComponentType>
    ComponentType& place (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds);
    void caption (const juce::String& text, juce::Rectangle<int> bounds);

    RimbaltoAudioProcessor& processor;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<Placed> placed;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    std::unique_ptr<juce::Component> callOutContent;
    std::unique_ptr<juce::Component> callOut;
};
