/*
 * Keeps two ranges in a shared value tree, with a cached copy in each model for quick reading. A
 * setter updates its own cache and writes the tree; the tree then calls back every model listening
 * on it, the writer included. Each of them reads the range again and tells its own listeners, so
 * notification has a single path.
 */
#include "gui/pads/VisibleRangeDataModel.h"

#include <cmath>

namespace tavi
{

namespace
{
    // The range travels in the tree as an object, not as text, so no precision is lost.
    struct RangeObject final : juce::ReferenceCountedObject
    {
        explicit RangeObject (juce::Range<double> r) : range (r) {}
        juce::Range<double> range;
    };
}

const juce::Identifier VisibleRangeDataModel::totalRangeId { "totalRange" };
const juce::Identifier VisibleRangeDataModel::visibleRangeId { "visibleRange" };

VisibleRangeDataModel::VisibleRangeDataModel (juce::ValueTree tree)
    : groupTree (std::move (tree))
{
    // A model built on a tree already in use starts with the current ranges; no listener is called
    // for them.
    cachedTotal = readRange (groupTree, totalRangeId);
    cachedVisible = readRange (groupTree, visibleRangeId);
    groupTree.addListener (this);
}

VisibleRangeDataModel::~VisibleRangeDataModel()
{
    groupTree.removeListener (this);
}

bool VisibleRangeDataModel::isUsable (juce::Range<double> range) noexcept
{
    return std::isfinite (range.getStart()) && std::isfinite (range.getEnd()) && range.getLength() > 0.0;
}

juce::Range<double> VisibleRangeDataModel::readRange (const juce::ValueTree& tree, const juce::Identifier& key)
{
    // A missing property or another kind of value yields the empty range 0 to 0, which isUsable
    // rejects.
    if (auto* object = dynamic_cast<RangeObject*> (tree.getProperty (key).getObject()))
        return object->range;
    return {};
}

juce::var VisibleRangeDataModel::makeRangeVar (juce::Range<double> range)
{
    return juce::var (new RangeObject (range));
}

void VisibleRangeDataModel::setVisibleRange (juce::Range<double> newRange)
{
    if (! std::isfinite (newRange.getStart()) || ! std::isfinite (newRange.getEnd()))
        return;

    // With a total of 0 to 10, a request for 8 to 12 becomes 6 to 10, and -5 to 20 becomes 0 to
    // 10.
    const auto constrained = cachedTotal.constrainRange (newRange);

    // Range objects compare by identity in the tree, so rewriting equal numbers would still notify
    // everyone. The property check lets the first write through even when it equals the empty
    // cache.
    if (constrained == cachedVisible && groupTree.hasProperty (visibleRangeId))
        return;

    cachedVisible = constrained;
    groupTree.setProperty (visibleRangeId, makeRangeVar (constrained), nullptr);
}

void VisibleRangeDataModel::setTotalRange (juce::Range<double> newRange)
{
    if (! std::isfinite (newRange.getStart()) || ! std::isfinite (newRange.getEnd()))
        return;

    if (! (newRange == cachedTotal && groupTree.hasProperty (totalRangeId)))
    {
        cachedTotal = newRange;
        groupTree.setProperty (totalRangeId, makeRangeVar (newRange), nullptr);
    }

    // Must follow the new total: a visible 6 to 10 becomes 4 to 8 when the total shrinks to 0 to
    // 8. An empty visible range stays empty until setVisibleRange gives it a length.
    setVisibleRange (cachedVisible);
}

void VisibleRangeDataModel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees are reported here too and must not be taken for the group's own.
    if (tree != groupTree)
        return;

    if (property == totalRangeId)
    {
        cachedTotal = readRange (groupTree, totalRangeId);
        listeners.call ([this] (Listener& l) { l.totalRangeChanged (cachedTotal); });
    }
    else if (property == visibleRangeId)
    {
        cachedVisible = readRange (groupTree, visibleRangeId);
        listeners.call ([this] (Listener& l) { l.visibleRangeChanged (cachedVisible); });
    }
}

} // namespace tavi
