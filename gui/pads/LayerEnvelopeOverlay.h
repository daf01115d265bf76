// Lies over the layer waveform: dims the sample outside the start and end markers, draws the
// layer's multi-segment envelope as a filled curve, carries the two markers (draggable,
// MIDI-learnable), the envelope's nodes and curve handles and a tempo grid of 128 lines, and turns
// CTRL-clicks (set start/end), ALT-drags (move the region), SHIFT-clicks (add a node, or on
// release delete a node / straighten a curve) and right-clicks (menus) into edits. It keeps its
// own copy of the envelope and hands every change to the layer's sound, which takes it under the
// sound's lock with a newer version (the audio thread only try-locks). Other mouse actions go to
// the editor. No timers: the editor's 30 ms timer repaints on its request. Message thread only.
#pragma once

#include "gui/pads/MSEGNode.h"
#include "gui/pads/MarkerLine.h"
#include "gui/pads/StartEndMarker.h"
#include "gui/pads/VisibleRangeDataModel.h"
#include "layers/LayerEnvelopeSnapshot.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class LayerProcessor;
class LayerSound;

class LayerEnvelopeOverlay final : public juce::Component,
                                   public tavi::VisibleRangeDataModel::Listener,
                                   public juce::SettableTooltipClient
{
public:
    LayerEnvelopeOverlay (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree groupTree);
    ~LayerEnvelopeOverlay() override;

    void setLayer (LayerProcessor* newLayer) noexcept { layer = newLayer; }
    LayerProcessor* getLayer() const noexcept         { return layer; }
    void copyEnvelopeFromSound();
    const LayerEnvelopeSnapshot& getEnvelope() const noexcept { return envelope; }

    void setMarkerTime (double time, int which);
    void reloadMarkers (bool handOver);
    void placeGridLines (bool repaintNow);

    // Envelope edits (menus, SHIFT-clicks, releases).
    bool addNodeAt (double time, float value);
    void deleteNode (int index, bool handOver);
    void mergeZeroLengthSegments();
    void initEnvelope();
    void straighten (int segment);
    void toggleSCurve (int segment);

    // Menus: the node or handle menu, the overlay's own menu, the markers' learn menu.
    juce::PopupMenu buildNodeMenu (const UniMarker& marker) const;
    void handleNodeMenuChoice (const UniMarker& marker, int itemId);
    juce::PopupMenu buildLearnMenu (const juce::String& parameterName) const;
    void handleLearnMenuChoice (const juce::String& parameterName, int itemId);
    enum MenuIds { straightenId = 1, sCurveId, deleteId, initId, addPointId, learnId = 20, clearId };

    double timeToX (double t) const;
    double xToTime (double x) const;
    float valueToY (float value) const  { return drawTop + drawHeight * (1.0f - value); }

    StartEndMarker& getStartMarker() noexcept  { return *startMarker; }
    StartEndMarker& getEndMarker() noexcept    { return *endMarker; }
    MSEGNode& getNode (int index) noexcept     { return *nodes[(size_t) index]; }
    MSEGNode& getHandle (int index) noexcept   { return *handles[(size_t) index]; }
    tavi::MarkerLine& getGridLine (int index) noexcept { return *gridLines[(size_t) index]; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibleRangeChanged (juce::Range<double>) override;

    bool repaintRequest = false;

private:
    LayerSound* getSound() const;
    void captureRanges();
    void layoutMarkers (bool handOver);
    void updateEnvelope (bool handOver);
    void placeNodes();
    void placeCurveHandle (int index);
    // The height of segment i's handle for its curve value (an s-curve's handle is drawn half-way).
    float curveHandleHeight (int index) const;
    void placeAt (UniMarker& marker, float x, float y);
    void markerPressed (UniMarker*, const juce::MouseEvent&);
    void markerDragged (UniMarker*, const juce::MouseEvent&);
    void markerReleased (UniMarker*, const juce::MouseEvent&);
    void showMarkerInfo (UniMarker*);
    void dragNode (int k, juce::Point<float> pointer);
    void dragHandle (int k, juce::Point<float> pointer);
    void setLayerMarkers (juce::Range<double> range);

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    juce::ValueTree appState;
    LayerProcessor* layer = nullptr;
    tavi::VisibleRangeDataModel model;
    LayerEnvelopeSnapshot envelope;
    juce::Point<float> grabOffset, pressPosition;
    float handleHeightAtPress = 0.0f;
    int markerSize = 1, half = 0;
    bool regionMove = false;
    double timeAtPress = 0.0, soundLength = 0.0;
    juce::Range<double> markersAtPress, innerAtPress;
    double attackLength = 0.0, releaseLength = 0.0;
    juce::Range<double> body, markers;
    float drawTop = 0.0f, drawHeight = 0.0f;
    std::unique_ptr<StartEndMarker> startMarker, endMarker;
    std::vector<std::unique_ptr<MSEGNode>> nodes, handles;
    std::vector<std::unique_ptr<tavi::MarkerLine>> gridLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerEnvelopeOverlay)
};
