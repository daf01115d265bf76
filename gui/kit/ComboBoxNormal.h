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

    // A grouped menu shown instead of the item list when the box opens; choosing an entry selects
    // the item of the same id. An empty menu brings the item list back.
    void setPopupMenu (const juce::PopupMenu& menu)     { popupMenu = menu; }
    juce::PopupMenu& getPopupMenu() noexcept             { return popupMenu; }
    void showPopup() override;

    // The routing menu of pad and bus outputs: "Master" (id 1); with buses a "Buses" submenu
    // ("Bus 1".."Bus 4", ids 2-5); then "Direct Out" with the 16 host outputs (next ids),
    // disabled in the standalone application, which has one output.
    void addOutputRoutingItems (bool withBuses);
    // The item list of a pad's or bus's output box: host output 1 reads "Direct Out 1", not
    // "Master", so the two routings look different.
    static juce::StringArray outputItemTexts (bool withBuses);

private:
    juce::ValueTree tree;
    juce::PopupMenu popupMenu;
    InfoLabel* infoLabel = nullptr;
    ControlInfo info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxNormal)
};
