// The "SENDS / MASTER" tab: the two send strips on the left with the processing-graph choice
// ("Parallel"/"Serial", the "Sends" tree's "Graph"), the five bus strips in their selectable form
// in the middle (a click makes a bus "guiActiveBus"), the bus effect panels on the right (they
// follow "guiActiveBus" themselves) and the connector line from the active bus towards "BUS FX".
// The bus meters' poll runs only while the page is showing. Message thread only.
#pragma once

#include <array>
#include "gui/kit/BottomTabBackground.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/mixer/BusArrow.h"
#include "gui/mixer/BusesMixerComp.h"
#include "gui/mixer/CompressorComp.h"
#include "gui/mixer/DistortionComp.h"
#include "gui/mixer/FilterComp.h"
#include "gui/mixer/SendComp.h"
#include "gui/mixer/TransientComp.h"

class InfoLabel;

class MasterSendsComp final : public juce::Component,
                              private juce::ValueTree::Listener
{
public:
    MasterSendsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~MasterSendsComp() override;

    SendComp& getSend (int index) noexcept          { return *sends[(size_t) juce::jlimit (0, 1, index)]; }
    BusesMixerComp& getBusesMixer() noexcept        { return busesMixer; }
    ComboBoxNormal& getGraphBox() noexcept          { return graphBox; }
    BusArrow& getArrow() noexcept                   { return arrow; }
    juce::Rectangle<float> getArrowArea() const     { return arrowArea; }
    DistortionComp& getDistortionPanel() noexcept   { return distortion; }
    TransientComp& getTransientPanel() noexcept     { return transient; }

    void resized() override;
    void visibilityChanged() override               { updatePolling(); }
    void parentHierarchyChanged() override          { updatePolling(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void placeArrow();
    void updatePolling();

    juce::ValueTree appState, sendsTree;
    BottomTabBackground background;
    std::array<std::unique_ptr<DividerLine>, 4> dividers;
    BusArrow arrow;
    juce::Rectangle<float> arrowArea;
    juce::Label sendsTitle, busFxTitle;
    std::array<std::unique_ptr<SendComp>, 2> sends;
    BusesMixerComp busesMixer;
    DistortionComp distortion;
    FilterComp filter;
    CompressorComp compressor;
    TransientComp transient;
    ComboBoxNormal graphBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSendsComp)
};
