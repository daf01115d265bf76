// The base of the flat panel backgrounds (header, effect sections): a rounded rectangle with a
// vertical gradient from the panel colour brightened at the top to it darkened at the bottom.
// Subclasses pick the skin colour. It never takes mouse clicks. Message thread only; no timers.
// It keeps the gradient's colour of each of its rows (a few bytes per row).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class RimbaltoAudioProcessor;
class SkinManager;

class BackgroundBase : public juce::Component
{
public:
    explicit BackgroundBase (RimbaltoAudioProcessor& processor);
    ~BackgroundBase() override;

    // Takes the panel colour from the current skin (subclasses; also run from their constructors,
    // since the look-and-feel arrives while only this base exists).
    virtual void updateColour() {}

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

protected:
    SkinManager& skinManager;
    juce::Colour backgroundColour;
    juce::ColourGradient gradient;

private:
    // The gradient's colour of each row, for the gradient they were taken from.
    std::vector<juce::Colour> rowColours;
    juce::ColourGradient rowGradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundBase)
};
