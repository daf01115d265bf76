// The "PAD LAYERS" tab: edits the layers of the active pad. A strip of 16 layer buttons with
// mute/solo and play bars, a toolbar (views, play mode, velocity respect, mute, solo, pitch
// envelope, stretch, reverse, phase, channels, normalisation, slices, sample browsing through the
// sample's folder), eleven layer knobs, "Sum Gain", the stretch ratio, and a view area that shows
// the layer waveform editor, the velocity view or the layer mixer. This file builds the page, lays
// it out and holds the control handlers (what each control copies to the selected layers or pads);
// its parts live beside it: LayerPageBinding (binding and refresh), LayerStripClicks (the layer
// strip's clicks and drags), LayerPageDrops (drops), LayerMenu (the layer menu and its actions),
// LayerSampleBrowsing (sample folder browsing, slice stepping, SLICE).
// Binds to "guiActivePad" and its active layer on every change; the user's edits are copied to
// the selected layers, never a re-bind, a host change or a MIDI CC. Its 30 ms timer (only while
// showing) lights the play bars and shows the busy state. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/BottomTabBackground.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/FileDropArea.h"
#include "gui/kit/KnobLabel.h"
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/MuteSoloButton.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TavimoraImage.h"
#include "gui/kit/TextButton.h"
#include "gui/kit/TextSlider.h"
#include "gui/mixer/MixerSlider.h"
#include "gui/pads/BeatNumber.h"
#include "gui/pads/LayerMenu.h"
#include "gui/pads/LayerMixerComp.h"
#include "gui/pads/LayerPageBinding.h"
#include "gui/pads/LayerPageDrops.h"
#include "gui/pads/LayerSampleBrowsing.h"
#include "gui/pads/LayerStripClicks.h"
#include "gui/pads/ProgressAnimation.h"
#include "gui/pads/SampleNameInfo.h"
#include "gui/kit/UserButtonClick.h"
#include "gui/pads/SliceButton.h"
#include "gui/pads/LayerPlayIndicator.h"
#include "gui/pads/LayerToggleButton.h"
#include "gui/pads/MuteSoloIndicator.h"
#include "gui/pads/VelocityRangeEditorComp.h"
#include "gui/pads/WaveformEditorComp.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class PadController;
class DataManager;

class PadLayerComp final : public juce::Component,
                           public juce::FileDragAndDropTarget,
                           public juce::DragAndDropTarget,
                           private juce::ValueTree::Listener,
                           private TickTimer
{
public:
    PadLayerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PadLayerComp() override;

    // What the page's parts do, for the editor and tests -------------------------------------
    void attachToActiveLayer()                                  { binding.attachToActiveLayer(); }
    void showView (int view);
    void dropFilesAt (juce::Point<int> position, const juce::StringArray& files) { drops.dropFilesAt (position, files); }
    juce::PopupMenu buildLayerMenu() const                      { return layerMenu.buildLayerMenu(); }
    void handleLayerMenuChoice (int itemId)                     { layerMenu.handleLayerMenuChoice (itemId); }
    void editActiveLayerExternally()                            { layerMenu.editActiveLayerExternally(); }
    static int siblingIndex (int kind, int current, int count, juce::Random& random)
    {
        return LayerSampleBrowsing::siblingIndex (kind, current, count, random);
    }

    enum LayerMenuIds { deleteId = 1, duplicateId, renderId, renderReplaceId, toSlicerId, showFileId, editWithId };

    // JUCE overrides ----------------------------------------------------------------------------
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    float getPlayPosition() const;
    juce::Rectangle<int> getLayerStripArea() const noexcept { return layerStripArea; }
    juce::Rectangle<int> getViewArea() const noexcept       { return viewArea; }
    int getPadIndex() const noexcept                        { return padIndex; }

    // Children (tests find and drive them) -----------------------------------------------------
    KnobMainComp volumeKnob, panKnob, pitchKnob, lowPassKnob, highPassKnob, offsetKnob, stretchPitchKnob,
                 envP1Knob, envT1Knob, envP2Knob, envT2Knob;
    KnobLabel ratioCaption;
    MixerSlider sumGain;
    TextSlider stretchRatio;
    MuteSoloButton muteButton, soloButton;
    SvgButton velocityRespectButton, previousLayerButton, nextLayerButton, pitchEnvelopeButton, stretchButton,
              phaseButton, reverseButton, previousSliceButton, nextSliceButton, loadPreviousButton, reloadButton,
              loadNextButton, loadRandomButton;
    SliceButton sliceButton;
    ComboBoxNormal layerModeBox, stretchModeBox, channelsModeBox, normalizeBox;
    SampleNameInfo sampleName;
    juce::Label folderPosition;
    BeatNumber beatNumber;
    std::vector<std::unique_ptr<SvgButton>> viewButtons;
    std::vector<std::unique_ptr<LayerToggleButton>> layerButtons;
    std::vector<std::unique_ptr<MuteSoloIndicator>> muteSoloIndicators;
    std::vector<std::unique_ptr<LayerPlayIndicator>> playIndicators;
    WaveformEditorComp waveformEditor;
    VelocityRangeEditorComp velocityEditor;
    LayerMixerComp layerMixer;
    TavimoraImage logo;
    FileDropArea dropArea;
    ProgressAnimation busyAnimation { 3 };

private:
    friend class LayerPageBinding;
    friend class LayerStripClicks;
    friend class LayerPageDrops;
    friend class LayerMenu;
    friend class LayerSampleBrowsing;

    // Layer parameters that the knobs edit, with the value a double-click or CTRL-click restores.
    struct KnobSpec { const char* caption; const char* key; const char* function; float reset; };
    static const KnobSpec knobSpecs[11];

    void stepLayer (bool next);
    void copyParameterToSelectedLayers (const juce::String& parameterId);
    void onComboChanged (ComboBoxNormal& box, const juce::Identifier& key);
    void onToggleClicked (SvgButton& button, const char* key);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void timerCallback() override;
    bool isActiveLayerBusy() const;
    PadController* getPad() const;
    std::vector<KnobMainComp*> knobs();
    std::vector<SvgButton*> layerSwitches();
    static void setComboIndex (ComboBoxNormal& box, int index);

    RimbaltoAudioProcessor& processor;
    Settings& settings;
    SkinManager& skins;
    juce::ValueTree appState, prefTree;
    DataManager& dataManager;
    PadsManager& pads;
    InfoLabel& infoLabel;
    juce::ValueTree padTree, layerTree;
    BottomTabBackground background;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sumGainAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> velocityRespectAttachment;
    juce::Random random;
    std::vector<std::unique_ptr<UserButtonClick>> userClicks;

    int padIndex = 0;
    int browseRetries = 0;
    int dragOverLayer = -1, dragSourceLayer = -1;
    int busyTicks = 0;
    bool skinColourApplied = false;
    bool isRebinding = false;
    bool deselectOnMouseUp = false;
    juce::Rectangle<int> layerStripArea, viewArea;

    // The page's parts: each works on the page's controls and state above.
    LayerPageBinding binding { *this };
    LayerStripClicks stripClicks { *this };
    LayerPageDrops drops { *this };
    LayerMenu layerMenu { *this };
    LayerSampleBrowsing sampleBrowsing { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadLayerComp)
};
