// The waveform area of the layer page: the active layer's waveform with a time ruler, a play head
// (per "PlayheadVisibility") and the envelope overlay on top. Zooms with the wheel around the
// pointer, pans with the middle button, auditions the layer on a click inside its markers (louder
// towards the top), restores and remembers each layer's zoom, and moves the start and end markers
// when a learned controller arrives ("startSliderMidiValue"/"endSliderMidiValue"). Its 30 ms timer
// repaints when the overlay asks. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include "gui/pads/LayerEnvelopeOverlay.h"
#include "gui/pads/LayerWaveformComp.h"
#include "gui/pads/PlaybackPositionOverlay.h"
#include "gui/pads/Ruler.h"

class WaveformEditorComp final : public juce::Component,
                                 public juce::ChangeListener,
                                 private juce::ValueTree::Listener,
                                 public tavi::VisibleRangeDataModel::Listener,
                                 private TickTimer
{
public:
    WaveformEditorComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, std::function<float()> getPlayPosition);
    ~WaveformEditorComp() override;

    void attachToActiveLayer();
    void onHostTempoChanged (bool gridOnly);
    // A learned controller's value (0..127) for the start (0) or end (1) marker.
    void applyMarkerCc (int value, double current, int which);

    static LayerProcessor* getActiveLayerProcessor (RimbaltoAudioProcessor& processor);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void visibleRangeChanged (juce::Range<double>) override;

    tavi::VisibleRangeDataModel& getModel() noexcept { return model; }
    LayerWaveformComp& getWaveformView() noexcept    { return waveformView; }
    LayerEnvelopeOverlay& getOverlay() noexcept      { return overlay; }
    Ruler& getRuler() noexcept                       { return ruler; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void timerCallback() override;
    void placePlayHead();

    RimbaltoAudioProcessor& processor;
    juce::ValueTree appState, prefTree;
    juce::ValueTree groupTree { "VisibleRange" };
    tavi::VisibleRangeDataModel model { groupTree };
    juce::Range<double> rangeAtPress;
    double anchorTime = 0.0;
    LayerWaveformComp waveformView;
    Ruler ruler;
    PlaybackPositionOverlay playHead;
    LayerEnvelopeOverlay overlay;
    LayerProcessor* layer = nullptr;
    bool storeRange = true;
    int playHeadMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformEditorComp)
};
