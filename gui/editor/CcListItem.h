// One row of the MIDI CC list: a group of the CC map, or one control of a group with its CC and
// a red cross that removes the assignment. Follows its node of the map tree: a change of its
// children rebuilds its rows. Message thread only.
#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

class CcListItem final : public juce::TreeViewItem,
                         private juce::ValueTree::Listener
{
public:
    CcListItem (juce::ValueTree node, const std::array<juce::Colour, 3>* colours);
    ~CcListItem() override;

    bool mightContainSubItems() override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;

    void refreshSubItems();
    void removeAssignment();

    const juce::ValueTree& getNode() const noexcept   { return node; }
    bool isGroupRow() const noexcept                  { return isGroup; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override          { childrenChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override   { childrenChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override          { childrenChanged (parent); }
    void childrenChanged (juce::ValueTree& parent);
    float viewFontHeight (float fallback) const;

    juce::ValueTree node;
    const std::array<juce::Colour, 3>* colours;
    const float crossStart = 0.92f;
    bool isGroup = false;
};
