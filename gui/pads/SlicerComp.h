// The "SLICER" bottom tab: the front of the slicer engine. Loads a loop (chooser, files dropped
// from the desktop or the browser, the previous or next audio file of its folder), sets how it is
// cut (transients or tempo grid) and stretched, the slices' attack and decay, audition volume and
// output, plays it, lays the slices out on pads in one of four ways, and shows the slice editor.
// The page keeps no setting of its own: it mirrors the slicer's state tree, "SlicerApvts" and
// "PrefTree". Loads refused while the slicer is busy say so in the info line.
// Timer: 30 ms (a pending refresh after a load or analysis; the busy animation from the third busy
// tick on). Learned "LoadPrevSample"/"LoadNextSample" act only while this tab shows.
// Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include "gui/kit/BottomTabBackground.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/FileDropArea.h"
#include "gui/kit/Knob.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/TavimoraImage.h"
#include "gui/kit/TextSlider.h"
#include "gui/pads/BpmNumber.h"
#include "gui/pads/ProgressAnimation.h"
#include "gui/pads/SampleNameInfo.h"
#include "gui/pads/SlicerEditorComp.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class SlicerProcessor;
class Settings;

class SlicerComp final : public juce::Component,
                         public juce::FileDragAndDropTarget,
                         public juce::DragAndDropTarget,
                         private juce::ValueTree::Listener,
                         public NumberEditorBase::Listener,
                         public TickTimer
{
public:
    // Ids of the page menu.
    enum MenuItem { loadLoopItem = 1, removeAllSlicesItem, showFileItem, clearSlicerItem };

    SlicerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~SlicerComp() override;

    void loadSample();
    void onMenuButtonClick();
    juce::PopupMenu buildPageMenu() const;
    void handlePageMenuChoice (int itemId);

    // Loads a loop unless the slicer is busy (then the info line says so); false when refused.
    bool loadLoop (const juce::File& file);
    void loadNeighbourLoop (int direction);

    void resized() override;
    void lookAndFeelChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override     { return true; }
    void fileDragEnter (const juce::StringArray&, int x, int y) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override                        { return true; }

    void numberEditorValueChanged (double newValue) override;
    void timerCallback() override;
    bool refreshPage();

    // The play position of the slicer's audition in seconds; -1 while nothing plays.
    float getPlayPosition() const;

    SlicerEditorComp& getSliceEditor() noexcept      { return sliceEditor; }
    juce::Rectangle<int> getEditorArea() const       { return editorArea; }

private:
    void attachControls();
    void updateLoopInfo();
    void updateModeControls();
    void updateStretchControls();
    void updateStretchModeChoice();
    void updateSlicerModeChoice();
    void updateBpmSyncChoice();
    void updateBeatLengthChoice();
    void choiceChanged (ComboBoxNormal& choice);
    void volumeChanged();
    void showDropArea (juce::Point<int> position);
    bool isLoopLoaded() const;
    bool canLoad() const;
    void showBusyInfo();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    Settings& settings;
    SlicerProcessor& slicer;
    juce::ValueTree appState, prefTree, sliceTree;

    double freeTempo = 120.0;
    int busyTicks = 0;
    int neighbourRetries = 0;
    juce::Rectangle<int> editorArea;
    ControlInfo busyInfo;

    BottomTabBackground background;
    SvgButton menuButton;
    SampleNameInfo loopName;
    juce::Label folderPosition;
    juce::Label thresholdCaption, minLengthCaption, ratioCaption, bpmCaption, attackCaption, decayCaption;
    SlicerEditorComp sliceEditor;
    TextSlider threshold, minLength, slicingTempo, stretchRatio, attack, decay;
    Knob volume;
    ComboBoxNormal slicerMode, bpmSync, beatLength, stretchMode, fillPadsWay, output;
    BpmNumber tempoNumber;
    SvgButton stretchButton, slicesToPadsButton, thruModeButton, previousLoopButton, nextLoopButton,
              playButton, stopButton, autoplayButton;
    TavimoraImage logo;
    FileDropArea dropArea;
    ProgressAnimation busyAnimation { 3 };

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> stretchAttachment;

    JUCE_DECLARE_NON_COPYABLE (SlicerComp)
};
