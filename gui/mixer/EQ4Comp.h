// The active pad's four-band equaliser as a transparent display over the spectrum: a frequency
// (20 Hz to 20.48 kHz, ten octaves) and gain (±24 dB) grid, the summed response curve, and,
// while the pointer is over it, one numbered handle per active band. Left-drag a handle for
// frequency and gain, right-drag for width, Shift-click to reset a band (it stays on; a drag
// that follows moves it on), double-click to switch bands off; a column of band buttons
// switches them on and off.
// "guiEqUpdatePlot" may come from any thread (a host moving an equaliser parameter): it is
// passed to the message thread before the curves are rebuilt. Message thread otherwise; no timers.
#pragma once

#include <atomic>
#include "gui/mixer/SectionBase.h"
#include "gui/kit/TextButton.h"

class EQ4Processor;

class EQ4Comp final : public SectionBase,
                      public juce::SettableTooltipClient,
                      private juce::AsyncUpdater
{
public:
    // A band's on/off button; hovering it also shows the handles.
    class EQActiveButton final : public TextButton
    {
    public:
        EQActiveButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, int bandIndex);
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
    };

    EQ4Comp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~EQ4Comp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override {}
    void applyPadColorToControls (bool force) override;

    // Rebuilds the summed and per-band curves from the equaliser's responses.
    void updatePlots();

    // Geometry shared by painting, hit tests and drags (plot coordinates of the component).
    juce::Rectangle<int> getPlotArea() const noexcept      { return plot; }
    float frequencyToX (float hz) const noexcept;
    float xToFrequency (float x) const noexcept;
    float gainToY (float gainFactor) const noexcept;
    float yToGain (float y) const noexcept;             // 0 at and below -24 dB
    float getHandleRadius() const noexcept                 { return handleRadius; }
    juce::Point<float> getHandlePosition (int band) const;
    EQ4Processor* getEqualiser() const noexcept             { return equaliser; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::OwnedArray<EQActiveButton> bandButtons;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;
    bool hitTestBand (int band, juce::Point<float> position);
    bool isInsidePlot (juce::Point<float> position) const;
    bool isBandActive (int band) const;
    juce::RangedAudioParameter* bandParameter (int band, const char* key) const;
    void setBandValue (int band, const char* key, float plainValue);
    void endGestures();

    EQ4Processor* equaliser = nullptr;
    juce::Rectangle<int> plot;
    float handleRadius = 5.0f;
    juce::Point<int> mouseDownPoint;
    juce::Point<float> grabOffset;
    float widthAtMouseDown = 0.707f;
    int hoveredBand = -1;
    bool bandHovered = false;
    bool pointerOver = false;
    int draggedBand = -1;
    juce::Path responsePath;
    std::array<juce::Path, 4> bandPaths;
    juce::Font labelFont;
    juce::Colour handleColour;
    std::atomic<bool> plotUpdatePending { false };
};
