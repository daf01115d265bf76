/*
 * Ties the views of one layer's waveform to a shared time range. The model and the child views are
 * built on the same groupTree, so a range set here by wheel, drag or double-click goes to the
 * model and comes back through visibleRangeChanged, which stores it in the layer.
 * attachToActiveLayer must run before the layer-dependent handlers do anything, as the layer
 * pointer starts out null. Controller values and preference changes arrive as property changes on
 * appState and prefTree. Overlay repaints are requested by a flag that the timer polls.
 */
#include "gui/pads/WaveformEditorComp.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

// The children receive groupTree in their constructors, so groupTree and model must stay declared
// before them in the class.
WaveformEditorComp::WaveformEditorComp (RimbaltoAudioProcessor& p, InfoLabel& info, std::function<float()> getPlayPosition)
    : processor (p), appState (p.getAppState()), prefTree (p.getPrefTree()),
      waveformView (p, groupTree), ruler (p, groupTree), playHead (p, groupTree, std::move (getPlayPosition)),
      overlay (p, info, groupTree)
{
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (waveformView);
    waveformView.toBack();
    addAndMakeVisible (ruler);
    addAndMakeVisible (playHead);
    addAndMakeVisible (overlay);
    appState.addListener (this);
    prefTree.addListener (this);
    model.addListener (this);
    // Mode 0 hides the play head, 1 puts it over the ruler strip and 2 over the waveform;
    // placePlayHead turns the mode into bounds.
    playHeadMode = (int) prefTree.getProperty (StateIds::PlayheadVisibility, 0);
    playHead.setVisible (playHeadMode != 0);
    // paint fills the whole area, so JUCE need not draw what lies behind this component. Keep the
    // two together.
    setOpaque (true);
    startTimer (30);
}

WaveformEditorComp::~WaveformEditorComp()
{
    stopTimer();
    // Takes both this editor and its waveform view off the layers' waveforms, so that no waveform
    // calls back into a destroyed component.
    processor.padsManager.removeChangeListenerFromLayers (this, &waveformView);
    model.removeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    setLookAndFeel (nullptr);
}

// Returns null when the active pad index has no pad; callers have to check the result.
LayerProcessor* WaveformEditorComp::getActiveLayerProcessor (RimbaltoAudioProcessor& p)
{
    const int padIndex = (int) p.getAppState().getProperty (StateIds::guiActivePad, 0);
    if (auto* pad = p.padsManager.getPad (padIndex))
        return pad->getActiveLayer();
    return nullptr;
}

void WaveformEditorComp::attachToActiveLayer()
{
    layer = getActiveLayerProcessor (processor);
    // Old registrations go before new ones are made, so after a layer change the previous waveform
    // no longer notifies this editor or its view.
    processor.padsManager.removeChangeListenerFromLayers (this, &waveformView);
    waveformView.setLayer (layer);

    // With no layer the views are detached and hidden, and the model keeps its last range.
    if (layer == nullptr)
    {
        waveformView.repaint();
        overlay.setLayer (nullptr);
        waveformView.setVisible (false);
        ruler.setVisible (false);
        overlay.setVisible (false);
        return;
    }

    layer->getWaveform().addChangeListener (&waveformView);
    waveformView.repaint();
    overlay.setLayer (layer);
    overlay.copyEnvelopeFromSound();
    {
        // While storeRange is false, visibleRangeChanged leaves layer->visibleRange alone. Without
        // this, setting the total range could overwrite the remembered zoom before the next line
        // reads it.
        const juce::ScopedValueSetter<bool> noStore (storeRange, false);
        model.setTotalRange (layer->totalRange);
        // An empty remembered range means that no zoom has been stored yet, so the whole layer is
        // shown.
        model.setVisibleRange (layer->visibleRange.isEmpty() ? layer->totalRange : layer->visibleRange);
    }
    overlay.reloadMarkers (false);
    layer->getWaveform().addChangeListener (this);
    waveformView.setVisible (true);
    ruler.setVisible (true);
    overlay.setVisible (true);
}

void WaveformEditorComp::onHostTempoChanged (bool gridOnly)
{
    // A grid-only change just places the grid lines again. Otherwise the markers are reloaded too,
    // and the repaint is left to the next timer tick.
    if (gridOnly)
    {
        overlay.placeGridLines (true);
    }
    else
    {
        overlay.reloadMarkers (true);
        overlay.repaintRequest = true;
    }
}

void WaveformEditorComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Notifications from another waveform, or from one still loading, are ignored. The message
    // that follows tells the listeners of appState without changing a property value.
    if (layer != nullptr && source == &layer->getWaveform() && layer->getWaveform().isFullyLoaded())
        appState.sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
}

void WaveformEditorComp::visibleRangeChanged (juce::Range<double> range)
{
    // This is where a zoom or pan gets remembered; the null test covers range changes made while
    // no layer is attached.
    if (layer != nullptr && storeRange)
        layer->visibleRange = range;
    repaint();
}

// Uses the same arithmetic as resized, so mode 1 matches the ruler's bounds and mode 2 the
// waveform's; change both together. In mode 0 the hidden play head keeps its old bounds.
void WaveformEditorComp::placePlayHead()
{
    const int W = getWidth(), H = getHeight();
    const int mx = juce::roundToInt (0.01 * W), my = juce::roundToInt (0.05 * H);
    const int R = juce::jmin (2 * my, H);
    if (playHeadMode == 1)
        playHead.setBounds (mx, 0, juce::jmax (0, W - 2 * mx), R);
    else if (playHeadMode == 2)
        playHead.setBounds (mx, R + my, juce::jmax (0, W - 2 * mx), juce::jmax (0, H - R - 2 * my));
}

void WaveformEditorComp::resized()
{
    const int W = getWidth(), H = getHeight();
    // At 1000 x 200, mx is 10, my is 10 and R is 20. The ruler takes y 0 to 20, the waveform 30 to
    // 190 and the overlay 20 to 200, all 980 wide from x 10. The shared left edge and width let a
    // time fall on the same x in the three views.
    const int mx = juce::roundToInt (0.01 * W), my = juce::roundToInt (0.05 * H);
    const int R = juce::jmin (2 * my, H);
    ruler.setBounds (mx, 0, juce::jmax (0, W - 2 * mx), R);
    waveformView.setBounds (mx, R + my, juce::jmax (0, W - 2 * mx), juce::jmax (0, H - R - 2 * my));
    overlay.setBounds (mx, R, juce::jmax (0, W - 2 * mx), juce::jmax (0, H - R));
    placePlayHead();
}

void WaveformEditorComp::paint (juce::Graphics& g)
{
    g.fillAll (processor.skinManager.getCurrentSkin().lcdBackground);
}

void WaveformEditorComp::mouseDown (const juce::MouseEvent& e)
{
    // The range is frozen at the press so that a drag is measured against it and not against a
    // range the drag itself has already moved.
    rangeAtPress = model.getVisibleRange();
    const double s = rangeAtPress.getStart(), L = rangeAtPress.getLength();
    if (e.mods.isLeftButtonDown() && (bool) prefTree.getProperty (StateIds::PreviewLayerOnClick, false))
    {
        // The envelope overlay passes its presses on in its own coordinates; anything else is
        // converted. The overlay starts 1 % in from the editor's left edge.
        const bool fromOverlay = e.originalComponent == &overlay || overlay.isParentOf (e.originalComponent);
        const float x = fromOverlay ? e.position.x : e.getEventRelativeTo (&overlay).position.x;
        // Maps x linearly onto the visible range: with 2 to 4 s shown and an overlay 980 wide, x
        // 490 gives 3 s. The jmax guards against division by zero before the first layout.
        const double t = s + x * L / juce::jmax (1, overlay.getWidth());
        anchorTime = t;
        const int padIndex = (int) appState.getProperty (StateIds::guiActivePad, 0);
        if (auto* pad = processor.padsManager.getPad (padIndex))
            if (auto* active = pad->getActiveLayer())
                if (auto* sound = active->getLayerSound())
                {
                    const auto [start, end] = sound->getMarkersSeconds();
                    // The start marker counts as inside and the end marker as outside. The level
                    // passed on is limited to 0..1.
                    if (t >= start && t < end)
                        pad->playLayer (pad->activeLayer.load(),
                                        juce::jlimit (0.0f, 1.0f, 1.0f - e.position.y / (float) juce::jmax (1, getHeight())));
                }
    }
    else if (e.mods.isMiddleButtonDown())
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        // Remembers the time under the pointer, which mouseDrag then keeps under it. It is
        // measured over the editor's full width, and mouseDrag has to use the same width.
        anchorTime = s + e.getMouseDownX() * L / juce::jmax (1, getWidth());
    }
}

void WaveformEditorComp::mouseDrag (const juce::MouseEvent& e)
{
    // Left-button drags end here, so an audition click never pans.
    if (! e.mods.isMiddleButtonDown() || ! tavi::VisibleRangeDataModel::isUsable (rangeAtPress))
        return;
    const double length = rangeAtPress.getLength();
    // Solves for the start that puts anchorTime at the pointer. With 2 to 4 s shown over 1000
    // pixels, a press at 250 anchors 2.5 s; dragging to 500 gives a start of 1.5 s, and the range
    // becomes 1.5 to 3.5 s.
    const double start = anchorTime - e.position.x * length / juce::jmax (1, getWidth());
    model.setVisibleRange ({ start, start + length });
}

void WaveformEditorComp::mouseUp (const juce::MouseEvent&)
{
    // Undoes the resize cursor of a middle-button pan; after other presses it changes nothing.
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void WaveformEditorComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The ruler passes its ALT + double-clicks on re-addressed to this editor: it is their origin.
    if (e.originalComponent == &ruler && e.mods.isAltDown())
        if (auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr)
        {
            // Zooms so that the part between the two markers fills the view.
            const auto [start, end] = sound->getMarkersSeconds();
            model.setVisibleRange ({ start, end });
        }
}

void WaveformEditorComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto visible = model.getVisibleRange();
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return;
    const double L = visible.getLength();
    // One unit of deltaY halves or doubles the range. The length stops at 0.01 s, which keeps it
    // from shrinking to nothing.
    const double newLength = juce::jmax (L / std::pow (2.0, (double) wheel.deltaY), 0.01);
    // Keeps the time under the pointer in place. With 2 to 4 s over 1000 pixels, x 250 and deltaY
    // 1, the new length is 1 s and the start 2.25 s, so x 250 still reads 2.5 s.
    const double start = visible.getStart() + e.position.x * (L - newLength) / juce::jmax (1, getWidth());
    model.setVisibleRange ({ start, start + newLength });
}

void WaveformEditorComp::applyMarkerCc (int v, double current, int which)
{
    const auto visible = model.getVisibleRange();
    if (! tavi::VisibleRangeDataModel::isUsable (visible))
        return;
    const double s = visible.getStart(), e = visible.getEnd(), L = visible.getLength();
    // CcMode 1 treats the value as a direction for an endless knob; other modes treat it as a
    // position.
    const bool relative = (int) processor.midiManager.getCcMapTree().getProperty ("CcMode", 0) == 1;
    double time;
    if (relative)
    {
        // The step follows the zoom: with 5.12 s visible it is 10 ms, and zooming in makes it
        // finer.
        const double step = L / 512.0;
        // Clearing bit 6 folds two encodings into one: 1 and 65 both become 1 (forward), 63 and
        // 127 both become 63 (back). Other codes leave the move at zero.
        const int code = v & ~64;
        const double move = code == 1 ? step : (code == 63 ? -step : 0.0);
        // A marker outside the view is first pulled to the nearer edge, so it starts moving from
        // where the user can see it.
        time = juce::jlimit (s, e, current) + move;
    }
    else
    {
        // 0 lands on the left edge of the view and 127 on the right edge.
        time = s + v * L / 127.0;
    }
    // The second limit catches a relative step that would pass the edge of the view.
    overlay.setMarkerTime (juce::jlimit (s, e, time), which);
}

void WaveformEditorComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // ValueTree equality compares the shared node and not its contents, so this picks out appState
    // itself and not one of its children.
    if (tree == appState)
    {
        if (key == StateIds::startSliderMidiValue || key == StateIds::endSliderMidiValue)
        {
            if (layer != nullptr)
                if (auto* sound = layer->getLayerSound())
                {
                    const int which = key == StateIds::startSliderMidiValue ? 0 : 1;
                    const auto [start, end] = sound->getMarkersSeconds();
                    // The marker's present time goes along because relative mode moves from it;
                    // absolute mode ignores it.
                    applyMarkerCc ((int) tree.getProperty (key, 0), which == 0 ? start : end, which);
                }
        }
        else if (key == StateIds::guiPadColorChanged)
        {
            repaint();
            waveformView.repaint();
        }
    }
    else if (tree == prefTree && key == StateIds::PlayheadVisibility)
    {
        playHeadMode = (int) tree.getProperty (key, 0);
        playHead.setVisible (playHeadMode != 0);
        // The new mode may need other bounds, and resized does not run on a preference change.
        placePlayHead();
        repaint();
    }
}

void WaveformEditorComp::timerCallback()
{
    if (overlay.repaintRequest)
    {
        // Requests made between two ticks merge into a single repaint.
        overlay.repaintRequest = false;
        repaint();
    }
}
