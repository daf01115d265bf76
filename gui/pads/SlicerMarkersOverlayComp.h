// The layer of the slice editor in front of the waveform: a thin line on every slice boundary,
// the "Slice Start" and "Slice End" markers of the current sample range, and shading outside
// that range. Dragging a marker moves its boundary; dropping it onto a neighbouring boundary
// merges the two slices (no zero-length slice is ever kept). Takes no clicks itself, only its
// markers do. Message thread only; no timers (the editor's timer clears the press flag).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>
#include "gui/pads/MarkerLine.h"
#include "gui/pads/StartEndMarker.h"
#include "gui/pads/VisibleRangeDataModel.h"

class RimbaltoAudioProcessor;
class SlicerProcessor;
class SlicerSound;
class SkinManager;
class InfoLabel;

class SlicerMarkersOverlayComp final : public juce::Component,
                                       public tavi::VisibleRangeDataModel::Listener
{
public:
    SlicerMarkersOverlayComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::ValueTree groupTree);
    ~SlicerMarkersOverlayComp() override;

    std::unique_ptr<StartEndMarker> createStartEndMarker (UniMarker::Type type);
    void updateMarkers();
    // Moves one edge of the sample range (0 start, 1 end); an edge moved past the other takes
    // the other along.
    void setRangeEdge (double time, int edge);
    void rebuildMarkerLines();

    void setCurrentSound (SlicerSound* sound) noexcept  { currentSound = sound; }
    // The shown sound while it is still the slicer's sound (a load replaces it before the page
    // refreshes), else null.
    SlicerSound* getCurrentSound() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void visibleRangeChanged (juce::Range<double>) override;

    StartEndMarker& getStartMarker() noexcept           { return *startMarker; }
    StartEndMarker& getEndMarker() noexcept             { return *endMarker; }
    int getNumMarkerLines() const noexcept              { return (int) markerLines.size(); }
    const tavi::MarkerLine& getMarkerLine (int k) const { return *markerLines[(size_t) k]; }

    // Set at a marker press; the editor's timer clears it (and repaints).
    bool pressPending = false;

private:
    void markerDown (UniMarker*, const juce::MouseEvent&);
    void markerDrag (UniMarker*, const juce::MouseEvent&);
    void markerUp (UniMarker*, const juce::MouseEvent&);
    double loopLength() const;

    RimbaltoAudioProcessor& processor;
    SkinManager& skinManager;
    SlicerProcessor& slicer;
    InfoLabel& infoLabel;
    tavi::VisibleRangeDataModel model;
    SlicerSound* currentSound = nullptr;
    float grabOffset = 0.0f;
    int markerWidth = 0;
    double editedStart = 0.0, editedEnd = 0.0;
    std::unique_ptr<StartEndMarker> startMarker, endMarker;
    std::vector<std::unique_ptr<tavi::MarkerLine>> markerLines;
    bool sliceShifted = false, mergePending = false;
};
