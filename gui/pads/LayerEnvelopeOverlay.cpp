/*
 * Edits a layer's start and end markers and its envelope through draggable child components laid
 * over the waveform. The work is done on a local copy, envelope, and two time ranges: markers,
 * from start to end, and body, from the second node to the second-last one. captureRanges reads
 * both ranges from the sound and the copy, the gesture code changes them, and layoutMarkers places
 * the components and runs updateEnvelope, which hands the copy back to the sound when asked.
 * reloadMarkers joins the first and last of these steps, so it overwrites range changes that have
 * not yet reached the sound or the copy. Times turn into pixels through the model's visible range,
 * and the callback for a changed range also selects the layer being edited.
 */
#include "gui/pads/LayerEnvelopeOverlay.h"

#include <vector>

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/kit/InfoLabel.h"

namespace
{
// Looking up, learning and removing a MIDI CC must all pass this same group, or the menu would
// show a different assignment from the one it changes.
constexpr int layerCcGroup = 2;
}

LayerEnvelopeOverlay::LayerEnvelopeOverlay (RimbaltoAudioProcessor& p, InfoLabel& info, juce::ValueTree groupTree)
    : processor (p), infoLabel (info), appState (p.getAppState()), model (groupTree)
{
    // This triggers lookAndFeelChanged while gridLines is still empty, so the lines below get
    // their first colour from the constructor argument instead.
    setLookAndFeel (&p.lookAndFeel);
    setInterceptsMouseClicks (true, true);
    model.addListener (this);

    const auto contrast = p.skinManager.getCurrentSkin().lightTheme ? juce::Colours::black : juce::Colours::white;
    // One line per quarter beat with every fourth one strong, so strong lines mark whole beats and
    // the 128 lines span 32 beats from the start marker.
    for (int i = 0; i < 128; ++i)
    {
        auto line = std::make_unique<tavi::MarkerLine> (contrast);
        line->inset = 0.11f;
        line->strong = i % 4 == 0;
        addAndMakeVisible (*line);
        gridLines.push_back (std::move (line));
    }

    // All markers share these five callbacks; the handlers tell the markers apart by getType and,
    // for nodes and curve handles, by nodeIndex.
    auto pressed  = [this] (UniMarker* m, const juce::MouseEvent& e) { markerPressed (m, e); };
    auto dragged  = [this] (UniMarker* m, const juce::MouseEvent& e) { markerDragged (m, e); };
    auto released = [this] (UniMarker* m, const juce::MouseEvent& e) { markerReleased (m, e); };
    auto entered  = [this] (UniMarker* m, const juce::MouseEvent&) { showMarkerInfo (m); };
    auto exited   = [this] (UniMarker*, const juce::MouseEvent&) { repaintRequest = true; };

    startMarker = std::make_unique<StartEndMarker> (p, UniMarker::startMarker, info, pressed, dragged, released, entered, exited);
    endMarker = std::make_unique<StartEndMarker> (p, UniMarker::endMarker, info, pressed, dragged, released, entered, exited);
    for (auto* marker : { startMarker.get(), endMarker.get() })
    {
        marker->getProperties().set ("controlInfoObject", "LAYER");
        marker->getProperties().set ("controlInfoFunc", marker == startMarker.get() ? "Sample Start" : "Sample End");
        marker->setTooltip ("Right-click to view menu");
        addAndMakeVisible (*marker);
    }
    // The full pool is built once and its index equals the envelope node index. Adding or deleting
    // a node therefore just shows, hides and moves components, and a marker is never destroyed
    // inside its own mouse callback.
    for (int i = 0; i < LayerEnvelopeSnapshot::maxNodes; ++i)
    {
        handles.push_back (std::make_unique<MSEGNode> (p, i, UniMarker::curveHandle, info, pressed, dragged, released, entered, exited));
        handles.back()->getProperties().set ("controlInfoObject", "LAYER");
        handles.back()->getProperties().set ("controlInfoFunc", "Curve on Segment");
        addChildComponent (*handles.back());
        nodes.push_back (std::make_unique<MSEGNode> (p, i, UniMarker::envelopeNode, info, pressed, dragged, released, entered, exited));
        nodes.back()->getProperties().set ("controlInfoObject", "LAYER");
        nodes.back()->getProperties().set ("controlInfoFunc", "Segment");
        addChildComponent (*nodes.back());
    }

    setTooltip ("Mouse-wheel to zoom, Middle-drag to move left/right, " + juce::String ("CTRL")
                + " + Left/Right-click set Start/End, " + juce::String ("ALT")
                + " + drag to move selection, Shift + Left-click to add MSEG segment, Right - click to view menu");
}

LayerEnvelopeOverlay::~LayerEnvelopeOverlay()
{
    // Both calls belong in the destructor body: the listener must be gone before the members are,
    // and clearing the look can call lookAndFeelChanged, which still walks gridLines.
    model.removeListener (this);
    setLookAndFeel (nullptr);
}

// Null while no layer is selected or the layer has no sound, so callers test the result each time
// instead of keeping it.
LayerSound* LayerEnvelopeOverlay::getSound() const
{
    return layer != nullptr ? layer->getLayerSound() : nullptr;
}

// Replaces the working copy, including edits not handed over, and leaves it as it is when there is
// no sound. It moves no component; reloadMarkers does that.
void LayerEnvelopeOverlay::copyEnvelopeFromSound()
{
    if (auto* sound = getSound())
        sound->copyEnvelopeSnapshot (envelope);
}

// Linear map without clamping: with 2 to 6 s visible over 800 pixels, 3 s gives (3 - 2) * 800 / 4
// = 200, and times out of view give positions below 0 or beyond the width. An unusable range gives
// 0 and so avoids dividing by its length.
double LayerEnvelopeOverlay::timeToX (double t) const
{
    const auto visible = model.getVisibleRange();
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return 0.0;
    return (t - visible.getStart()) * getWidth() / visible.getLength();
}

// Inverse of timeToX: in the same view x = 200 gives 2 + 200 * 4 / 800 = 3 s. Before the first
// layout the width is 0, and the left edge's time is returned instead of dividing by it.
double LayerEnvelopeOverlay::xToTime (double x) const
{
    const auto visible = model.getVisibleRange();
    if (getWidth() <= 0)
        return visible.getStart();
    return visible.getStart() + x * visible.getLength() / getWidth();
}

void LayerEnvelopeOverlay::captureRanges()
{
    auto* sound = getSound();
    if (sound == nullptr)
        return;
    const auto [start, end] = sound->getMarkersSeconds();
    markers = { start, end };
    const int n = envelope.nodeCount;
    // Four nodes are the least that give both a body start and a body end: start, body start, body
    // end, end. With fewer, body fills the whole marker range and both lengths come out as 0.
    if (n >= 4)
    {
        body = body.withStart (start + envelope.nodes[0].length);
        // Without the jmax, an end before the body start would make withEnd pull the start down
        // with it.
        body = body.withEnd (juce::jmax (body.getStart(), (double) envelope.nodes[(size_t) (n - 2)].position));
    }
    else
    {
        body = { start, end };
    }
    attackLength = juce::jmax (body.getStart() - markers.getStart(), 0.0);
    releaseLength = juce::jmax (markers.getEnd() - body.getEnd(), 0.0);
}

// Use this after changing envelope nodes or the view. Code that has just set markers or body
// itself calls layoutMarkers directly, because captureRanges would replace those values.
void LayerEnvelopeOverlay::reloadMarkers (bool handOver)
{
    if (getSound() == nullptr)
        return;
    captureRanges();
    layoutMarkers (handOver);
}

// Places everything from markers and body as they stand, without asking the sound for them again.
// With handOver set, the resulting envelope also goes to the sound.
void LayerEnvelopeOverlay::layoutMarkers (bool handOver)
{
    startMarker->setSize (markerSize, getHeight());
    endMarker->setSize (markerSize, getHeight());
    double xs = timeToX (markers.getStart()), xe = timeToX (markers.getEnd());
    // During a marker gesture the two markers are drawn within the layer's total range. Just the
    // pixel positions are limited here, the times in markers stay untouched; the jmax keeps
    // jlimit's upper bound from falling below its lower one.
    if (repaintRequest && layer != nullptr)
    {
        const double low = timeToX (layer->totalRange.getStart()), high = timeToX (layer->totalRange.getEnd());
        xs = juce::jlimit (low, juce::jmax (low, high), xs);
        xe = juce::jlimit (low, juce::jmax (low, high), xe);
    }
    startMarker->setTopLeftPosition (juce::roundToInt (xs), 0);
    // The end marker shows its time at its right edge, the start marker at its left. With an end
    // at x = 500 and a markerSize of 17 the component starts at 483.
    endMarker->setTopLeftPosition (juce::roundToInt (xe) - markerSize, 0);
    placeGridLines (false);
    updateEnvelope (handOver);
    repaint();
}

// Components sit on whole pixels, so the fraction cut off is kept in the node: x = 120.75 places
// the centre at 120 and stores 0.75.
void LayerEnvelopeOverlay::placeAt (UniMarker& marker, float x, float y)
{
    const float wholeX = (float) (int) x, wholeY = (float) (int) y;
    if (auto* node = dynamic_cast<MSEGNode*> (&marker))
    {
        node->centreRemainderX = x - wholeX;
        node->centreRemainderY = y - wholeY;
    }
    marker.setCentrePosition ((int) wholeX, (int) wholeY);
}

// Handle i belongs to the segment from node i to node i + 1 and sits at the middle of its time
// span. The last node has no segment; the call then returns without changing visibility, so
// placeNodes hides that handle itself.
void LayerEnvelopeOverlay::placeCurveHandle (int i)
{
    if (i < 0 || i + 1 >= envelope.nodeCount)
        return;
    auto& handle = *handles[(size_t) i];
    const auto& a = envelope.nodes[(size_t) i];
    const auto& b = envelope.nodes[(size_t) (i + 1)];
    // Subtracting infinite values could give NaN, which fails every comparison with the threshold,
    // so non-finite values are compared directly.
    const bool differ = std::isfinite (a.value) && std::isfinite (b.value) ? std::abs (a.value - b.value) > 0.001f
                                                                           : a.value != b.value;
    // A segment with almost no length or no height leaves no room for a curve, so its handle is
    // hidden.
    if (! (a.length > 0.0001f && differ))
    {
        handle.setVisible (false);
        return;
    }
    handle.setVisible (true);
    const float x = (float) timeToX (a.position + a.length / 2.0);
    // An s-curve's handle stays half-way between its two nodes whatever its curve value; otherwise
    // the height follows curveValue.
    const float y = a.sCurve ? (valueToY (a.value) + valueToY (b.value)) / 2.0f : curveHandleHeight (i);
    placeAt (handle, x, y);
}

// Maps curveValue from -1..1 onto the way from this node's value to the next: between 0.2 and 0.8,
// a curve of 0 gives 0.5 and a curve of 0.5 gives 0.2 + 0.6 * 1.5 / 2 = 0.65. dragHandle does the
// reverse.
float LayerEnvelopeOverlay::curveHandleHeight (int i) const
{
    if (i < 0 || i + 1 >= envelope.nodeCount)
        return 0.0f;
    const auto& a = envelope.nodes[(size_t) i];
    const auto& b = envelope.nodes[(size_t) (i + 1)];
    return valueToY (a.value + (b.value - a.value) * (a.curveValue + 1.0f) / 2.0f);
}

void LayerEnvelopeOverlay::placeNodes()
{
    const int n = envelope.nodeCount;
    if (n < 4)
    {
        for (int i = 0; i < LayerEnvelopeSnapshot::maxNodes; ++i)
        {
            nodes[(size_t) i]->setVisible (false);
            handles[(size_t) i]->setVisible (false);
        }
        return;
    }
    const float bs = (float) body.getStart(), be = (float) body.getEnd();
    auto& e = envelope;
    e.nodes[0].position = e.start;
    e.nodes[0].length = bs - e.start;
    // The first and last nodes stay hidden because the start and end markers stand for them. The
    // first segment still gets its curve handle.
    nodes[0]->setVisible (false);
    placeAt (*nodes[0], (float) timeToX (e.start), valueToY (e.nodes[0].value));
    placeCurveHandle (0);

    e.nodes[1].position = bs;
    e.nodes[(size_t) (n - 2)].position = be;
    e.nodes[(size_t) (n - 2)].length = e.end - be;
    nodes[(size_t) (n - 2)]->setVisible (true);
    placeAt (*nodes[(size_t) (n - 2)], (float) timeToX (be), valueToY (e.nodes[(size_t) (n - 2)].value));
    placeCurveHandle (n - 2);

    e.nodes[(size_t) (n - 1)].position = e.end;
    e.nodes[(size_t) (n - 1)].length = 0.0f;
    nodes[(size_t) (n - 1)]->setVisible (false);
    handles[(size_t) (n - 1)]->setVisible (false);

    // Lengths lead and positions follow, so moving the body start shifts the inner nodes along.
    // Take a body of 1 to 3 s with inner lengths 0.5, 0.8 and 0.7: nodes land at 1, 1.5 and 2.3.
    // If the body end moves to 2 s, the second length is cut to 0.5, the third to 0, and the last
    // inner node lands at 2.
    float c = bs;
    for (int i = 1; i <= n - 3; ++i)
    {
        auto& node = e.nodes[(size_t) i];
        if (c > be)
        {
            // A node that would begin past the body end collapses onto it with no length.
            node.length = 0.0f;
            c = be;
        }
        else if (c + node.length > be)
        {
            node.length = be - c;
        }
        else if (i >= 2 && bs > c)
        {
            // A negative length before this node would put it ahead of the body start. That length
            // becomes 0 and the node moves up to the body start, so positions never run backwards.
            e.nodes[(size_t) (i - 1)].length = 0.0f;
            c = bs;
        }
        else if (i >= 2 && e.nodes[(size_t) (i - 1)].position > c)
        {
            // Same repair against the previous node: this one is put on top of it instead of
            // before it.
            e.nodes[(size_t) (i - 1)].length = 0.0f;
            c = e.nodes[(size_t) (i - 1)].position;
        }
        node.position = c;
        // The last inner segment takes up whatever is left, so it ends exactly on the second-last
        // node. A body that grows at its end therefore stretches this segment alone.
        if (i == n - 3)
            node.length = be - c;
        nodes[(size_t) i]->setVisible (true);
        placeAt (*nodes[(size_t) i], (float) timeToX (c), valueToY (node.value));
        placeCurveHandle (i);
        c += node.length;
    }
    for (int i = n; i < LayerEnvelopeSnapshot::maxNodes; ++i)
    {
        nodes[(size_t) i]->setVisible (false);
        handles[(size_t) i]->setVisible (false);
    }
}

// Order matters: start and end first, since placeNodes reads them, then layOut on the placed
// nodes, and the hand-over last so that the sound gets the finished copy. View changes and resizes
// pass false and leave the sound's envelope alone.
void LayerEnvelopeOverlay::updateEnvelope (bool handOver)
{
    envelope.start = (float) markers.getStart();
    envelope.end = (float) markers.getEnd();
    placeNodes();
    if (envelope.nodeCount >= 4)
        envelope.layOut (envelope.start, envelope.end);
    if (handOver)
        if (auto* sound = getSound())
        {
            // The sound takes it under its lock with a version above its own, whatever happened
            // to the sound's envelope since this copy was taken.
            sound->setEnvelopeFromRecord (envelope, true);
            appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
        }
    repaint();
}

// The local range is updated together with the layer's, so layoutMarkers can draw the new markers
// at once.
void LayerEnvelopeOverlay::setLayerMarkers (juce::Range<double> range)
{
    if (layer != nullptr)
        layer->setMarkers (range.getStart(), juce::jmax (range.getStart(), range.getEnd()), false);
    markers = range;
}

// Sets the end for which == 1 and the start for any other value. The marker being set wins: if it
// passes the other one, it pushes that along, so the range never turns over.
void LayerEnvelopeOverlay::setMarkerTime (double t, int which)
{
    if (getSound() == nullptr)
        return;
    captureRanges();
    if (which == 1)
    {
        if (markers.getStart() > t)
            markers.setStart (t);
        if (body.getStart() > t)
            body.setStart (t);
        // The release keeps its length: with a body of 1.5 to 4.2 s and a release of 0.8, an end
        // at 3 moves the body end to 2.2. An end at 1.2 first pulls the body start down to 1.2,
        // and the body end stops there too.
        body.setEnd (juce::jmax (body.getStart(), t - releaseLength));
        markers.setEnd (t);
    }
    else
    {
        if (markers.getEnd() < t)
            markers.setEnd (t);
        // The attack keeps its length until it meets the end marker, and the body end is pushed
        // along if the body start passes it.
        body.setStart (juce::jmin (markers.getEnd(), t + attackLength));
        if (body.getEnd() < body.getStart())
            body.setEnd (body.getStart());
        markers.setStart (t);
    }
    setLayerMarkers (markers);
    layoutMarkers (true);
}

// The grid is counted from the start marker, not from the sample's beginning, and so moves with
// it. At 120 BPM the step is 60 / 120 * 0.25 = 0.125 s. layoutMarkers passes false because it
// repaints at its own end.
void LayerEnvelopeOverlay::placeGridLines (bool repaintNow)
{
    if (getSound() == nullptr)
        return;
    const double bpm = (double) appState.getProperty (StateIds::stateHostBpm, 120.0);
    // Without a usable tempo the grid keeps 120 BPM rather than collapsing onto one line.
    const double step = 60.0 / (bpm > 0.0 && std::isfinite (bpm) ? bpm : 120.0) * 0.25;
    for (int i = 0; i < (int) gridLines.size(); ++i)
    {
        gridLines[(size_t) i]->setSize (2, getHeight());
        gridLines[(size_t) i]->setTopLeftPosition (juce::roundToInt (timeToX (markers.getStart() + i * step)), 0);
    }
    if (repaintNow)
        repaint();
}

//==============================================================================
bool LayerEnvelopeOverlay::addNodeAt (double time, float value)
{
    // Splits the segment that contains the time in two and returns false if nothing was added: no
    // sound, a full node pool, or a time outside all segments.
    const float t = (float) time;
    auto& e = envelope;
    if (e.nodeCount >= LayerEnvelopeSnapshot::maxNodes || getSound() == nullptr)
        return false;
    int segment = -1;
    // The interval is open at its right end, so a time exactly on a node belongs to the segment
    // that starts there, and a segment of no length never matches.
    for (int i = 0; i < e.nodeCount; ++i)
        if (e.nodes[(size_t) i].position <= t && t < e.nodes[(size_t) i].position + e.nodes[(size_t) i].length)
        {
            segment = i;
            break;
        }
    if (segment < 0)
        return false;

    const float v = juce::jlimit (0.0f, 1.0f, value);
    // Shifting starts at the top so that no node is overwritten before it has been copied.
    for (int i = e.nodeCount; i > segment + 1; --i)
        e.nodes[(size_t) i] = e.nodes[(size_t) (i - 1)];
    auto& old = e.nodes[(size_t) segment];
    auto& added = e.nodes[(size_t) (segment + 1)];
    // The copy gives the new segment the old one's curve settings and end value. A segment at 1 s
    // with length 2, split at 1.5, becomes lengths 0.5 and 1.5; added.length is worked out before
    // old.length is shortened because it needs the original length.
    added = old;
    added.position = t;
    added.value = v;
    added.length = old.length - (t - old.position);
    old.length = t - old.position;
    old.nextValue = v;
    ++e.nodeCount;
    // Reads body anew from the changed node list: a point added in the first segment becomes the
    // new body start, one added in the last segment the new body end.
    reloadMarkers (true);
    return true;
}

// At least four nodes remain and node 0 cannot go. Pass handOver as false to remove several nodes
// in a row; the caller must then lay out and hand over once at the end, as mergeZeroLengthSegments
// does.
void LayerEnvelopeOverlay::deleteNode (int k, bool handOver)
{
    auto& e = envelope;
    if (e.nodeCount < 5 || k < 1 || k >= e.nodeCount)
        return;
    // The previous segment takes over the removed one's length and end value, so later nodes keep
    // their times: lengths 0.5 and 1.5 become 2.
    e.nodes[(size_t) (k - 1)].length += e.nodes[(size_t) k].length;
    e.nodes[(size_t) (k - 1)].nextValue = e.nodes[(size_t) k].nextValue;
    for (int i = k; i < e.nodeCount - 1; ++i)
        e.nodes[(size_t) i] = e.nodes[(size_t) (i + 1)];
    --e.nodeCount;
    if (handOver)
    {
        if (e.nodeCount >= 4)
            e.layOut (e.start, e.end);
        reloadMarkers (true);
    }
}

// Where two segments in a row have no length, three nodes share one time and the middle one is
// dropped. The remaining zero-length segment still makes the vertical jump.
void LayerEnvelopeOverlay::mergeZeroLengthSegments()
{
    auto& e = envelope;
    if (e.nodeCount >= 3)
        for (int j = e.nodeCount - 2; j >= 1; --j)
            if (e.nodeCount >= 5 && e.nodes[(size_t) j].length == 0.0f && e.nodes[(size_t) (j - 1)].length == 0.0f)
                deleteNode (j, false);
    if (e.nodeCount >= 4)
        e.layOut (e.start, e.end);
    reloadMarkers (true);
}

void LayerEnvelopeOverlay::initEnvelope()
{
    if (auto* sound = getSound())
    {
        // The sound resets its own envelope and is given the working copy to fill, so the reload
        // that follows hands nothing over.
        sound->resetEnvelope (&envelope);
        reloadMarkers (false);
    }
}

void LayerEnvelopeOverlay::straighten (int segment)
{
    // The index can come from a menu answered after nodes were removed, so it is checked against
    // the present count.
    if (juce::isPositiveAndBelow (segment, envelope.nodeCount))
    {
        envelope.nodes[(size_t) segment].curveValue = 0.0f;
        reloadMarkers (true);
    }
}

// curveValue is left as it is, so switching the s-curve off brings the handle back to its earlier
// height.
void LayerEnvelopeOverlay::toggleSCurve (int segment)
{
    if (juce::isPositiveAndBelow (segment, envelope.nodeCount))
    {
        envelope.nodes[(size_t) segment].sCurve = ! envelope.nodes[(size_t) segment].sCurve;
        reloadMarkers (true);
    }
}

// The marker must be a node or a curve handle, as the cast is unchecked; markerPressed sends the
// start and end markers to buildLearnMenu.
juce::PopupMenu LayerEnvelopeOverlay::buildNodeMenu (const UniMarker& marker) const
{
    juce::PopupMenu menu;
    // The editor's look opens the menu inside the editor and at its size (the default look put
    // it on the desktop, at one size).
    menu.setLookAndFeel (&getLookAndFeel());
    const int k = static_cast<const MSEGNode&> (marker).nodeIndex;
    if (marker.getType() == UniMarker::curveHandle)
    {
        menu.addItem (straightenId, "Straighten");
        menu.addItem (sCurveId, "S-Curve", true, juce::isPositiveAndBelow (k, envelope.nodeCount) && envelope.nodes[(size_t) k].sCurve);
    }
    else
    {
        menu.addItem (deleteId, "Delete");
    }
    menu.addSeparator();
    menu.addItem (initId, "Init Envelope");
    return menu;
}

void LayerEnvelopeOverlay::handleNodeMenuChoice (const UniMarker& marker, int itemId)
{
    // The index is read when the choice arrives, and each edit called below checks it again before
    // using it.
    const int k = static_cast<const MSEGNode&> (marker).nodeIndex;
    switch (itemId)
    {
        case straightenId: straighten (k); break;
        case sCurveId:     toggleSCurve (k); break;
        case deleteId:     deleteNode (k, true); break;
        case initId:       initEnvelope(); break;
        default: break;
    }
}

// The first item is a disabled line showing the assigned CC, with "--" for a negative number.
// Clear is offered just for an assignment from 0 to 127.
juce::PopupMenu LayerEnvelopeOverlay::buildLearnMenu (const juce::String& name) const
{
    const int cc = processor.midiManager.getCcForParameter (name, layerCcGroup);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (-1, "MIDI CC: " + (cc < 0 ? juce::String ("--") : juce::String (cc)), false);
    menu.addItem (learnId, "Learn");
    if (juce::isPositiveAndBelow (cc, 128))
        menu.addItem (clearId, "Clear");
    return menu;
}

void LayerEnvelopeOverlay::handleLearnMenuChoice (const juce::String& name, int itemId)
{
    if (itemId == learnId)
        processor.midiManager.startCcLearn (name, layerCcGroup);
    else if (itemId == clearId)
        processor.midiManager.removeCcAssignment (name, layerCcGroup);
}

//==============================================================================
void LayerEnvelopeOverlay::markerPressed (UniMarker* marker, const juce::MouseEvent& e)
{
    if (layer == nullptr)
        return;
    // The menus return before a choice is made, and the overlay may be gone by the time it is; the
    // callbacks test this pointer first.
    juce::Component::SafePointer<LayerEnvelopeOverlay> safe (this);
    if (e.mods.isLeftButtonDown())
    {
        // Fixes the attack and release lengths for the gesture. markerDragged does not capture
        // again itself, so an attack squeezed against the end marker regains its length when the
        // start is dragged back.
        captureRanges();
        // grabOffset is measured inside the marker, pressPosition inside the overlay. The first
        // keeps a marker from jumping to the pointer, the second is the zero point for moving a
        // curve handle.
        grabOffset = e.getMouseDownPosition().toFloat();
        pressPosition = e.getEventRelativeTo (this).getMouseDownPosition().toFloat();
        if (marker->getType() == UniMarker::curveHandle)
            handleHeightAtPress = curveHandleHeight (static_cast<MSEGNode*> (marker)->nodeIndex);
        repaintRequest = true;
    }
    else if (e.mods.isRightButtonDown())
    {
        if (marker->getType() == UniMarker::startMarker || marker->getType() == UniMarker::endMarker)
        {
            const juce::String name = marker->getType() == UniMarker::startMarker ? "SampleStartMarker" : "SampleEndMarker";
            // Aimed at the marker or node pressed: aimed at the whole overlay, the menu went
            // below the waveform.
            buildLearnMenu (name).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (marker),
                                                 [safe, name] (int r) { if (safe != nullptr && r != 0) safe->handleLearnMenuChoice (name, r); });
        }
        else
        {
            // The choice needs the marker's nodeIndex, so the marker is guarded as well as the
            // overlay. A result of 0 means the menu was dismissed.
            juce::Component::SafePointer<UniMarker> pressed (marker);
            buildNodeMenu (*marker).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (marker),
                                                   [safe, pressed] (int r)
                                                   {
                                                       if (safe != nullptr && pressed != nullptr && r != 0)
                                                           safe->handleNodeMenuChoice (*pressed, r);
                                                   });
        }
    }
}

// Each branch ends in layoutMarkers with hand-over, so the sound follows the drag step by step and
// not just on release.
void LayerEnvelopeOverlay::markerDragged (UniMarker* marker, const juce::MouseEvent& e)
{
    if (layer == nullptr || getSound() == nullptr || ! e.mods.isLeftButtonDown())
        return;
    const auto pointer = e.getEventRelativeTo (this).position;
    const double totalEnd = layer->totalRange.getEnd();

    if (marker->getType() == UniMarker::startMarker)
    {
        // Pointer minus grab offset is the marker's left edge, which is where the start time is
        // read.
        const double t = juce::jlimit (0.0, totalEnd, xToTime (pointer.x - grabOffset.x));
        if (t > markers.getEnd())
            markers.setEnd (t);
        body.setStart (juce::jmin (markers.getEnd(), t + attackLength));
        if (body.getEnd() < body.getStart())
            body.setEnd (body.getStart());
        setLayerMarkers ({ t, markers.getEnd() });
        layoutMarkers (true);
        showMarkerInfo (marker);
    }
    else if (marker->getType() == UniMarker::endMarker)
    {
        // The end time is read at the right edge, hence the added width: with a markerSize of 17,
        // a grab at 3 and the pointer at 486, the edge is at 500.
        const double t = juce::jlimit (0.0, totalEnd, xToTime (pointer.x + markerSize - grabOffset.x));
        if (markers.getStart() > t)
            markers.setStart (t);
        if (body.getStart() > t)
            body.setStart (t);
        body.setEnd (juce::jmax (body.getStart(), t - releaseLength));
        setLayerMarkers ({ markers.getStart(), t });
        layoutMarkers (true);
        showMarkerInfo (marker);
    }
    else if (marker->getType() == UniMarker::envelopeNode)
    {
        dragNode (static_cast<MSEGNode*> (marker)->nodeIndex, pointer);
    }
    else
    {
        dragHandle (static_cast<MSEGNode*> (marker)->nodeIndex, pointer);
    }
}

// Moves a node between its neighbours and sets its value by height. The first and last nodes are
// refused because their times belong to the start and end markers.
void LayerEnvelopeOverlay::dragNode (int k, juce::Point<float> pointer)
{
    auto& e = envelope;
    const int n = e.nodeCount;
    if (k < 1 || k > n - 2)
        return;
    float x = pointer.x + (float) half + 1.0f - grabOffset.x;
    float y = pointer.y + (float) half + 1.0f - grabOffset.y;
    const float previousX = (float) timeToX (e.nodes[(size_t) (k - 1)].position);
    const float nextX = (float) timeToX (e.nodes[(size_t) (k + 1)].position);
    // Limiting x to the neighbours' positions keeps the nodes in time order. A node may land
    // exactly on a neighbour, which gives a segment of no length.
    x = x > nextX ? nextX : juce::jmax (x, previousX);
    y = juce::jlimit (drawTop, drawTop + drawHeight, y);
    nodes[(size_t) k]->setCentrePosition (juce::roundToInt (x), juce::roundToInt (y));

    // Height maps to 1 at the top of the drawing area and 0 at its bottom: with drawTop 18 and
    // drawHeight 164, y = 59 gives 1 - 41 / 164 = 0.75.
    e.nodes[(size_t) k].value = drawHeight > 0.0f ? 1.0f - (y - drawTop) / drawHeight : e.nodes[(size_t) k].value;
    const float t = (float) xToTime (x);
    // Both adjoining lengths are measured again so that the neighbours stay put: between nodes at
    // 1 and 3 s, a node moved to 1.6 gets 0.6 before it and 1.4 after it.
    e.nodes[(size_t) (k - 1)].length = t - e.nodes[(size_t) (k - 1)].position;
    e.nodes[(size_t) k].length = k + 1 < n ? e.nodes[(size_t) (k + 1)].position - t : 0.0f;
    // placeNodes takes the times of these two nodes from body, so without this the node would
    // spring back to its old time.
    if (k == 1)
        body.setStart (t);
    if (k == n - 2)
        body.setEnd (t);
    layer->setMarkers (markers.getStart(), markers.getEnd(), false);
    layoutMarkers (true);
    showMarkerInfo (nodes[(size_t) k].get());
}

void LayerEnvelopeOverlay::dragHandle (int k, juce::Point<float> pointer)
{
    auto& e = envelope;
    if (k < 0 || k + 1 >= e.nodeCount)
        return;
    const float y0 = valueToY (e.nodes[(size_t) k].value), y1 = valueToY (e.nodes[(size_t) (k + 1)].value);
    const float yTop = juce::jmin (y0, y1), yBottom = juce::jmax (y0, y1);
    // On a level segment the height says nothing about the curve and the division below would be
    // by about zero, so the curve value is kept.
    if (yBottom - yTop > 0.001f)
    {
        // The pointer moves the height the curve value stood for at the press, not the handle's
        // drawn (whole-pixel, or for an s-curve half-way) position: the first step never jumps.
        const float y = juce::jlimit (yTop, yBottom, handleHeightAtPress + pointer.y - pressPosition.y);
        handles[(size_t) k]->setCentrePosition (juce::roundToInt (pressPosition.x), juce::roundToInt (y));
        // Top of the span gives 1, bottom gives -1: between 50 and 100, y = 60 gives 1 - 2 * 10 /
        // 50 = 0.6. On a falling segment the next node is the lower one, so the sign is turned to
        // keep 1 meaning "at the next node's value".
        float c = 1.0f - 2.0f * (y - yTop) / (yBottom - yTop);
        if (e.nodes[(size_t) k].value > e.nodes[(size_t) (k + 1)].value)
            c = -c;
        e.nodes[(size_t) k].curveValue = c;
    }
    layer->setMarkers (markers.getStart(), markers.getEnd(), false);
    layoutMarkers (true);
    showMarkerInfo (handles[(size_t) k].get());
}

void LayerEnvelopeOverlay::markerReleased (UniMarker* marker, const juce::MouseEvent& e)
{
    if (layer != nullptr && e.mods.isShiftDown())
    {
        const int k = static_cast<MSEGNode*> (marker)->nodeIndex;
        if (marker->getType() == UniMarker::curveHandle)
            straighten (k);
        else if (marker->getType() == UniMarker::envelopeNode)
            deleteNode (k, true);
    }
    // Merging waits for the release because it renumbers nodes, and during a drag the pressed
    // marker's index must keep pointing at the same node. Curve handles change no length and need
    // no merge.
    if (layer != nullptr && marker->getType() != UniMarker::curveHandle)
        mergeZeroLengthSegments();
    // Cleared after the merge, so the layout done by the merge still keeps the markers within the
    // total range.
    repaintRequest = false;
    grabOffset = {};
}

// The value is a time in seconds for the start and end markers and a number counted from 1 for
// nodes and handles. It is stored on the marker before its info text is requested.
void LayerEnvelopeOverlay::showMarkerInfo (UniMarker* marker)
{
    if (getSound() == nullptr)
        return;
    double value = 0.0;
    if (marker->getType() == UniMarker::startMarker)
        value = markers.getStart();
    else if (marker->getType() == UniMarker::endMarker)
        value = markers.getEnd();
    else
        value = static_cast<MSEGNode*> (marker)->nodeIndex + 1;
    marker->getProperties().set (UniMarker::markerTimeId, value);
    infoLabel.showInfo (marker->getControlInfo());
}

//==============================================================================
void LayerEnvelopeOverlay::mouseDown (const juce::MouseEvent& e)
{
    const double t = xToTime (e.position.x);
    const float xs = (float) startMarker->getX(), xe = (float) endMarker->getX();
    // Both limits are the left edges of the marker components, so a click has to be strictly
    // between them to count as inside.
    const bool inside = e.position.x > xs && e.position.x < xe;
    juce::Component::SafePointer<LayerEnvelopeOverlay> safe (this);

    // Tested before the plain right-click, which would otherwise open the menu instead of setting
    // the end marker.
    if (e.mods.isCommandDown() && (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown()))
    {
        timeAtPress = t;
        setMarkerTime (t, e.mods.isLeftButtonDown() ? 0 : 1);
        return;
    }
    if (e.mods.isRightButtonDown())
    {
        if (inside && getSound() != nullptr)
        {
            const float value = drawHeight > 0.0f ? 1.0f - (e.position.y - drawTop) / drawHeight : 0.0f;
            juce::PopupMenu menu;
            menu.setLookAndFeel (&getLookAndFeel());
            menu.addItem (addPointId, "Add Point");
            menu.addSeparator();
            menu.addItem (initId, "Init Envelope");
            // At the pointer. The overlay stays the target component: through it the look finds
            // the editor the menu opens in.
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                    .withTargetScreenArea (juce::Rectangle<int>().withPosition (e.getScreenPosition())),
                                [safe, t, value] (int r)
                                {
                                    // t and value were taken at the press, so the point lands
                                    // where the click was, wherever the mouse is when the item is
                                    // chosen.
                                    if (safe == nullptr)
                                        return;
                                    if (r == addPointId)
                                        safe->addNodeAt (t, value);
                                    else if (r == initId)
                                        safe->initEnvelope();
                                });
        }
        return;
    }
    if (e.mods.isLeftButtonDown() && e.mods.isShiftDown())
    {
        if (inside)
            addNodeAt (xToTime ((double) (int) e.position.x),
                       drawHeight > 0.0f ? 1.0f - (e.position.y - drawTop) / drawHeight : 0.0f);
        return;
    }
    if (e.mods.isLeftButtonDown() && e.mods.isAltDown())
    {
        auto* sound = getSound();
        if (sound != nullptr)
        {
            captureRanges();
            if (markers.getStart() <= t && t < markers.getEnd())
            {
                // The whole state at the press is kept, and mouseDrag works out each step from it.
                // Nothing adds up from step to step, so a region stopped at an edge follows the
                // pointer correctly on the way back.
                timeAtPress = t;
                markersAtPress = markers;
                innerAtPress = envelope.nodeCount >= 4
                                   ? juce::Range<double> ((double) envelope.nodes[1].position,
                                                          juce::jmax ((double) envelope.nodes[1].position,
                                                                      (double) envelope.nodes[(size_t) (envelope.nodeCount - 2)].position))
                                   : markers;
                soundLength = sound->getLengthSeconds();
                regionMove = true;
                setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            }
        }
        return;
    }
    // Plain clicks belong to the parent. The event is re-addressed to it, but its position stays
    // in the overlay's coordinates; the other mouse methods forward in the same way.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent).withNewPosition (e.position));
}

void LayerEnvelopeOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // If the layer goes away during a move, the move ends and the event is passed on like any
    // other.
    if (regionMove && layer == nullptr)
        regionMove = false;
    if (! regionMove)
    {
        if (auto* parent = getParentComponent())
            parent->mouseDrag (e.getEventRelativeTo (parent).withNewPosition (e.position));
        return;
    }
    const double dt = xToTime (e.position.x) - timeAtPress;
    const double s0 = markersAtPress.getStart(), e0 = markersAtPress.getEnd();
    juce::Range<double> moved;
    double shift = dt;
    // The region keeps its length at both ends of the sound. With markers at 1 and 3 s in a 10 s
    // sound, dt = -1.5 gives 0 to 2 with a shift of -1, and dt = 8 gives 8 to 10 with a shift of
    // 7.
    if (s0 + dt < 0.0)
    {
        moved = { 0.0, e0 - s0 };
        shift = -s0;
    }
    else if (e0 + dt > soundLength)
    {
        moved = { s0 + (soundLength - e0), soundLength };
        shift = soundLength - e0;
    }
    else
    {
        moved = { s0 + dt, e0 + dt };
    }
    setLayerMarkers (moved);
    // The body moves by the shift really made, not by dt, so attack and release keep their lengths
    // at the edges. It is set here directly because a reload would work it out from the old nodes.
    body = innerAtPress + shift;
    layoutMarkers (true);
}

void LayerEnvelopeOverlay::mouseUp (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    regionMove = false;
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent).withNewPosition (e.position));
}

void LayerEnvelopeOverlay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDoubleClick (e.getEventRelativeTo (parent).withNewPosition (e.position));
}

void LayerEnvelopeOverlay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent).withNewPosition (e.position), wheel);
}

// Grid lines hold their own colour and must be told about a change of theme; paint reads the skin
// afresh each time.
void LayerEnvelopeOverlay::lookAndFeelChanged()
{
    const auto contrast = processor.skinManager.getCurrentSkin().lightTheme ? juce::Colours::black : juce::Colours::white;
    for (auto& line : gridLines)
        line->setColour (contrast);
}

void LayerEnvelopeOverlay::resized()
{
    const float h = (float) getHeight();
    // Margins of 9 % above and below leave room for nodes at the extreme values. The odd
    // markerSize gives each node a true middle pixel: a height of 200 gives drawTop 18, drawHeight
    // 164, half 8 and markerSize 17.
    drawTop = 0.09f * h;
    drawHeight = 0.82f * h;
    half = juce::roundToInt (0.04f * h);
    markerSize = 2 * half + 1;
    for (int i = 0; i < LayerEnvelopeSnapshot::maxNodes; ++i)
    {
        nodes[(size_t) i]->setSize (markerSize, markerSize);
        handles[(size_t) i]->setSize (markerSize, markerSize);
    }
    // All positions depend on the new size, but no time has changed, so nothing is handed over.
    reloadMarkers (false);
}

// Follows scrolling and zooming, and points layer at the active pad's active layer on the way. If
// the pad is not found, the previous layer stays. The range argument is unused because timeToX
// asks the model.
void LayerEnvelopeOverlay::visibleRangeChanged (juce::Range<double>)
{
    const int padIndex = (int) appState.getProperty (StateIds::guiActivePad, 0);
    if (auto* pad = processor.padsManager.getPad (padIndex))
        layer = pad->getActiveLayer();
    reloadMarkers (false);
}

void LayerEnvelopeOverlay::paint (juce::Graphics& g)
{
    const auto& skin = processor.skinManager.getCurrentSkin();
    const float w = (float) getWidth(), h = (float) getHeight();
    // Limited to the component so that the shaded areas outside the markers never get a negative
    // width, even with a marker scrolled out of view.
    const float xs = juce::jlimit (0.0f, w, (float) startMarker->getX());
    const float xe = juce::jlimit (0.0f, w, (float) (endMarker->getX() + markerSize));
    g.setColour (skin.lcdBackground.withAlpha (0.85f));
    g.fillRect (0.0f, 0.0f, xs, h);
    g.fillRect (xe, 0.0f, juce::jmax (0.0f, w - xe), h);
    g.setColour (skin.tabBackground);
    // The frame reaches 4 pixels past each side, so its vertical edges fall outside and just the
    // top and bottom lines show.
    g.drawRect (juce::Rectangle<float> (-4.0f, drawTop, w + 8.0f, drawHeight), 1.0f);

    if (layer == nullptr || getSound() == nullptr || envelope.nodeCount < 4 || ! tavi::VisibleRangeDataModel::isUsable (model.getVisibleRange()))
        return;

    const auto contrast = skin.lightTheme ? juce::Colours::black : juce::Colours::white;
    const int first = startMarker->getX() + 1, last = endMarker->getX() + markerSize - 1;

    // Columns further from the clip than the line is wide change no pixel in it: a repaint of a
    // narrow strip (the play head passing) builds only that part of the outline.
    constexpr int clipMargin = 4;
    const auto clip = g.getClipBounds();
    const int from = juce::jmax (first, clip.getX() - clipMargin), to = juce::jmin (last, clip.getRight() + clipMargin);
    if (from > to)
        return;

    const float bottom = (float) juce::roundToInt (drawTop + drawHeight);
    std::vector<juce::Point<float>> outline;
    outline.reserve ((size_t) (to - from + 8));
    int segment = 0;
    // A repaint that begins part-way must start in the segment at that column. Starting from 0
    // would look like a jump across all earlier nodes and draw a false vertical edge.
    if (from > first)
    {
        const double t = xToTime (from);
        while (segment + 1 < envelope.nodeCount && t >= envelope.nodes[(size_t) (segment + 1)].position)
            ++segment;
    }
    for (int x = from; x <= to; ++x)
    {
        if (x < -5 || x > getWidth() + 5)
            continue;
        const double t = xToTime (x);
        int found = segment;
        // Several nodes can fall into one column. If segment is 1 and nodes 2 and 3 both lie at x
        // = 300, the column gets node 1's nextValue, the values of nodes 2 and 3, and then the
        // envelope's value there.
        while (found + 1 < envelope.nodeCount && t >= envelope.nodes[(size_t) (found + 1)].position)
            ++found;
        const float v = evaluateLayerEnvelope (envelope, t);
        if (found != segment)
        {
            // A jump between segments is drawn as a vertical edge through the nodes passed.
            outline.emplace_back ((float) x, valueToY (envelope.nodes[(size_t) segment].nextValue));
            for (int i = segment + 1; i <= found; ++i)
                outline.emplace_back ((float) x, valueToY (envelope.nodes[(size_t) i].value));
            segment = found;
        }
        outline.emplace_back ((float) x, valueToY (v));
    }

    // The line rises from the bottom at the start marker and falls back at the end marker.
    juce::Path path, closed;
    // The filled shape drops to the bottom at both ends of the painted strip, even between the
    // markers, so the area under the curve is closed for each partial repaint.
    closed.startNewSubPath ((float) from, bottom);
    if (from == first)
        path.startNewSubPath ((float) first, bottom);
    for (const auto& point : outline)
    {
        if (path.isEmpty())
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        closed.lineTo (point);
    }
    if (to == last)
        path.lineTo ((float) last, bottom);
    closed.lineTo ((float) to, bottom);
    closed.closeSubPath();
    g.setColour (contrast.withAlpha (0.1f));
    g.fillPath (closed);
    g.setColour (contrast);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
}
