// The kit's combo box: a JUCE combo box that reacts to the wheel, never takes keyboard focus
// and feeds the info line with its object, function and current text. It keeps the tree handle
// its owner gives it. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/ControlInfo.h"

class InfoLabel;

class ComboBoxNormal : public juce::ComboBox
{
public:
    ComboBoxNormal (juce::ValueTree tree, InfoLabel* infoLabel);

    virtual ControlInfo& getControlInfo();
    void mouseMove (const juce::MouseEvent& e) override;

    juce::ValueTree& getTree() noexcept { return tree; }

private:
    juce::ValueTree tree;
    InfoLabel* infoLabel = nullptr;
    ControlInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxNormal)
};
