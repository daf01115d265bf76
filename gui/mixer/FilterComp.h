// The filter section of the active pad (pad page) or the active bus (sends page): the switch,
// the mode box (Analog and Ladder, 12 and 24 dB low-, band- and high-pass), cutoff, resonance and
// drive, and the response curve; dragging on the curve moves the cutoff (across) and the
// resonance (up and down). Its 50 ms timer runs only after a cutoff or resonance change, to
// redraw the curve at most once per tick. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <memory>
#include "gui/mixer/SectionBase.h"
#include "gui/mixer/FilterResponseComp.h"
#include "gui/kit/SectionBackground.h"

class FilterComp final : public SectionBase,
                         private TickTimer
{
public:
    FilterComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType);
    ~FilterComp() override;

    void attachToActiveTarget() override;
    void updateEnabledState() override;
    void targetPropertyChanged (const juce::Identifier& property) override;
    void applyPadColorToControls (bool force) override;
    void knobValueChanged (juce::Slider& knob, const char* key) override;

    // Copies the current settings into the curve (none while the filter is off) and repaints it.
    void updateResponseCurve();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;

    std::unique_ptr<SectionBackground> background;
    SectionHeader sectionHeader;
    ComboBoxNormal filterMode;
    FilterResponseComp responseCurve;
    KnobMainComp cutoff, resonance, drive;

private:
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked (juce::Button* button) override;
    void modeChosen();
    void moveParameter (juce::RangedAudioParameter* parameter, const char* key, float normalised);

    bool curveNeedsUpdate = false;
    bool isDragging = false;
    juce::Point<int> lastDragPosition;
    float dragCutoff = 0.0f, dragResonance = 0.0f;
    juce::RangedAudioParameter* cutoffParameter = nullptr;
    juce::RangedAudioParameter* resonanceParameter = nullptr;
};
