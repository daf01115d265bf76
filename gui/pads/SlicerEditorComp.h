// The slice editor in the centre of the slicer page: the loop's waveform with a time ruler, a play
// head, a line on every slice boundary and the "Slice Start"/"Slice End" markers of the current
// sample range. A click auditions the slice under the pointer (louder near the top), Shift-click
// adds a boundary, the wheel zooms about the pointer, the middle button scrolls, and a left drag
// of 5 px drags the slice (with Ctrl every slice from it, at most 64) out as "Sli" to pads.
// Without a loaded loop (or with a range of no length) it shows nothing and ignores the mouse.
// The zoom is kept in the slicer, so it survives closing and reopening the editor.
// Timer: 30 ms while the page exists (press flag, following the slice the whole-loop audition
// plays). Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/pads/PlaybackPositionOverlay.h"
#include "gui/pads/Ruler.h"
#include "gui/pads/SliceDragComp.h"
#include "gui/pads/SlicerMarkersOverlayComp.h"
#include "gui/pads/SlicerWaveformComp.h"
#include "gui/pads/VisibleRangeDataModel.h"

class RimbaltoAudioProcessor;
class SlicerProcessor;
class SlicerSound;
class SkinManager;
class InfoLabel;

class SlicerEditorComp final : public juce::Component,
                               private juce::ValueTree::Listener,
                               public TickTimer,
                               public tavi::VisibleRangeDataModel::Listener,
                               public juce::SettableTooltipClient
{
public:
    static constexpr int dragThresholdPixels = 5;
    static constexpr double minVisibleLength = 0.01;

    SlicerEditorComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, std::function<float()> getPlayPosition);
    ~SlicerEditorComp() override;

    void refresh();
    void updateMarkers();
    void repaintWaveform();
    void selectCurrentSlice();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void visibleRangeChanged (juce::Range<double>) override;

    tavi::VisibleRangeDataModel& getModel() noexcept             { return model; }
    SlicerMarkersOverlayComp& getMarkersOverlay() noexcept       { return markersOverlay; }
    SlicerWaveformComp& getWaveformView() noexcept               { return waveformView; }
    Ruler& getRuler() noexcept                                   { return ruler; }
    PlaybackPositionOverlay& getPlayHead() noexcept              { return playHead; }
    SliceDragComp& getDragComp() noexcept                        { return dragComp; }

    // Fills the drag component with the slices a drag from the selected slice carries (Ctrl:
    // every slice from it, at most 64); 0 when the selection names no slice.
    int fillDragSlices (bool allFromSelected);
    // The drag picture: the selected range's waveform, and the count when more than one.
    juce::Image makeDragImage (int count);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    SlicerSound* loadedSound() const;
    void placePlayHead();
    void audition (float velocity);

    juce::ValueTree appState, prefTree;
    SkinManager& skinManager;
    SlicerProcessor& slicer;
    juce::ValueTree groupTree { "VisibleRange" };
    tavi::VisibleRangeDataModel model { groupTree };
    juce::Range<double> rangeAtPress;
    double anchorTime = 0.0;
    bool pressUsable = false;

    SlicerWaveformComp waveformView;
    Ruler ruler;
    PlaybackPositionOverlay playHead;
    SlicerMarkersOverlayComp markersOverlay;
    SliceDragComp dragComp;

    int playHeadPlacement = 0;
    bool keepRange = true;
};
