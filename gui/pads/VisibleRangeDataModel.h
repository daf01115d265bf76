// The time window shared by one group of waveform views (waveform, ruler, play head, markers):
// the total range (0 to the sample's length in seconds) and the visible range, both kept in the
// group's "VisibleRange" tree, which its owner creates and never saves. Each view builds its own
// model on that tree; a change made through any model reaches the listeners of all of them. The
// visible range always lies inside the total range. Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tavi
{

class VisibleRangeDataModel final : private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void totalRangeChanged (juce::Range<double>) {}
        virtual void visibleRangeChanged (juce::Range<double>) {}
    };

    static const juce::Identifier totalRangeId, visibleRangeId;

    explicit VisibleRangeDataModel (juce::ValueTree groupTree);
    ~VisibleRangeDataModel() override;

    juce::Range<double> getTotalRange() const noexcept    { return cachedTotal; }
    juce::Range<double> getVisibleRange() const noexcept  { return cachedVisible; }

    // The range moved (keeping its length) into the total range, or the total range when longer.
    void setVisibleRange (juce::Range<double> newRange);
    // Then the visible range is constrained again into the new total range.
    void setTotalRange (juce::Range<double> newRange);

    void addListener (Listener* listener)       { listeners.add (listener); }
    void removeListener (Listener* listener)    { listeners.remove (listener); }

    juce::ValueTree getGroupTree() const        { return groupTree; }

    // A view's mapping is usable: a finite range of positive length.
    static bool isUsable (juce::Range<double> range) noexcept;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    static juce::Range<double> readRange (const juce::ValueTree& tree, const juce::Identifier& key);
    static juce::var makeRangeVar (juce::Range<double> range);

    juce::ValueTree groupTree;
    juce::Range<double> cachedTotal, cachedVisible;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (VisibleRangeDataModel)
};

} // namespace tavi
