/*
 * Keeps the two handles, the boundary lines and the shading lined up with the loop times they
 * stand for, and turns drags of a handle into a new sample range and a moved slice boundary.
 * updateMarkers maps times to pixels; resizing, zooming, range changes and drag steps all come
 * back to it. A press records the range it starts from, each drag step works out the result from
 * that record and may flag a merge, and the release carries the merge out. The sound is looked up
 * again at each step, because it may have been replaced in between.
 */
#include "gui/pads/SlicerMarkersOverlayComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/SkinColours.h"

SlicerMarkersOverlayComp::SlicerMarkersOverlayComp (RimbaltoAudioProcessor& p, InfoLabel& info, juce::ValueTree groupTree)
    : processor (p), skinManager (p.skinManager), slicer (p.slicerProcessor), infoLabel (info),
      model (std::move (groupTree))
{
    setLookAndFeel (&p.lookAndFeel);
    setInterceptsMouseClicks (false, true);
    model.addListener (this);

    startMarker = createStartEndMarker (UniMarker::startMarker);
    endMarker = createStartEndMarker (UniMarker::endMarker);
    for (auto* marker : { startMarker.get(), endMarker.get() })
    {
        setControlInfo (*marker, "SLICER", marker == startMarker.get() ? "Slice Start" : "Slice End");
        marker->setTooltip ("Move to marker to delete it");
        addAndMakeVisible (*marker);
    }
}

SlicerMarkersOverlayComp::~SlicerMarkersOverlayComp()
{
    model.removeListener (this);
    setLookAndFeel (nullptr);
}

std::unique_ptr<StartEndMarker> SlicerMarkersOverlayComp::createStartEndMarker (UniMarker::Type type)
{
    auto showInfo = [this] (UniMarker* marker, const juce::MouseEvent&) { infoLabel.showInfo (marker->getControlInfo()); };
    return std::make_unique<StartEndMarker> (
        processor, type, infoLabel,
        [this] (UniMarker* m, const juce::MouseEvent& e) { markerDown (m, e); },
        [this] (UniMarker* m, const juce::MouseEvent& e) { markerDrag (m, e); },
        [this] (UniMarker* m, const juce::MouseEvent& e) { markerUp (m, e); },
        showInfo,
        [] (UniMarker*, const juce::MouseEvent&) {});
}

SlicerSound* SlicerMarkersOverlayComp::getCurrentSound() const
{
    auto* live = slicer.getSlicerSound();
    // The kept pointer is only compared, never dereferenced, so it may be stale. Callers must
    // expect null at any call, even in the middle of a drag.
    return currentSound != nullptr && live == currentSound ? live : nullptr;
}

double SlicerMarkersOverlayComp::loopLength() const
{
    return slicer.totalRange.getLength();
}

void SlicerMarkersOverlayComp::setRangeEdge (double time, int edge)
{
    auto* sound = getCurrentSound();
    if (sound == nullptr)
        return;

    // An end stored below the start is read as an empty range at the start, so the code below can
    // rely on start <= end.
    double start = sound->rangeStart.load();
    double end = juce::jmax (sound->rangeEnd.load(), start);

    if (edge == 1)
    {
        // With a range of 1.0 to 2.0 s, moving the end to 0.5 gives 0.5 to 0.5: the range
        // collapses at the new time and never turns inside out.
        if (time < start)
            start = time;
        end = time;
    }
    else
    {
        if (time > end)
            end = time;
        start = time;
    }

    slicer.setSampleRange (start, end);
    updateMarkers();
}

void SlicerMarkersOverlayComp::updateMarkers()
{
    auto* sound = getCurrentSound();
    const auto visible = model.getVisibleRange();

    // The mapping below divides by the visible length, so without a usable range the handles keep
    // their old places. The repaint is still needed to remove the shading when the sound has gone.
    if (sound == nullptr || ! tavi::VisibleRangeDataModel::isUsable (visible) || getWidth() <= 0)
    {
        repaint();
        return;
    }

    const double W = getWidth(), H = getHeight(), vs = visible.getStart(), L = visible.getLength();
    markerWidth = juce::roundToInt (0.08 * H);
    startMarker->setSize (markerWidth, (int) H);
    endMarker->setSize (markerWidth, (int) H);

    const double s = sound->rangeStart.load();
    const double e = juce::jmax (sound->rangeEnd.load(), s);
    // Seconds to pixels: in a view 800 px wide that shows 1.0 to 3.0 s, a start at 1.5 s lands at
    // 800 * 0.5 / 2 = 200.
    double xs = W * (s - vs) / L, xe = W * (e - vs) / L;

    if (pressPending)
    {
        // While a press is pending the handles stay between the pixels of the loop's start and
        // end. The inner jmax keeps the limits in order, as jlimit requires, even if the loop has
        // no length.
        const double loopLeft = W * (0.0 - vs) / L, loopRight = W * (loopLength() - vs) / L;
        xs = juce::jlimit (loopLeft, juce::jmax (loopLeft, loopRight), xs);
        xe = juce::jlimit (loopLeft, juce::jmax (loopLeft, loopRight), xe);
    }

    startMarker->setTopLeftPosition (juce::roundToInt (xs), 0);
    // The end handle's right edge marks the time, so it is placed one marker width to the left;
    // markerDrag adds that width back.
    endMarker->setTopLeftPosition (juce::roundToInt (xe) - markerWidth, 0);

    const int numMarkers = sound->getNumMarkers();
    // The lines are reused while the count stays the same, so a drag only moves them. This must
    // come before the loop, which pairs line k with boundary k.
    if ((int) markerLines.size() != numMarkers)
        rebuildMarkerLines();

    for (int k = 0; k < (int) markerLines.size(); ++k)
    {
        auto& line = *markerLines[(size_t) k];
        line.setSize (1, (int) H);
        const double m = sound->getMarkerTime (k);
        if (m >= 0.0)
            line.setTopLeftPosition (juce::roundToInt (W * (m - vs) / L), 0);
    }

    repaint();
}

void SlicerMarkersOverlayComp::rebuildMarkerLines()
{
    for (auto& line : markerLines)
        removeChildComponent (line.get());
    markerLines.clear();

    auto* sound = getCurrentSound();
    const int count = sound != nullptr ? sound->getNumMarkers() : 0;
    const auto colour = getContrastColour (skinManager.getCurrentSkin());

    for (int k = 0; k < count; ++k)
    {
        auto line = std::make_unique<tavi::MarkerLine> (colour);
        line->strong = false;
        line->inset = 0.02f;
        addAndMakeVisible (*line);
        // A new child goes in front of its siblings. Behind the start handle also means behind the
        // end handle, which was added after it, so a line never covers a handle.
        line->toBehind (startMarker.get());
        markerLines.push_back (std::move (line));
    }
}

void SlicerMarkersOverlayComp::paint (juce::Graphics& g)
{
    // Ends the clamping that a press started: layouts after this paint place the handles
    // unclamped.
    pressPending = false;
    if (getCurrentSound() == nullptr)
        return;

    const int W = getWidth(), H = getHeight();
    g.setColour (skinManager.getCurrentSkin().lcdBackground.withAlpha (0.7f));
    // Either handle may be scrolled out of view, so both edges are limited to 0..W and neither
    // rectangle gets a negative width.
    g.fillRect (0, 0, juce::jmax (juce::jmin (W, startMarker->getX()), 0), H);
    const int right = juce::jmax (juce::jmin (W, endMarker->getX() + markerWidth), 0);
    g.fillRect (right, 0, W - right, H);
}

void SlicerMarkersOverlayComp::resized()
{
    updateMarkers();
}

void SlicerMarkersOverlayComp::lookAndFeelChanged()
{
    const auto colour = getContrastColour (skinManager.getCurrentSkin());
    for (auto& line : markerLines)
        line->setColour (colour);
}

void SlicerMarkersOverlayComp::visibleRangeChanged (juce::Range<double>)
{
    // A busy slicer is left alone here, so the handles and lines keep their places until a later
    // call of updateMarkers.
    if (! slicer.isBusy())
        updateMarkers();
}

//==============================================================================================
void SlicerMarkersOverlayComp::markerDown (UniMarker*, const juce::MouseEvent& e)
{
    auto* sound = getCurrentSound();
    if (sound == nullptr)
        return;

    // The range at the press stays fixed for the whole drag. Each step measures against it and not
    // against the previous step's result, so dragging back restores the old edge.
    editedStart = sound->rangeStart.load();
    editedEnd = juce::jmax (sound->rangeEnd.load(), editedStart);
    grabOffset = e.position.x;
    pressPending = true;
}

void SlicerMarkersOverlayComp::markerDrag (UniMarker* marker, const juce::MouseEvent& e)
{
    auto* sound = getCurrentSound();
    const auto visible = model.getVisibleRange();
    if (sound == nullptr || slicer.isBusy() || ! tavi::VisibleRangeDataModel::isUsable (visible) || getWidth() <= 0)
        return;

    const int n = sound->getNumMarkers();
    const int i = sound->currentSlice.load();
    if (i < 0 || i + 1 >= n)
        return;   // the selection names no slice (e.g. after all slices were removed)

    // Every step decides again, so a handle dragged onto a neighbour and away again leaves no
    // merge for markerUp.
    sliceShifted = false;
    mergePending = false;

    const double W = getWidth(), vs = visible.getStart(), L = visible.getLength();
    const double length = loopLength();
    // Slice i lies between boundaries i and i + 1, so its start may move back as far as boundary i
    // - 1. The first slice has none before it and gets its own start.
    const double previous = sound->getMarkerTime (juce::jmax (i - 1, 0));
    // The end may move on as far as boundary i + 2. For the last slice that does not exist; its
    // own end stands in and is not used as a limit below.
    const double beyond = sound->getMarkerTime (i + 1 < n - 1 ? i + 2 : i + 1);
    const double x = e.getEventRelativeTo (this).position.x;
    double newStart = editedStart, newEnd = editedEnd;

    // A boundary written back is stored in the unstretched time base.
    auto writeBoundary = [sound] (int k, double seconds)
    {
        // The lock covers both the index check and the write. With a display ratio of 2, a
        // boundary shown at 3.0 s is stored as 1.5.
        const juce::ScopedLock sl (sound->lock);
        if (juce::isPositiveAndBelow (k, (int) sound->markers.size()))
            sound->markers[(size_t) k] = seconds / sound->getDisplayRatio();
    };

    if (marker->getType() == UniMarker::startMarker)
    {
        // Taking off the grab offset gives the handle's left edge, so the start does not jump to
        // the pointer when the drag begins.
        const double t = juce::jlimit (0.0, length, vs + (x - grabOffset) * L / W);
        double g = juce::jmin (editedEnd, t);

        if (previous >= g && i > 0)
        {
            mergePending = true;     // onto the previous boundary: merge with the slice before
            sliceShifted = true;
            g = previous;
        }
        else if (g >= editedEnd)
        {
            if (n >= 3)
            {
                // Onto its own end: the slice would have no length, so it merges into its
                // neighbour instead (the one before, or the next for the first slice).
                mergePending = true;
                // From the second slice on, the slice before grows over this one, so the selection
                // must step back by one. For the first slice the next one moves down into index 0,
                // and the index stays.
                sliceShifted = i > 0;
                g = editedEnd;
            }
            else
            {
                // Two boundaries hold a single slice with no neighbour to merge into, so it keeps
                // a length of one sample, 1/44100 s at 44.1 kHz. The inner jmax prevents a
                // division by zero.
                g = juce::jmax (0.0, editedEnd - 1.0 / juce::jmax (1.0, sound->getLoop().sampleRate));
            }
        }
        else if (previous >= g)
        {
            mergePending = true;     // the loop's first boundary reached 0
        }

        writeBoundary (i, g);
        newStart = g;
        newEnd = juce::jmax (editedEnd, g);
    }
    else
    {
        // The same mapping for the handle's right edge, which is the one that marks the end.
        const double t = juce::jlimit (0.0, length, vs + (markerWidth - grabOffset + x) * L / W);
        double g = juce::jmax (editedStart, t);

        if (beyond < g && i + 1 < n - 1)
        {
            mergePending = true;     // onto the boundary after next: merge with the next slice
            g = beyond;
        }
        else if (g <= editedStart)
        {
            if (n >= 3)
            {
                mergePending = true;  // onto its own start: the next slice takes this one's place
                g = editedStart;
            }
            else
            {
                g = juce::jmin (length, editedStart + 1.0 / juce::jmax (1.0, sound->getLoop().sampleRate));
            }
        }

        writeBoundary (i + 1, g);
        newStart = editedStart;
        newEnd = juce::jmax (g, editedStart);
    }

    slicer.setSampleRange (newStart, newEnd);
    updateMarkers();
    // getControlInfo reads the time from this property, so it has to be set before the info line
    // is refreshed.
    marker->getProperties().set (UniMarker::markerTimeId,
                                 marker->getType() == UniMarker::startMarker ? newStart : newEnd);
    infoLabel.showInfo (marker->getControlInfo());
}

void SlicerMarkersOverlayComp::markerUp (UniMarker*, const juce::MouseEvent&)
{
    auto* sound = getCurrentSound();

    if (sound != nullptr)
    {
        // Boundaries 0, 1, 2, 3, 4 with slice 2 selected: dropping its start onto 1 gives 0, 1, 1,
        // 3, 4. The selection becomes 1, which names the slice from 1 to 3 once the duplicate is
        // gone.
        if (sliceShifted)
        {
            sliceShifted = false;
            if (sound->currentSlice.load() > 0)
                --sound->currentSlice;
        }

        if (mergePending && sound->getNumMarkers() >= 3)
        {
            mergePending = false;
            slicer.removeDuplicateMarkers();

            // The sample range becomes the merged slice, so what a click plays is what is shown.
            const int n = sound->getNumMarkers();
            // A merge at the end of the loop can leave the selection past the last slice, which
            // has index n - 2.
            int i = sound->currentSlice.load();
            if (i + 1 >= n)
                sound->currentSlice = i = juce::jmax (0, n - 2);
            if (i + 1 < n)
            {
                setRangeEdge (sound->getMarkerTime (i), 0);
                setRangeEdge (sound->getMarkerTime (i + 1), 1);
            }
        }
        mergePending = false;
    }

    updateMarkers();
    grabOffset = 0.0f;
}
