// The instrument's shared vocabulary: value-tree types and property keys, preference keys,
// "gui" view-state keys and "state" run-time flags, folder and file names, file filters,
// combo-box item lists and help texts. Immutable constants, created before any object of
// the instrument and safe to read from every thread. Identifiers compare by identity.
#pragma once

#include <juce_core/juce_core.h>

namespace StateIds
{

    // Value-tree types and structural keys
    inline const juce::Identifier Rimbalto2 { "Rimbalto2" };
    inline const juce::Identifier PulsPad2 { "PulsPad2" };
    inline const juce::Identifier id { "id" };
    inline const juce::Identifier FullStateTree { "FullStateTree" };
    inline const juce::Identifier StateVars { "StateVars" };
    inline const juce::Identifier MainApvts { "MainApvts" };
    inline const juce::Identifier LayerApvts { "LayerApvts" };
    inline const juce::Identifier SlicerApvts { "SlicerApvts" };
    inline const juce::Identifier SequencerApvts { "SequencerApvts" };
    inline const juce::Identifier Pads { "Pads" };
    inline const juce::Identifier Pad { "Pad" };
    inline const juce::Identifier PadsParams { "PadsParams" };
    inline const juce::Identifier spv { "spv" };
    inline const juce::Identifier Layer { "Layer" };
    inline const juce::Identifier Slicer { "Slicer" };
    inline const juce::Identifier Sequencer { "Sequencer" };
    inline const juce::Identifier PatternBank { "PatternBank" };
    inline const juce::Identifier Pattern { "Pattern" };
    inline const juce::Identifier Note { "Note" };
    inline const juce::Identifier Master { "Master" };
    inline const juce::Identifier Unique { "Unique" };
    inline const juce::Identifier Special { "Special" };
    inline const juce::Identifier Equalizer { "Equalizer" };
    inline const juce::Identifier LayerEnv { "LayerEnv" };
    inline const juce::Identifier EnvSeg { "EnvSeg" };
    inline const juce::Identifier Sends { "Sends" };
    inline const juce::Identifier Send { "Send" };
    inline const juce::Identifier Send1 { "Send1" };
    inline const juce::Identifier Send2 { "Send2" };
    inline const juce::Identifier Buses { "Buses" };
    inline const juce::Identifier Bus { "Bus" };
    inline const juce::Identifier MasterMixSlot { "MasterMixSlot" };
    inline const juce::Identifier Bus1MixSlot { "Bus1MixSlot" };
    inline const juce::Identifier Bus2MixSlot { "Bus2MixSlot" };
    inline const juce::Identifier Bus3MixSlot { "Bus3MixSlot" };
    inline const juce::Identifier Bus4MixSlot { "Bus4MixSlot" };
    inline const juce::Identifier MidiCcMaps { "MidiCcMaps" };
    inline const juce::Identifier MidiCcMap { "MidiCcMap" };
    inline const juce::Identifier TriggerMaps { "TriggerMaps" };
    inline const juce::Identifier TriggerMap { "TriggerMap" };
    inline const juce::Identifier AppState { "AppState" };
    inline const juce::Identifier PrefTree { "PrefTree" };
    inline const juce::Identifier TempValues { "TempValues" };
    inline const juce::Identifier TempValue { "TempValue" };
    inline const juce::Identifier BrowserFavorites { "BrowserFavorites" };
    inline const juce::Identifier BrowserFavKits { "BrowserFavKits" };
    inline const juce::Identifier BrowserFavSamples { "BrowserFavSamples" };
    inline const juce::Identifier Fav { "Fav" };
    inline const juce::Identifier ID { "ID" };
    inline const juce::Identifier KitInfo { "KitInfo" };
    inline const juce::Identifier Version { "Version" };
    inline const juce::Identifier Color { "Color" };
    inline const juce::Identifier Folder { "Folder" };
    inline const juce::Identifier Text { "Text" };

    // Pad properties
    inline const juce::Identifier PadName { "PadName" };
    inline const juce::Identifier IsCustomName { "IsCustomName" };
    inline const juce::Identifier PadColor { "PadColor" };
    inline const juce::Identifier Output { "Output" };
    inline const juce::Identifier VoiceMode { "VoiceMode" };
    inline const juce::Identifier PlayMode { "PlayMode" };
    inline const juce::Identifier LayerMode { "LayerMode" };
    inline const juce::Identifier LayerIndex { "LayerIndex" };
    inline const juce::Identifier Cut { "Cut" };
    inline const juce::Identifier CutBy { "CutBy" };
    inline const juce::Identifier Trigger { "Trigger" };
    inline const juce::Identifier FXOrder { "FXOrder" };
    inline const juce::Identifier WaveShaperType { "WaveShaperType" };
    inline const juce::Identifier FilterMode { "FilterMode" };
    inline const juce::Identifier TransientCliperType { "TransientCliperType" };
    inline const juce::Identifier VelocityCurve { "VelocityCurve" };
    inline const juce::Identifier VelocityCurveIsOn { "VelocityCurveIsOn" };
    inline const juce::Identifier EqActive0 { "EqActive0" };
    inline const juce::Identifier EqActive1 { "EqActive1" };
    inline const juce::Identifier EqActive2 { "EqActive2" };
    inline const juce::Identifier EqActive3 { "EqActive3" };
    inline const juce::Identifier EqFreq0 { "EqFreq0" };
    inline const juce::Identifier EqFreq1 { "EqFreq1" };
    inline const juce::Identifier EqFreq2 { "EqFreq2" };
    inline const juce::Identifier EqFreq3 { "EqFreq3" };
    inline const juce::Identifier EqGain0 { "EqGain0" };
    inline const juce::Identifier EqGain1 { "EqGain1" };
    inline const juce::Identifier EqGain2 { "EqGain2" };
    inline const juce::Identifier EqGain3 { "EqGain3" };
    inline const juce::Identifier EqWidth0 { "EqWidth0" };
    inline const juce::Identifier EqWidth1 { "EqWidth1" };
    inline const juce::Identifier EqWidth2 { "EqWidth2" };
    inline const juce::Identifier EqWidth3 { "EqWidth3" };

    // Layer and sample properties
    inline const juce::Identifier SampleFile { "SampleFile" };
    inline const juce::Identifier SampleFileAbsolute { "SampleFileAbsolute" };
    inline const juce::Identifier Checksum { "Checksum" };
    inline const juce::Identifier IsSlice { "IsSlice" };
    inline const juce::Identifier SliceStart { "SliceStart" };
    inline const juce::Identifier SliceEnd { "SliceEnd" };
    inline const juce::Identifier SampleStartMarker { "SampleStartMarker" };
    inline const juce::Identifier SampleEndMarker { "SampleEndMarker" };
    inline const juce::Identifier NormalizeType { "NormalizeType" };
    inline const juce::Identifier ChannelsMode { "ChannelsMode" };
    inline const juce::Identifier StretchMode { "StretchMode" };
    inline const juce::Identifier NumBeats { "NumBeats" };
    inline const juce::Identifier LoopStart { "LoopStart" };
    inline const juce::Identifier LoopEnd { "LoopEnd" };
    inline const juce::Identifier start { "start" };
    inline const juce::Identifier value { "value" };
    inline const juce::Identifier length { "length" };
    inline const juce::Identifier scurve { "scurve" };
    inline const juce::Identifier curveValue { "curveValue" };
    inline const juce::Identifier nextNodeValue { "nextNodeValue" };

    // Slicer properties
    inline const juce::Identifier SlicerMode { "SlicerMode" };
    inline const juce::Identifier SlicerBpmSync { "SlicerBpmSync" };
    inline const juce::Identifier SlicerBeatLengthMod { "SlicerBeatLengthMod" };
    inline const juce::Identifier SampleAttackMarker { "SampleAttackMarker" };
    inline const juce::Identifier SampleDecayMarker { "SampleDecayMarker" };

    // Sequencer properties
    inline const juce::Identifier SeqSpeedMod { "SeqSpeedMod" };
    inline const juce::Identifier SeqNumSteps { "SeqNumSteps" };
    inline const juce::Identifier NumSteps { "NumSteps" };
    inline const juce::Identifier PatName { "PatName" };
    inline const juce::Identifier Row { "Row" };
    inline const juce::Identifier Step { "Step" };
    inline const juce::Identifier Vel { "Vel" };
    inline const juce::Identifier Pro { "Pro" };
    inline const juce::Identifier Rep { "Rep" };
    inline const juce::Identifier Off { "Off" };
    inline const juce::Identifier Pan { "Pan" };
    inline const juce::Identifier Pit { "Pit" };
    inline const juce::Identifier Cen { "Cen" };
    inline const juce::Identifier Fil { "Fil" };

    // Send properties
    inline const juce::Identifier SendType { "SendType" };
    inline const juce::Identifier Graph { "Graph" };

    // Action keys (signals and button names of the main controls, the layer page and the page buttons) and sequencer run-time values of the GUI-state tree
    inline const juce::Identifier PrevLayer { "PrevLayer" };
    inline const juce::Identifier NextLayer { "NextLayer" };
    inline const juce::Identifier PrevSlice { "PrevSlice" };
    inline const juce::Identifier NextSlice { "NextSlice" };
    inline const juce::Identifier LoadPrevSample { "LoadPrevSample" };
    inline const juce::Identifier ReloadSample { "ReloadSample" };
    inline const juce::Identifier LoadNextSample { "LoadNextSample" };
    inline const juce::Identifier LoadRandomSample { "LoadRandomSample" };
    inline const juce::Identifier ResetRoundRobins { "ResetRoundRobins" };
    inline const juce::Identifier StopAllSounds { "StopAllSounds" };
    inline const juce::Identifier PadPage { "PadPage" };
    inline const juce::Identifier SeqPage { "SeqPage" };
    inline const juce::Identifier SeqIsRecStandby { "SeqIsRecStandby" };
    inline const juce::Identifier SeqLastEditVelocity { "SeqLastEditVelocity" };

    // Trigger and CC maps
    inline const juce::Identifier ActiveTriggerMap { "ActiveTriggerMap" };
    inline const juce::Identifier MapName { "MapName" };
    inline const juce::Identifier Chromatic { "Chromatic" };
    inline const juce::Identifier GeneralMIDI { "GeneralMIDI" };
    inline const juce::Identifier Empty { "Empty" };
    inline const juce::Identifier Custom { "Custom" };
    inline const juce::Identifier MidiNote { "MidiNote" };
    inline const juce::Identifier MidiChannel { "MidiChannel" };
    inline const juce::Identifier MidiNoteToLearn { "MidiNoteToLearn" };
    inline const juce::Identifier CC { "CC" };
    inline const juce::Identifier CcMode { "CcMode" };

    // View-state keys of the GUI-state tree
    inline const juce::Identifier guiActivePage { "guiActivePage" };
    inline const juce::Identifier guiActivePadsLayout { "guiActivePadsLayout" };
    inline const juce::Identifier guiActiveMixerLayout { "guiActiveMixerLayout" };
    inline const juce::Identifier guiActivePad { "guiActivePad" };
    inline const juce::Identifier guiActivePattern { "guiActivePattern" };
    inline const juce::Identifier guiActiveBus { "guiActiveBus" };
    inline const juce::Identifier guiActiveBottomTab { "guiActiveBottomTab" };
    inline const juce::Identifier guiActivePreferencesTab { "guiActivePreferencesTab" };
    inline const juce::Identifier guiVisibleFX { "guiVisibleFX" };
    inline const juce::Identifier guiVisibleVH { "guiVisibleVH" };
    inline const juce::Identifier guiVisibleEnvAF { "guiVisibleEnvAF" };
    inline const juce::Identifier guiSeqActiveEditMode { "guiSeqActiveEditMode" };
    inline const juce::Identifier guiSeqEditorSlidersMode { "guiSeqEditorSlidersMode" };
    inline const juce::Identifier guiSeqActiveAction { "guiSeqActiveAction" };
    inline const juce::Identifier guiSeqNoteEditSource { "guiSeqNoteEditSource" };
    inline const juce::Identifier guiSeqSourcePattern { "guiSeqSourcePattern" };
    inline const juce::Identifier guiSeqSourcePatternForRow { "guiSeqSourcePatternForRow" };
    inline const juce::Identifier guiSeqSourceRow { "guiSeqSourceRow" };
    inline const juce::Identifier guiSeqRandomMode { "guiSeqRandomMode" };
    inline const juce::Identifier guiSeqMirrorEditMode { "guiSeqMirrorEditMode" };
    inline const juce::Identifier guiSeqRowUnderMousePointer { "guiSeqRowUnderMousePointer" };
    inline const juce::Identifier guiBrowserActive { "guiBrowserActive" };
    inline const juce::Identifier guiBrowserActiveTab { "guiBrowserActiveTab" };
    inline const juce::Identifier guiBrowserKitsCurrentFolder { "guiBrowserKitsCurrentFolder" };
    inline const juce::Identifier guiBrowserKitsCurrentSelected { "guiBrowserKitsCurrentSelected" };
    inline const juce::Identifier guiBrowserSamplesCurrentFolder { "guiBrowserSamplesCurrentFolder" };
    inline const juce::Identifier guiBrowserSamplesCurrentSelected { "guiBrowserSamplesCurrentSelected" };
    inline const juce::Identifier guiFileToSelectInBrowser { "guiFileToSelectInBrowser" };
    inline const juce::Identifier guiBrowserTypeFav { "guiBrowserTypeFav" };
    inline const juce::Identifier guiAboutPageToggle { "guiAboutPageToggle" };
    inline const juce::Identifier guiSaveAsDialogToggle { "guiSaveAsDialogToggle" };
    inline const juce::Identifier guiLoadkitDialogToggle { "guiLoadkitDialogToggle" };
    inline const juce::Identifier guiDevicesDialogToggle { "guiDevicesDialogToggle" };
    inline const juce::Identifier guiAlertPopupText { "guiAlertPopupText" };
    inline const juce::Identifier guiFontHight { "guiFontHight" };
    inline const juce::Identifier guiKnobsBlockDiv { "guiKnobsBlockDiv" };
    inline const juce::Identifier guiSizeWidth { "guiSizeWidth" };
    inline const juce::Identifier guiSizeHeight { "guiSizeHeight" };
    inline const juce::Identifier guiSizePercent { "guiSizePercent" };
    inline const juce::Identifier guiMixerViewOnlyUsed { "guiMixerViewOnlyUsed" };
    inline const juce::Identifier guiMixerAutoScroll { "guiMixerAutoScroll" };
    inline const juce::Identifier guiPadsGroupToSelect { "guiPadsGroupToSelect" };
    inline const juce::Identifier guiSelectAllPads { "guiSelectAllPads" };
    inline const juce::Identifier guiActiveSkin { "guiActiveSkin" };

    // Working folders (kept in "StateVars" of the host state)
    inline const juce::Identifier ProjectDir { "ProjectDir" };
    inline const juce::Identifier LastUsedDirLoad { "LastUsedDirLoad" };
    inline const juce::Identifier LastUsedDirSave { "LastUsedDirSave" };
    inline const juce::Identifier startSliderMidiValue { "startSliderMidiValue" };
    inline const juce::Identifier endSliderMidiValue { "endSliderMidiValue" };

    // Run-time flags of the GUI-state tree
    inline const juce::Identifier stateHostBpm { "stateHostBpm" };
    inline const juce::Identifier stateBackgroundProcessing { "stateBackgroundProcessing" };
    inline const juce::Identifier stateKitLoading { "stateKitLoading" };
    inline const juce::Identifier stateKitSaving { "stateKitSaving" };
    inline const juce::Identifier stateSearchingSamples { "stateSearchingSamples" };
    inline const juce::Identifier stateRendering { "stateRendering" };
    inline const juce::Identifier stateLearningMidiNote { "stateLearningMidiNote" };
    inline const juce::Identifier missingSamplesOnLoadState { "missingSamplesOnLoadState" };

    // Signals and change keys of the GUI-state tree
    inline const juce::Identifier guiRepaintPads { "guiRepaintPads" };
    inline const juce::Identifier guiRepaintSelectedPads { "guiRepaintSelectedPads" };
    inline const juce::Identifier guiRepaintLayerView { "guiRepaintLayerView" };
    inline const juce::Identifier guiRepaintSlicerWaveform { "guiRepaintSlicerWaveform" };
    inline const juce::Identifier guiUpdateLayersMuteSoloIndicators { "guiUpdateLayersMuteSoloIndicators" };
    inline const juce::Identifier layerMuteSoloChanged { "layerMuteSoloChanged" };
    inline const juce::Identifier guiOpenTriggerMapsMenu { "guiOpenTriggerMapsMenu" };
    inline const juce::Identifier guiPadColorChanged { "guiPadColorChanged" };
    inline const juce::Identifier guiPadPlayModeChanged { "guiPadPlayModeChanged" };
    inline const juce::Identifier stateKitChanged { "stateKitChanged" };
    inline const juce::Identifier stateHiddenParamChanged { "stateHiddenParamChanged" };
    inline const juce::Identifier guiResizeEditorChildren { "guiResizeEditorChildren" };
    inline const juce::Identifier guiRepaintSeqGrid { "guiRepaintSeqGrid" };
    inline const juce::Identifier guiRecreateSeqGrid { "guiRecreateSeqGrid" };
    inline const juce::Identifier guiRepaintSeqGridRow { "guiRepaintSeqGridRow" };
    inline const juce::Identifier guiSeqRowActiveStepsChanged { "guiSeqRowActiveStepsChanged" };
    inline const juce::Identifier guiSeqInitTempValues { "guiSeqInitTempValues" };
    inline const juce::Identifier guiSeqStoppingPlayback { "guiSeqStoppingPlayback" };
    inline const juce::Identifier guiReconnectToPadControllers { "guiReconnectToPadControllers" };
    inline const juce::Identifier guiUpdatePatternButtons { "guiUpdatePatternButtons" };
    inline const juce::Identifier guiUpdatePatternStepsCBox { "guiUpdatePatternStepsCBox" };
    inline const juce::Identifier guiEqUpdatePlot { "guiEqUpdatePlot" };
    inline const juce::Identifier pluginBypassed { "pluginBypassed" };

    // Widget and drag keys (properties that components set on themselves or on each other, several of them also initialised in the GUI-state tree)
    inline const juce::Identifier bidirectSlider { "bidirectSlider" };
    inline const juce::Identifier mixerSlider { "mixerSlider" };
    inline const juce::Identifier noThumbSlider { "noThumbSlider" };
    inline const juce::Identifier isSectionOn { "isSectionOn" };
    inline const juce::Identifier isSwap { "isSwap" };
    inline const juce::Identifier isDragAlreadyStarted { "isDragAlreadyStarted" };
    inline const juce::Identifier dragingFromInternalBrowser { "dragingFromInternalBrowser" };
    inline const juce::Identifier sliderIndex { "sliderIndex" };
    inline const juce::Identifier controlInfoObject { "controlInfoObject" };
    inline const juce::Identifier controlInfoFunc { "controlInfoFunc" };
    inline const juce::Identifier controlInfoValue { "controlInfoValue" };
    inline const juce::Identifier patternNotEmpty { "patternNotEmpty" };
    inline const juce::Identifier markerTime { "markerTime" };
    inline const juce::Identifier comboBoxDirection { "comboBoxDirection" };
    inline const juce::Identifier comboBoxPopupMenuWidth { "comboBoxPopupMenuWidth" };
    inline const juce::Identifier comboBoxInBrowser { "comboBoxInBrowser" };
    inline const juce::Identifier comboBoxColumns { "comboBoxColumns" };
    inline const juce::Identifier fontSizeMod { "fontSizeMod" };
    inline const juce::Identifier hideBackground { "hideBackground" };
    inline const juce::Identifier hasOnImage { "hasOnImage" };
    inline const juce::Identifier sliderThumbOffset { "sliderThumbOffset" };
    inline const juce::Identifier layerButtonClicked { "layerButtonClicked" };
    inline const juce::Identifier layerButtonDelete { "layerButtonDelete" };
    inline const juce::Identifier layerButtonSelectAll { "layerButtonSelectAll" };
    inline const juce::Identifier layerButtonMultiSelectToggle { "layerButtonMultiSelectToggle" };
    inline const juce::Identifier layerButtonIsInMultiselection { "layerButtonIsInMultiselection" };
    inline const juce::Identifier layerButtonMouseOverDragging { "layerButtonMouseOverDragging" };
    inline const juce::Identifier patternButtonClear { "patternButtonClear" };

    // Loaded kit
    inline const juce::Identifier loadedDrumKitName { "loadedDrumKitName" };
    inline const juce::Identifier loadedDrumKitPath { "loadedDrumKitPath" };
    inline const juce::Identifier sampleLoadIndex { "sampleLoadIndex" };

    // Preference keys and their neighbours (types and defaults live with the preferences file)
    inline const juce::Identifier DragAndDropDefault { "DragAndDropDefault" };
    inline const juce::Identifier MidiNoteSelectPad { "MidiNoteSelectPad" };
    inline const juce::Identifier ClearPadResetOutput { "ClearPadResetOutput" };
    inline const juce::Identifier PlayPadOnClick { "PlayPadOnClick" };
    inline const juce::Identifier PreviewLayerOnClick { "PreviewLayerOnClick" };
    inline const juce::Identifier SelectPadWithArrowKeys { "SelectPadWithArrowKeys" };
    inline const juce::Identifier DefaultHeight { "DefaultHeight" };
    inline const juce::Identifier DefaultPadsView { "DefaultPadsView" };
    inline const juce::Identifier Alternate32PadLayout { "Alternate32PadLayout" };
    inline const juce::Identifier ShowOnPad { "ShowOnPad" };
    inline const juce::Identifier ShowOutputOnPad { "ShowOutputOnPad" };
    inline const juce::Identifier OctaveForMiddleC { "OctaveForMiddleC" };
    inline const juce::Identifier ApplyPadColorToControls { "ApplyPadColorToControls" };
    inline const juce::Identifier DefaultPadColor { "DefaultPadColor" };
    inline const juce::Identifier HideCursorOnKnobs { "HideCursorOnKnobs" };
    inline const juce::Identifier DefaultSampleKitDir { "DefaultSampleKitDir" };
    inline const juce::Identifier DragDropRenderDir { "DragDropRenderDir" };
    inline const juce::Identifier ExternalEditor { "ExternalEditor" };
    inline const juce::Identifier SfzGroupAsLayers { "SfzGroupAsLayers" };
    inline const juce::Identifier DefaultLayerMode { "DefaultLayerMode" };
    inline const juce::Identifier DefaultTriggerMap { "DefaultTriggerMap" };
    inline const juce::Identifier DefaultMidiCcMap { "DefaultMidiCcMap" };
    inline const juce::Identifier DefaultSkin { "DefaultSkin" };
    inline const juce::Identifier ShowTips { "ShowTips" };
    inline const juce::Identifier Dark { "Dark" };
    inline const juce::Identifier Light { "Light" };
    inline const juce::Identifier SlicerThruMode { "SlicerThruMode" };
    inline const juce::Identifier SlicerAutoplay { "SlicerAutoplay" };
    inline const juce::Identifier SlicerVolume { "SlicerVolume" };
    inline const juce::Identifier SlicerOutput { "SlicerOutput" };
    inline const juce::Identifier SlicerFillPadsWay { "SlicerFillPadsWay" };
    inline const juce::Identifier SlicerAttack { "SlicerAttack" };
    inline const juce::Identifier SlicerDecay { "SlicerDecay" };
    inline const juce::Identifier LayerStartSmoothing { "LayerStartSmoothing" };
    inline const juce::Identifier LayerEndSmoothing { "LayerEndSmoothing" };
    inline const juce::Identifier OutputMidi { "OutputMidi" };
    inline const juce::Identifier SeqDefaultNoteVelocity { "SeqDefaultNoteVelocity" };
    inline const juce::Identifier MidiNoteSelectPadOnHostPlay { "MidiNoteSelectPadOnHostPlay" };
    inline const juce::Identifier ShowPatternNamesInHost { "ShowPatternNamesInHost" };
    inline const juce::Identifier SeqRowEditorRandom { "SeqRowEditorRandom" };
    inline const juce::Identifier guiMixerSyncPadsView { "guiMixerSyncPadsView" };
    inline const juce::Identifier guiMixerViewBuses { "guiMixerViewBuses" };
    inline const juce::Identifier BrowserAutoplay { "BrowserAutoplay" };
    inline const juce::Identifier BrowserAutoplayVolume { "BrowserAutoplayVolume" };
    inline const juce::Identifier BrowserOutput { "BrowserOutput" };
    inline const juce::Identifier BrowserAutoload { "BrowserAutoload" };
    inline const juce::Identifier BrowserInfo { "BrowserInfo" };
    inline const juce::Identifier BrowserHideFolders { "BrowserHideFolders" };
    inline const juce::Identifier BrowserDefaultTab { "BrowserDefaultTab" };
    inline const juce::Identifier KitLoadSeqState { "KitLoadSeqState" };
    inline const juce::Identifier KitLoadTriggerMap { "KitLoadTriggerMap" };
    inline const juce::Identifier KitLoadCCMap { "KitLoadCCMap" };
    inline const juce::Identifier UpdateAutoCheck { "UpdateAutoCheck" };
    inline const juce::Identifier UpdateCheckDate { "UpdateCheckDate" };
    inline const juce::Identifier PlayheadVisibility { "PlayheadVisibility" };
    inline const juce::Identifier SaveKitButtonAction { "SaveKitButtonAction" };
    inline const juce::Identifier KitSaveAsSamples { "KitSaveAsSamples" };
    inline const juce::Identifier KitSaveAsCoverArt { "KitSaveAsCoverArt" };
    inline const juce::Identifier WorkingDirPath { "WorkingDirPath" };
    inline const juce::Identifier ExpOpenGL { "ExpOpenGL" };

    // Skin keys (the names of the flag, images and colours of a skin)
    inline const juce::Identifier lightTheme { "lightTheme" };
    inline const juce::Identifier knobNeedle { "knobNeedle" };
    inline const juce::Identifier knobArc { "knobArc" };
    inline const juce::Identifier knobMainImage { "knobMainImage" };
    inline const juce::Identifier knobMainStrip { "knobMainStrip" };
    inline const juce::Identifier knobGlobalVolImage { "knobGlobalVolImage" };
    inline const juce::Identifier knobGlobalVolStrip { "knobGlobalVolStrip" };
    inline const juce::Identifier mainBackground { "mainBackground" };
    inline const juce::Identifier altBackground { "altBackground" };
    inline const juce::Identifier headerBackground { "headerBackground" };
    inline const juce::Identifier padsBackground { "padsBackground" };
    inline const juce::Identifier tabBackground { "tabBackground" };
    inline const juce::Identifier barBackground { "barBackground" };
    inline const juce::Identifier sectionBackground { "sectionBackground" };
    inline const juce::Identifier lcdBackground { "lcdBackground" };
    inline const juce::Identifier mainText { "mainText" };
    inline const juce::Identifier mainTextTrans { "mainTextTrans" };
    inline const juce::Identifier altText { "altText" };
    inline const juce::Identifier mainColor { "mainColor" };
    inline const juce::Identifier padUsedColor { "padUsedColor" };
    inline const juce::Identifier padEmptyColor { "padEmptyColor" };
    inline const juce::Identifier padActiveColor { "padActiveColor" };
    inline const juce::Identifier dropAreaColor { "dropAreaColor" };
    inline const juce::Identifier muteColor { "muteColor" };
    inline const juce::Identifier soloColor { "soloColor" };
    inline const juce::Identifier seMarkerColor { "seMarkerColor" };
    inline const juce::Identifier playHeadColor { "playHeadColor" };

    // Folders, files and extensions
    inline const juce::String seqNoteCompName { "SqN" };
    inline const juce::String seqSliderCompName { "SqS" };
    inline const juce::String productFolderName { "Rimbalto2" };
    inline const juce::String triggerMapsFolderName { "TriggerMaps" };
    inline const juce::String ccMapsFolderName { "CCMaps" };
    inline const juce::String skinsFolderName { "Skins" };
    inline const juce::String favouritesFileName { "Rb2.favorites" };
    inline const juce::String stateFileExt { ".pulsestate" };
    inline const juce::String kitFileExt { ".pulsekit" };
    inline const juce::String padFileExt { ".pulsepad" };
    inline const juce::String patternFileExt { ".pulsepat" };
    inline const juce::String patternBankFileExt { ".pulsebank" };
    inline const juce::String triggerMapFileExt { ".triggermap" };
    inline const juce::String midiCcMapFileExt { ".midiCcMap" };
    inline const juce::String skinFileExt { ".pulseskin" };
    inline const juce::String midiFileExt { ".mid" };
    inline const juce::String legacyKitFileExt { ".pulsek" };
    inline const juce::String legacyBeatFileExt { ".pulsekb" };
    inline const juce::String poiseKitFileExt { ".dkt" };
    inline const juce::String geistKitFileExt { ".geistkit" };
    inline const juce::String sfzFileExt { ".sfz" };
    inline const juce::String importKitExtensions { "pulsekit;pulsek;pulsekb;dkt;geistkit;sfz" };
    inline const juce::String wavFileExt { ".wav" };
    inline const juce::String aiffFileExt { ".aiff" };
    inline const juce::String aifFileExt { ".aif" };
    inline const juce::String flacFileExt { ".flac" };
    inline const juce::String mp3FileExt { ".mp3" };
    inline const juce::String oggFileExt { ".ogg" };
    inline const juce::String wmaFileExt { ".wma" };
    inline const juce::String customMapName { "Custom*" };
    inline const juce::String audioFileFilter { "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.wma" };

    // File-chooser filters built from the extensions
    inline const juce::String stateFileFilter { "*" + stateFileExt };
    inline const juce::String kitFileFilter { "*" + kitFileExt };
    inline const juce::String patternFileFilter { "*" + patternFileExt };
    inline const juce::String patternBankFileFilter { "*" + patternBankFileExt };
    inline const juce::String kitImportFileFilter { "*" + kitFileExt + ";*" + legacyKitFileExt + ";*" + legacyBeatFileExt
                                                    + ";*" + poiseKitFileExt + ";*" + geistKitFileExt + ";*" + sfzFileExt };
    inline const juce::String browserFileFilter { kitImportFileFilter + ";*" + patternFileExt + ";*" + patternBankFileExt
                                                  + ";*" + padFileExt };

    // Item lists: the text of each value of a key, the index being the stored value
    namespace detail
    {
        inline juce::StringArray numbered (juce::StringArray head, const juce::String& prefix, int first, int last)
        {
            for (int i = first; i <= last; ++i)
                head.add (prefix + juce::String (i));
            return head;
        }

        inline juce::StringArray triggerNames()
        {
            juce::StringArray names { "Trigger --" };
            for (auto group : { "A", "B", "C", "D" })
                for (int i = 1; i <= 16; ++i)
                    names.add ("Trigger " + juce::String (group) + juce::String (i));
            return names;
        }

        inline juce::StringArray randomModeNames()
        {
            juce::StringArray names { "Low", "High", "Redo", "1/4", "2/4", "3/4" };
            for (int i = 1; i <= 12; ++i)
                names.add (juce::String (i) + "/16");
            return names;
        }
    }

    inline const juce::StringArray layerModeNames { "Single", "Round Robin", "Random", "Random Exc", "All Tight" };
    inline const juce::StringArray seqStepValueNames { "Velocity (Note)", "Probability (Note)", "Repeats (Note)",
                                                       "Offset (Note Time)", "Pan (Pad)", "Pitch (Pad)",
                                                       "Cents (Pad Fine Pitch)", "Cut (Pad Filter)" };
    inline const juce::StringArray stretchModeNames { "Normal", "Smooth", "Crisp" };
    inline const juce::StringArray slicerModeNames { "Transients", "BPM" };
    inline const juce::StringArray slicerBpmSyncNames { "Free", "Host", "Stretch" };
    inline const juce::StringArray slicerBeatLengthNames { "2/1 Beat", "1/1 Beat", "1/2 Beat", "1/4 Beat", "1/8 Beat" };
    inline const juce::StringArray sendTypeNames { "Delay", "Reverb", "Output" };
    inline const juce::StringArray channelsModeNames { "Stereo", "Mono", "Left Ch", "Right Ch" };
    inline const juce::StringArray normalizeTypeNames { "Norm: --", "Norm: 0dB", "Norm: -3dB", "Norm: -6dB" };
    inline const juce::StringArray seqActionNames { "Copy/Paste", "Clear", "Random", "Alter", "Shift L/R", "Shift U/D" };
    inline const juce::StringArray seqRandomModeNames { detail::randomModeNames() };
    inline const juce::StringArray seqMirrorEditNames { "Mirror Edit", "Mirror x1", "Mirror x2", "Mirror x4" };
    inline const juce::StringArray seqSpeedNames { "Speed x 0.25", "Speed x 0.5", "Speed x 1", "Speed x 2", "Speed x 4" };
    inline const juce::StringArray seqNumStepsNames { "16 Steps", "32 Steps", "64 Steps" };
    inline const juce::StringArray filterModeNames { "Analog LP 12", "Analog LP 24", "Analog BP 12", "Analog BP 24",
                                                     "Analog HP 12", "Analog HP 24", "Ladder LP 12", "Ladder LP 24",
                                                     "Ladder BP 12", "Ladder BP 24", "Ladder HP 12", "Ladder HP 24" };
    inline const juce::StringArray slicerFillPadsNames { "From Active Pad", "To Selected Pads", "To Empty Pads", "To Pad Layers" };
    inline const juce::StringArray padOutputNames { detail::numbered ({ "Master", "Bus 1", "Bus 2", "Bus 3", "Bus 4", "Master" },
                                                                      "Direct Out ", 2, 16) };
    inline const juce::StringArray hostOutputNames { detail::numbered ({ "Master" }, "Direct Out ", 2, 16) };
    inline const juce::StringArray triggerPadNames { detail::triggerNames() };
    inline const juce::StringArray voiceModeNames { "Retrigger", "Poly" };
    inline const juce::StringArray playModeNames { "One Shot", "Note On" };
    inline const juce::StringArray cutGroupNames { detail::numbered ({ "Cut --" }, "Cut ", 1, 16) };
    inline const juce::StringArray cutByNames { detail::numbered ({ "CutBy --" }, "CutBy ", 1, 16) };

    // Modifier names and help texts of the info line
   #if JUCE_MAC
    inline const juce::String ctrlKeyName { "COMMAND" };
    inline const juce::String altKeyName { "OPTION" };
   #else
    inline const juce::String ctrlKeyName { "CTRL" };
    inline const juce::String altKeyName { "ALT" };
   #endif

    inline const juce::String tipPadButton { "Drag to swap, " + altKeyName + " + drag to copy, Right-click + drag to multi-select, " + ctrlKeyName + " + Left-click to add/remove from multi-selection, Shift + Left/Right-click to mute/solo, Right-click to view menu" };
    inline const juce::String tipKnob { "Double-click or " + ctrlKeyName + " + Left-click to reset, hold SHIFT to fine tune, hold " + altKeyName + " to ignore snapping (Pitch, Ratio, ...), Right-click to view menu" };
    inline const juce::String tipMixerSlider { "Double-click or " + ctrlKeyName + " + Left-click to reset, hold SHIFT to fine tune, Right - click to view menu" };
    inline const juce::String tipTextSlider { "Drag up/down to change value, Left-click to enter value, " + ctrlKeyName + " + Left-click to reset" };
    inline const juce::String tipDragOrEnterValue { "Drag up/down to change value, Left-click to enter value" };
    inline const juce::String tipEnterValueRoundBeats { "Left-click to enter value, move to the left/right side and Left-click on the arrow to round the value to the whole beats" };
    inline const juce::String tipEnterValueStretchFromBpm { "Left-click to enter value, Right-click to set stretch ratio from BPM" };
    inline const juce::String tipSelectAllInGroup { ctrlKeyName + " + Left-click to select all in group, Right-click to view menu" };
    inline const juce::String tipLearnMidiNote { "Left-click to learn midi note, Right-click to view menu" };
    inline const juce::String tipLayerButton { ctrlKeyName + " + Left-click to add/remove from multi-selection or Right-click to select all, Middle-click to delete, Shift + Left/Right-click to mute/solo, drag to Pad to move (+ " + altKeyName + " to copy), Right-click to view menu" };
    inline const juce::String tipClearPattern { "Middle-click to clear pattern, Right-click to view menu" };
    inline const juce::String tipRemove { "Middle-click to remove, Right-click to view menu" };
    inline const juce::String tipLocateSample { "Double-click to locate sample file in Browser" };
    inline const juce::String tipWaveformEditor { "Mouse-wheel to zoom, Middle-drag to move left/right, " + ctrlKeyName + " + Left/Right-click set Start/End, " + altKeyName + " + drag to move selection, Shift + Left-click to add MSEG segment, Right - click to view menu" };
    inline const juce::String tipViewMenu { "Right-click to view menu" };
    inline const juce::String tipDeleteSegment { "Shift + Left-click to delete segment, Right-click to view menu" };
    inline const juce::String tipStraightenCurve { "Shift + Left-click to straighten the curve, Right-click to view menu" };
    inline const juce::String tipEqBand { "Shift + Left-click on Band to reset, Right-click + drag Band to tune width" };
    inline const juce::String tipDeleteMarker { "Move to marker to delete it" };
    inline const juce::String tipSlicerEditor { "Drag slice to pad, " + ctrlKeyName + " + drag all to the right of the drawn one, Shift + Left-click to add new marker" };
    inline const juce::String tipSeqPadRow { "Left-click to trigger Pad, Shift + Left-click to show Pad, Middle-click to clear notes, " + altKeyName + " + Left-click to randomize notes, Right-click to view menu" };
    inline const juce::String tipSeqStepSlider { ctrlKeyName + " + Left-click to reset, Shift + Left-click/drag when in Velocity to turn note On" };

    // Identifiers added by the engine folders beyond the list above go here.
}
