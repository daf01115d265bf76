/*
 * Shows the loaded loop as a waveform under a ruler, with a play head and a marker overlay, and
 * turns mouse gestures into slice selection, audition, new markers, drags to pads, panning and
 * zooming. Calling refresh() takes the sound and its ranges from the slicer into the overlay and
 * the range model; later view changes come back through visibleRangeChanged() and are stored in
 * the slicer. Mouse handling and the timer go through loadedSound(), so without a sound or a
 * usable range they leave the loop alone. A press records the range and time under the pointer,
 * and mouseDrag() works from those values.
 */
#include "gui/pads/SlicerEditorComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"

SlicerEditorComp::SlicerEditorComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel, std::function<float()> getPlayPosition)
    : appState (p.getAppState()), prefTree (p.getPrefTree()), skinManager (p.skinManager), slicer (p.slicerProcessor),
      waveformView (p, groupTree),
      ruler (p, groupTree),
      playHead (p, groupTree, std::move (getPlayPosition)),
      markersOverlay (p, infoLabel, groupTree)
{
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (waveformView);
    addAndMakeVisible (ruler);
    addAndMakeVisible (playHead);
    addAndMakeVisible (markersOverlay);
    markersOverlay.setAlwaysOnTop (true);
    prefTree.addListener (this);
    model.addListener (this);
    addChildComponent (dragComp);

    // 0 hides the play head, 1 lays it over the ruler and 2 over the waveform; placePlayHead()
    // turns the value into bounds.
    playHeadPlacement = (int) prefTree.getProperty (StateIds::PlayheadVisibility, 0);
    playHead.setVisible (playHeadPlacement != 0);
    setOpaque (true);
    setTooltip ("Drag slice to pad, CTRL + drag all to the right of the drawn one, Shift + Left-click to add new marker");
    startTimer (30);
}

SlicerEditorComp::~SlicerEditorComp()
{
    // The timer and both listeners go first, so no callback reaches a half-destroyed editor. The
    // look-and-feel belongs to the processor and has to be detached before this component dies.
    stopTimer();
    model.removeListener (this);
    prefTree.removeListener (this);
    setLookAndFeel (nullptr);
}

// The sound comes from the overlay, not from the slicer, so it is null until refresh() has handed
// one over, and also while the model's visible range is unusable.
SlicerSound* SlicerEditorComp::loadedSound() const
{
    auto* sound = markersOverlay.getCurrentSound();
    return sound != nullptr && tavi::VisibleRangeDataModel::isUsable (model.getVisibleRange()) ? sound : nullptr;
}

//==============================================================================================
void SlicerEditorComp::refresh()
{
    if (auto* sound = slicer.getSlicerSound(); sound != nullptr && tavi::VisibleRangeDataModel::isUsable (slicer.totalRange))
    {
        markersOverlay.setCurrentSound (sound);
        // With keepRange off, visibleRangeChanged() does not write to slicer.viewRange. Otherwise
        // a notification caused by the new total range could overwrite the saved view before the
        // next line reads it.
        keepRange = false;
        model.setTotalRange (slicer.totalRange);
        model.setVisibleRange (tavi::VisibleRangeDataModel::isUsable (slicer.viewRange) ? slicer.viewRange : slicer.totalRange);
        keepRange = true;
        waveformView.setVisible (true);
        waveformView.repaint();
        ruler.setVisible (true);
        markersOverlay.setVisible (true);
        return;
    }

    // Nothing to show (no loop, or one of no length): nothing is drawn and the mouse is ignored.
    waveformView.setVisible (slicer.getSlicerSound() == nullptr);
    waveformView.repaint();
    ruler.setVisible (false);
    // Clearing the overlay's sound makes loadedSound() return null, which is what turns the mouse
    // handlers off.
    markersOverlay.setCurrentSound (nullptr);
    markersOverlay.setVisible (false);
}

void SlicerEditorComp::updateMarkers()     { markersOverlay.updateMarkers(); }
void SlicerEditorComp::repaintWaveform()   { waveformView.repaint(); }

void SlicerEditorComp::selectCurrentSlice()
{
    auto* sound = loadedSound();
    if (sound == nullptr)
        return;

    // Slice i lies between markers i and i + 1, so n markers bound n - 1 slices. With 5 markers,
    // slice 3 is the last valid one; index 4 has no end marker and is ignored.
    const int n = sound->getNumMarkers();
    const int i = sound->currentSlice.load();
    if (n < 2 || i < 0 || i + 1 >= n)
        return;

    markersOverlay.setRangeEdge (sound->getMarkerTime (i), 0);
    markersOverlay.setRangeEdge (sound->getMarkerTime (i + 1), 1);
}

void SlicerEditorComp::audition (float velocity)
{
    // The clamp matters because mouseDown() derives the velocity from the pointer's height, which
    // can give a value outside 0 to 1.
    slicer.synth.noteOn (1, 1, juce::jlimit (0.0f, 1.0f, velocity));
}

//==============================================================================================
void SlicerEditorComp::mouseDown (const juce::MouseEvent& e)
{
    appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    // Stays false when the press is refused, so the drag that follows is ignored as well.
    pressUsable = false;

    auto* sound = loadedSound();
    if (sound == nullptr || slicer.isBusy())
        return;

    rangeAtPress = model.getVisibleRange();
    const double vs = rangeAtPress.getStart(), L = rangeAtPress.getLength();

    if (e.mods.isLeftButtonDown())
    {
        const int overlayWidth = markersOverlay.getWidth();
        if (overlayWidth <= 0)
            return;

        pressUsable = true;
        const double x = e.getEventRelativeTo (&markersOverlay).position.x;
        // Maps pixels to seconds: with 2 to 6 s visible on an 800 pixel overlay, x = 200 gives 2 +
        // 200 * 4 / 800 = 3 s.
        anchorTime = vs + x * L / overlayWidth;

        if (e.mods.isShiftDown())
        {
            const int n = sound->getNumMarkers();
            // k becomes the first marker strictly later than the press, or stays -1 if there is
            // none.
            int k = -1;
            for (int j = 0; j < n; ++j)
                if (sound->getMarkerTime (j) > anchorTime) { k = j; break; }

            // At or after the last boundary, or before the loop's start, nothing is added; before
            // the first boundary the new one becomes the first.
            if (k < 0 || anchorTime < 0.0)
                return;

            // Read before the insertion, because index k then belongs to the new marker. With
            // markers at 0, 1 and 2 s, a press at 1.5 s gives k = 2, and the selected slice runs
            // from 1.5 s to the old boundary at 2 s.
            const double oldBoundary = sound->getMarkerTime (k);
            sound->insertSliceMarker (k, anchorTime);
            markersOverlay.setRangeEdge (oldBoundary, 1);
            markersOverlay.setRangeEdge (anchorTime, 0);
            sound->currentSlice = k;
            markersOverlay.updateMarkers();
            audition (0.6f);
            return;
        }

        // A press inside the selection keeps it and just plays it again. The end is exclusive, so
        // a press exactly on it looks up the slice there instead; an inverted range counts as
        // empty.
        const double s = sound->rangeStart.load(), end = juce::jmax (sound->rangeEnd.load(), s);
        if (! (s <= anchorTime && anchorTime < end))
        {
            const auto slice = sound->findSliceAt (anchorTime);
            if (slice.getStart() == slice.getEnd())
                return;
            markersOverlay.setRangeEdge (slice.getEnd(), 1);
            markersOverlay.setRangeEdge (slice.getStart(), 0);
        }

        // Higher presses play louder: in a 200 pixel high editor, y = 50 gives a velocity of 0.75.
        audition (1.0f - (float) e.position.y / (float) juce::jmax (1, getHeight()));
        return;
    }

    if (e.mods.isMiddleButtonDown() && getWidth() > 0)
    {
        pressUsable = true;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        anchorTime = vs + e.position.x * L / getWidth();
    }
}

// Fills dragComp with the slices to drag and returns how many it holds; 0 tells mouseDrag() not to
// start a drag.
int SlicerEditorComp::fillDragSlices (bool allFromSelected)
{
    dragComp.slices.clear();
    auto* sound = loadedSound();
    if (sound == nullptr)
        return 0;

    const int n = sound->getNumMarkers();
    const int i = sound->currentSlice.load();
    if (i < 0 || i + 1 >= n)
        return 0;   // the selection names no slice: nothing to drag

    // With 9 markers and slice 3 selected, dragging all takes 9 - 1 - 3 = 5 slices, the selected
    // one included, up to maxSlices.
    const int count = juce::jmin (allFromSelected ? n - 1 - i : 1, SliceDragComp::maxSlices);
    slicer.buildSliceInfos (count, dragComp.slices, true);
    return (int) dragComp.slices.size();
}

juce::Image SlicerEditorComp::makeDragImage (int count)
{
    const auto& skin = skinManager.getCurrentSkin();
    const int width = juce::jmax (1, juce::roundToInt (0.075 * getWidth()));
    const int height = juce::jmax (1, juce::roundToInt (0.3 * getHeight()));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (skin.mainBackground);

    if (auto* sound = loadedSound())
    {
        const double s = sound->rangeStart.load(), e = juce::jmax (sound->rangeEnd.load(), s);
        if (e > s)
        {
            g.setColour (skin.mainColor);
            slicer.waveform.drawChannels (g, image.getBounds().reduced (juce::roundToInt (0.1 * height)), s, e, 1.0f);
        }
    }

    // Fades the background and waveform before the count is drawn, so the number itself stays
    // fully opaque.
    image.multiplyAllAlphas (0.6f);

    if (count >= 2)
    {
        g.setColour (skin.seMarkerColor);
        // The look-and-feel must derive from LookAndFeel_V2, as a failed cast to a reference
        // throws.
        auto font = dynamic_cast<juce::LookAndFeel_V2&> (getLookAndFeel()).getPopupMenuFont();
        g.setFont (font.withHeight (0.4f * (float) height));
        g.drawText (juce::String (count), image.getBounds(), juce::Justification::topRight, true);
    }
    return image;
}

void SlicerEditorComp::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressUsable || loadedSound() == nullptr)
        return;

    if (e.mods.isMiddleButtonDown())
    {
        if (getWidth() <= 0)
            return;
        const double L = rangeAtPress.getLength();
        // Computed from the range at the press rather than the current one, so the grabbed time
        // stays under the pointer. If 3 s was grabbed in a 4 s view 800 pixels wide, moving to x =
        // 400 gives a start of 3 - 400 * 4 / 800 = 1 s.
        const double start = anchorTime - e.position.x * L / getWidth();
        model.setVisibleRange ({ start, juce::jmax (start + L, start) });
        return;
    }

    if (! e.mods.isLeftButtonDown() || (bool) appState.getProperty (StateIds::isDragAlreadyStarted, false)
        || e.getDistanceFromDragStart() < dragThresholdPixels)
        return;

    // Set before the slices are gathered, so each press makes one attempt at most, even if there
    // is nothing to drag; the next mouseDown() resets it.
    appState.setProperty (StateIds::isDragAlreadyStarted, true, nullptr);
    const int count = fillDragSlices (e.mods.isCommandDown());
    if (count == 0)
        return;

    dragComp.setTopLeftPosition (e.getPosition());
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Passing dragComp as the source component lets a drop target reach the slice list through it.
    container->startDragging (SliceDragComp::description, &dragComp, juce::ScaledImage (makeDragImage (count)),
                              false, nullptr, &e.source);
}

void SlicerEditorComp::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SlicerEditorComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* sound = loadedSound();
    if (sound == nullptr || ! e.mods.isAltDown() || e.originalComponent != &ruler)
        return;

    // Alt and a double-click on the ruler zoom the view to the selected range; an empty selection
    // changes nothing.
    const double s = sound->rangeStart.load();
    const double end = juce::jmax (sound->rangeEnd.load(), s);
    if (end > s)
        model.setVisibleRange ({ s, end });
}

void SlicerEditorComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (loadedSound() == nullptr || getWidth() <= 0)
        return;

    const auto visible = model.getVisibleRange();
    const double vs = visible.getStart(), L = visible.getLength();
    const auto local = e.getEventRelativeTo (this).position;
    // One full wheel unit halves or doubles the visible length, and the time under the pointer
    // keeps its place. For a view of 2 to 6 s, x = 200 of 800 and deltaY = 1, the new length is 2
    // s and the start 3 - 200 * 2 / 800 = 2.5 s.
    const double factor = std::pow (2.0, (double) wheel.deltaY);
    const double newLength = juce::jmax (L / factor, minVisibleLength);
    const double pointerTime = vs + local.x * L / getWidth();
    const double start = pointerTime - local.x * newLength / getWidth();
    model.setVisibleRange ({ start, juce::jmax (start + newLength, start) });
}

void SlicerEditorComp::paint (juce::Graphics& g)
{
    g.fillAll (skinManager.getCurrentSkin().lcdBackground);
}

void SlicerEditorComp::resized()
{
    const auto b = getLocalBounds();
    const int W = b.getWidth(), H = b.getHeight();
    // At 1000 by 200 both margins are 10: the ruler takes the top 20 pixels, the waveform starts
    // at y = 30 and is 160 high, and the overlay covers y = 20 down to the bottom edge.
    const int mw = juce::roundToInt (0.01 * W), mh = juce::roundToInt (0.05 * H);
    const int hr = juce::jmin (H, 2 * mh);
    ruler.setBounds (b.getX() + mw, b.getY(), juce::jmax (0, W - 2 * mw), hr);
    waveformView.setBounds (b.getX() + mw, b.getY() + hr + mh, juce::jmax (0, W - 2 * mw), juce::jmax (0, H - hr - 2 * mh));
    // Has to follow the ruler and waveform layout, since it copies the bounds of one of them.
    placePlayHead();
    markersOverlay.setBounds (b.getX() + mw, b.getY() + hr, juce::jmax (0, W - 2 * mw), juce::jmax (0, H - hr));
    dragComp.setBounds (0, 0, 50, 25);
}

void SlicerEditorComp::placePlayHead()
{
    if (playHeadPlacement == 2)
        playHead.setBounds (waveformView.getBounds());
    else if (playHeadPlacement == 1)
        playHead.setBounds (ruler.getBounds());
}

void SlicerEditorComp::timerCallback()
{
    if (markersOverlay.pressPending)
    {
        markersOverlay.pressPending = false;
        repaint();
    }

    auto* sound = loadedSound();
    if (sound == nullptr || ! sound->playAllSlices.load() || ! sound->sliceChanged.load()
        || sound->getNumMarkers() < 2 || slicer.synth.blocked.load())
        return;

    // Cleared before selecting, so a slice change that arrives meanwhile is picked up on the next
    // tick. While the synth is blocked the flag stays set and the selection catches up later.
    sound->sliceChanged.exchange (false);
    selectCurrentSlice();
}

void SlicerEditorComp::visibleRangeChanged (juce::Range<double> newRange)
{
    // Remembers the user's zoom and scroll position, which the next refresh() restores.
    if (loadedSound() != nullptr && keepRange)
        slicer.viewRange = newRange;
    repaint();
}

void SlicerEditorComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == prefTree && property == StateIds::PlayheadVisibility)
    {
        playHeadPlacement = (int) prefTree.getProperty (StateIds::PlayheadVisibility, 0);
        playHead.setVisible (playHeadPlacement != 0);
        // The play head may still have the bounds of its former placement, so it is laid out again
        // without waiting for a resize.
        placePlayHead();
        repaint();
    }
}
