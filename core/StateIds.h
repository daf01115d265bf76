// The instrument's shared vocabulary: value-tree types and property keys, preference keys,
// "gui" view-state keys and "state" run-time flags, folder and file names, file filters,
// combo-box item lists and help texts. Immutable constants, made once in StateIds.cpp before
// any other object of the instrument, and safe to read from every thread. Identifiers compare
// by identity.
#pragma once

#include <juce_core/juce_core.h>

namespace StateIds
{

    // Value-tree types and structural keys
    extern const juce::Identifier Rimbalto2;
    // extern matters here: a const object at namespace scope is otherwise private to the file that
    // sees it. Dropped, it would leave each including file with a null Identifier of its own,
    // because the class has a default constructor. StateIds.cpp has to include this header too, or
    // its definitions stay local to it and linking fails.
    extern const juce::Identifier PulsPad2;
    extern const juce::Identifier id;
    // Tree types and property keys share the one C++ type juce::Identifier, so the compiler cannot
    // catch a property key passed where a tree type is wanted. getChildWithName then finds nothing
    // and returns an invalid ValueTree, whose properties read as void.
    extern const juce::Identifier FullStateTree;
    extern const juce::Identifier StateVars;
    extern const juce::Identifier MainApvts;
    extern const juce::Identifier LayerApvts;
    extern const juce::Identifier SlicerApvts;
    extern const juce::Identifier SequencerApvts;
    extern const juce::Identifier Pads;
    // Pads and Pad differ by one letter and are separate types, as are Sends and Send, and a
    // mix-up compiles. getChildWithName looks at direct children and returns the first match, so
    // where a parent holds several children of one type, pick one by index or with
    // getChildWithProperty.
    extern const juce::Identifier Pad;
    extern const juce::Identifier PadsParams;
    extern const juce::Identifier spv;
    extern const juce::Identifier Layer;
    extern const juce::Identifier Slicer;
    extern const juce::Identifier Sequencer;
    extern const juce::Identifier PatternBank;
    extern const juce::Identifier Pattern;
    extern const juce::Identifier Note;
    extern const juce::Identifier Master;
    extern const juce::Identifier Unique;
    extern const juce::Identifier Special;
    extern const juce::Identifier Equalizer;
    extern const juce::Identifier LayerEnv;
    extern const juce::Identifier EnvSeg;
    extern const juce::Identifier Sends;
    extern const juce::Identifier Send;
    // Matching is on the whole name, not on a prefix: a search for Send finds neither Send1 nor
    // Send2.
    extern const juce::Identifier Send1;
    extern const juce::Identifier Send2;
    extern const juce::Identifier Buses;
    extern const juce::Identifier Bus;
    extern const juce::Identifier MasterMixSlot;
    // Code that picks a slot by number has to map the number to one of these constants. Building
    // an Identifier from text at run time gives an equal key, but it takes the lock of JUCE's
    // string pool and may allocate, which the audio thread must avoid.
    extern const juce::Identifier Bus1MixSlot;
    extern const juce::Identifier Bus2MixSlot;
    extern const juce::Identifier Bus3MixSlot;
    extern const juce::Identifier Bus4MixSlot;
    extern const juce::Identifier MidiCcMaps;
    extern const juce::Identifier MidiCcMap;
    extern const juce::Identifier TriggerMaps;
    extern const juce::Identifier TriggerMap;
    extern const juce::Identifier AppState;
    extern const juce::Identifier PrefTree;
    extern const juce::Identifier TempValues;
    extern const juce::Identifier TempValue;
    extern const juce::Identifier BrowserFavorites;
    extern const juce::Identifier BrowserFavKits;
    extern const juce::Identifier BrowserFavSamples;
    extern const juce::Identifier Fav;
    extern const juce::Identifier ID;
    extern const juce::Identifier KitInfo;
    extern const juce::Identifier Version;
    extern const juce::Identifier Color;
    extern const juce::Identifier Folder;
    extern const juce::Identifier Text;

    // Pad properties
    extern const juce::Identifier PadName;
    // A property that was never set reads as a void var, which converts to false, 0 or an empty
    // string. Where absent and false have to differ, ask hasProperty first or give getProperty a
    // default.
    extern const juce::Identifier IsCustomName;
    extern const juce::Identifier PadColor;
    extern const juce::Identifier Output;
    extern const juce::Identifier VoiceMode;
    extern const juce::Identifier PlayMode;
    extern const juce::Identifier LayerMode;
    extern const juce::Identifier LayerIndex;
    extern const juce::Identifier Cut;
    extern const juce::Identifier CutBy;
    extern const juce::Identifier Trigger;
    extern const juce::Identifier FXOrder;
    extern const juce::Identifier WaveShaperType;
    extern const juce::Identifier FilterMode;
    extern const juce::Identifier TransientCliperType;
    extern const juce::Identifier VelocityCurve;
    extern const juce::Identifier VelocityCurveIsOn;
    // The equalizer keys form a grid of four settings by four bands, with the bands numbered from
    // 0. Band 2, for example, is EqActive2, EqFreq2, EqGain2 and EqWidth2. The send and bus keys
    // above count from 1 instead, so an index cannot be carried over unchanged. One more band
    // needs four more constants.
    extern const juce::Identifier EqActive0;
    extern const juce::Identifier EqActive1;
    extern const juce::Identifier EqActive2;
    extern const juce::Identifier EqActive3;
    extern const juce::Identifier EqFreq0;
    extern const juce::Identifier EqFreq1;
    extern const juce::Identifier EqFreq2;
    extern const juce::Identifier EqFreq3;
    extern const juce::Identifier EqGain0;
    extern const juce::Identifier EqGain1;
    extern const juce::Identifier EqGain2;
    extern const juce::Identifier EqGain3;
    extern const juce::Identifier EqWidth0;
    extern const juce::Identifier EqWidth1;
    extern const juce::Identifier EqWidth2;
    extern const juce::Identifier EqWidth3;

    // Layer and sample properties
    extern const juce::Identifier SampleFile;
    // Independent of SampleFile: a value tree does not link two properties, so code that changes
    // one of them leaves the other as it was unless it writes both.
    extern const juce::Identifier SampleFileAbsolute;
    extern const juce::Identifier Checksum;
    extern const juce::Identifier IsSlice;
    // Start and end are separate properties, and a ValueTree calls its listeners after each write.
    // Moving a range from 100-200 to 300-400 with the start written first lets a listener see
    // 300-200 for a moment, so a reader must tolerate an end that lies before the start.
    extern const juce::Identifier SliceStart;
    extern const juce::Identifier SliceEnd;
    extern const juce::Identifier SampleStartMarker;
    extern const juce::Identifier SampleEndMarker;
    extern const juce::Identifier NormalizeType;
    extern const juce::Identifier ChannelsMode;
    extern const juce::Identifier StretchMode;
    extern const juce::Identifier NumBeats;
    extern const juce::Identifier LoopStart;
    extern const juce::Identifier LoopEnd;
    // Names as general as start, value and length are easily hidden by a local variable or a class
    // member, even under a using directive. Written as StateIds::length, the key cannot be
    // mistaken for the local one.
    extern const juce::Identifier start;
    extern const juce::Identifier value;
    extern const juce::Identifier length;
    extern const juce::Identifier scurve;
    extern const juce::Identifier curveValue;
    extern const juce::Identifier nextNodeValue;

    // Slicer properties
    extern const juce::Identifier SlicerMode;
    extern const juce::Identifier SlicerBpmSync;
    extern const juce::Identifier SlicerBeatLengthMod;
    extern const juce::Identifier SampleAttackMarker;
    extern const juce::Identifier SampleDecayMarker;

    // Sequencer properties
    extern const juce::Identifier SeqSpeedMod;
    extern const juce::Identifier SeqNumSteps;
    // NumSteps and SeqNumSteps are two keys. A write to one neither alters the other nor reaches a
    // listener that tests for the other.
    extern const juce::Identifier NumSteps;
    extern const juce::Identifier PatName;
    extern const juce::Identifier Row;
    extern const juce::Identifier Step;
    // Short names gain nothing in lookup speed, since a search compares pooled pointers and not
    // characters.
    extern const juce::Identifier Vel;
    extern const juce::Identifier Pro;
    extern const juce::Identifier Rep;
    extern const juce::Identifier Off;
    extern const juce::Identifier Pan;
    extern const juce::Identifier Pit;
    extern const juce::Identifier Cen;
    extern const juce::Identifier Fil;

    // Send properties
    extern const juce::Identifier SendType;
    extern const juce::Identifier Graph;

    // Action keys (signals and button names of the main controls, the layer page and the page buttons) and sequencer run-time values of the GUI-state tree
    extern const juce::Identifier PrevLayer;
    // Where a key serves as a button name, the comparison is one of text: Component::getName
    // returns a juce::String, so compare it with the key's toString().
    extern const juce::Identifier NextLayer;
    extern const juce::Identifier PrevSlice;
    extern const juce::Identifier NextSlice;
    extern const juce::Identifier LoadPrevSample;
    extern const juce::Identifier ReloadSample;
    extern const juce::Identifier LoadNextSample;
    extern const juce::Identifier LoadRandomSample;
    extern const juce::Identifier ResetRoundRobins;
    extern const juce::Identifier StopAllSounds;
    extern const juce::Identifier PadPage;
    extern const juce::Identifier SeqPage;
    extern const juce::Identifier SeqIsRecStandby;
    extern const juce::Identifier SeqLastEditVelocity;

    // Trigger and CC maps
    extern const juce::Identifier ActiveTriggerMap;
    extern const juce::Identifier MapName;
    extern const juce::Identifier Chromatic;
    extern const juce::Identifier GeneralMIDI;
    // To test for an identifier that was never set, call isNull() and do not compare with this
    // constant.
    extern const juce::Identifier Empty;
    extern const juce::Identifier Custom;
    // In juce::MidiMessage notes run from 0 to 127 and channels from 1 to 16. A missing property
    // also reads as 0, so a missing note looks like note 0 unless hasProperty is asked, while 0
    // can never be a real channel.
    extern const juce::Identifier MidiNote;
    extern const juce::Identifier MidiChannel;
    extern const juce::Identifier MidiNoteToLearn;
    extern const juce::Identifier CC;
    extern const juce::Identifier CcMode;

    // View-state keys of the GUI-state tree
    extern const juce::Identifier guiActivePage;
    // ValueTree::setProperty calls listeners when the value differs from the stored one. Writing
    // page 1 over page 1 is silent, so a view that must refresh anyway cannot rely on setting its
    // key again.
    extern const juce::Identifier guiActivePadsLayout;
    extern const juce::Identifier guiActiveMixerLayout;
    extern const juce::Identifier guiActivePad;
    extern const juce::Identifier guiActivePattern;
    extern const juce::Identifier guiActiveBus;
    extern const juce::Identifier guiActiveBottomTab;
    extern const juce::Identifier guiActivePreferencesTab;
    extern const juce::Identifier guiVisibleFX;
    extern const juce::Identifier guiVisibleVH;
    extern const juce::Identifier guiVisibleEnvAF;
    extern const juce::Identifier guiSeqActiveEditMode;
    extern const juce::Identifier guiSeqEditorSlidersMode;
    extern const juce::Identifier guiSeqActiveAction;
    extern const juce::Identifier guiSeqNoteEditSource;
    extern const juce::Identifier guiSeqSourcePattern;
    extern const juce::Identifier guiSeqSourcePatternForRow;
    extern const juce::Identifier guiSeqSourceRow;
    extern const juce::Identifier guiSeqRandomMode;
    extern const juce::Identifier guiSeqMirrorEditMode;
    extern const juce::Identifier guiSeqRowUnderMousePointer;
    extern const juce::Identifier guiBrowserActive;
    extern const juce::Identifier guiBrowserActiveTab;
    extern const juce::Identifier guiBrowserKitsCurrentFolder;
    extern const juce::Identifier guiBrowserKitsCurrentSelected;
    extern const juce::Identifier guiBrowserSamplesCurrentFolder;
    extern const juce::Identifier guiBrowserSamplesCurrentSelected;
    extern const juce::Identifier guiFileToSelectInBrowser;
    extern const juce::Identifier guiBrowserTypeFav;
    extern const juce::Identifier guiAboutPageToggle;
    extern const juce::Identifier guiSaveAsDialogToggle;
    extern const juce::Identifier guiLoadkitDialogToggle;
    extern const juce::Identifier guiDevicesDialogToggle;
    // Setting the same text twice in a row gives one change callback, not two. For a repeated
    // message to be noticed, the property has to take another value in between.
    extern const juce::Identifier guiAlertPopupText;
    extern const juce::Identifier guiFontHight;
    extern const juce::Identifier guiKnobsBlockDiv;
    extern const juce::Identifier guiSizeWidth;
    extern const juce::Identifier guiSizeHeight;
    extern const juce::Identifier guiSizePercent;
    extern const juce::Identifier guiMixerViewOnlyUsed;
    extern const juce::Identifier guiMixerAutoScroll;
    extern const juce::Identifier guiPadsGroupToSelect;
    extern const juce::Identifier guiSelectAllPads;
    extern const juce::Identifier guiActiveSkin;

    // Working folders (kept in "StateVars" of the host state)
    extern const juce::Identifier ProjectDir;
    // A host project can be reopened on another machine, so a stored folder may not exist there.
    // Check it before use.
    extern const juce::Identifier LastUsedDirLoad;
    extern const juce::Identifier LastUsedDirSave;
    extern const juce::Identifier startSliderMidiValue;
    extern const juce::Identifier endSliderMidiValue;

    // Run-time flags of the GUI-state tree
    extern const juce::Identifier stateHostBpm;
    // The keys can be read from every thread, but a ValueTree holding them is not thread-safe, and
    // its listeners run on the thread that calls setProperty. A worker that wrote a flag directly
    // would run GUI listeners on its own thread.
    extern const juce::Identifier stateBackgroundProcessing;
    extern const juce::Identifier stateKitLoading;
    extern const juce::Identifier stateKitSaving;
    extern const juce::Identifier stateSearchingSamples;
    extern const juce::Identifier stateRendering;
    extern const juce::Identifier stateLearningMidiNote;
    extern const juce::Identifier missingSamplesOnLoadState;

    // Signals and change keys of the GUI-state tree
    extern const juce::Identifier stateFileWritten;   // full path of the file a save has just written
    // A signal is the change callback itself, and setProperty is silent for an equal value: true
    // followed by true fires once, true followed by false fires twice. To raise a signal
    // repeatedly, alter the value each time or call sendPropertyChangeMessage. A listener that
    // acts on the key alone, whatever the value, works with both ways.
    extern const juce::Identifier guiRepaintPads;
    extern const juce::Identifier guiRepaintSelectedPads;
    extern const juce::Identifier guiRepaintLayerView;
    extern const juce::Identifier guiRepaintSlicerWaveform;
    extern const juce::Identifier guiUpdateLayersMuteSoloIndicators;
    // The signals do not share one prefix: this key and pluginBypassed start with neither gui nor
    // state, so a listener that filtered by prefix would miss them.
    extern const juce::Identifier layerMuteSoloChanged;
    extern const juce::Identifier guiOpenTriggerMapsMenu;
    extern const juce::Identifier guiPadColorChanged;
    extern const juce::Identifier guiPadPlayModeChanged;
    extern const juce::Identifier stateKitChanged;
    extern const juce::Identifier stateHiddenParamChanged;
    extern const juce::Identifier guiResizeEditorChildren;
    extern const juce::Identifier guiRepaintSeqGrid;
    extern const juce::Identifier guiRecreateSeqGrid;
    extern const juce::Identifier guiRepaintSeqGridRow;
    extern const juce::Identifier guiSeqRowActiveStepsChanged;
    extern const juce::Identifier guiSeqInitTempValues;
    extern const juce::Identifier guiSeqStoppingPlayback;
    extern const juce::Identifier guiReconnectToPadControllers;
    extern const juce::Identifier guiUpdatePatternButtons;
    extern const juce::Identifier guiUpdatePatternStepsCBox;
    extern const juce::Identifier guiEqUpdatePlot;
    extern const juce::Identifier pluginBypassed;

    // Widget and drag keys (properties that components set on themselves or on each other, several of them also initialised in the GUI-state tree)
    extern const juce::Identifier bidirectSlider;
    // Properties set on a component through getProperties() live in a NamedValueSet, which has no
    // listeners. A change made after the component was drawn shows at its next paint, so call
    // repaint() if it must show at once.
    extern const juce::Identifier mixerSlider;
    extern const juce::Identifier noThumbSlider;
    extern const juce::Identifier isSectionOn;
    extern const juce::Identifier isSwap;
    extern const juce::Identifier isDragAlreadyStarted;
    extern const juce::Identifier dragingFromInternalBrowser;
    extern const juce::Identifier sliderIndex;
    // A juce::var can hold an object or a function, but neither survives being written to XML.
    // Such a value must stay out of trees that are saved.
    extern const juce::Identifier controlInfoObject;
    extern const juce::Identifier controlInfoFunc;
    extern const juce::Identifier controlInfoValue;
    extern const juce::Identifier patternNotEmpty;
    extern const juce::Identifier markerTime;
    extern const juce::Identifier comboBoxDirection;
    extern const juce::Identifier comboBoxPopupMenuWidth;
    extern const juce::Identifier comboBoxInBrowser;
    extern const juce::Identifier comboBoxColumns;
    extern const juce::Identifier fontSizeMod;
    extern const juce::Identifier hideBackground;
    extern const juce::Identifier hasOnImage;
    extern const juce::Identifier sliderThumbOffset;
    extern const juce::Identifier layerButtonClicked;
    extern const juce::Identifier layerButtonDelete;
    extern const juce::Identifier layerButtonSelectAll;
    extern const juce::Identifier layerButtonMultiSelectToggle;
    extern const juce::Identifier layerButtonIsInMultiselection;
    extern const juce::Identifier layerButtonMouseOverDragging;
    extern const juce::Identifier patternButtonClear;

    // Loaded kit
    extern const juce::Identifier loadedDrumKitName;
    extern const juce::Identifier loadedDrumKitPath;
    extern const juce::Identifier sampleLoadIndex;

    // Preference keys and their neighbours (types and defaults live with the preferences file)
    extern const juce::Identifier DragAndDropDefault;
    // In a saved file a key exists as text. The C++ name can change freely, but changing the text
    // in StateIds.cpp means that values saved under the old text are no longer found.
    extern const juce::Identifier MidiNoteSelectPad;
    extern const juce::Identifier ClearPadResetOutput;
    extern const juce::Identifier PlayPadOnClick;
    extern const juce::Identifier PreviewLayerOnClick;
    extern const juce::Identifier SelectPadWithArrowKeys;
    extern const juce::Identifier DefaultHeight;
    extern const juce::Identifier DefaultPadsView;
    extern const juce::Identifier Alternate32PadLayout;
    extern const juce::Identifier ShowOnPad;
    extern const juce::Identifier ShowOutputOnPad;
    // In juce::MidiMessage::getMidiNoteName this kind of setting shifts the octave in the name,
    // not the note. With 3, note 60 reads C3 and note 36 reads C1; with 4 they read C4 and C2.
    extern const juce::Identifier OctaveForMiddleC;
    extern const juce::Identifier ApplyPadColorToControls;
    extern const juce::Identifier DefaultPadColor;
    extern const juce::Identifier HideCursorOnKnobs;
    extern const juce::Identifier DefaultSampleKitDir;
    extern const juce::Identifier DragDropRenderDir;
    extern const juce::Identifier ExternalEditor;
    extern const juce::Identifier SfzGroupAsLayers;
    // Separate from the LayerMode key, just as DefaultPadColor is from PadColor. Writing the
    // preference does not by itself alter a value already stored under the other key.
    extern const juce::Identifier DefaultLayerMode;
    extern const juce::Identifier DefaultTriggerMap;
    extern const juce::Identifier DefaultMidiCcMap;
    extern const juce::Identifier DefaultSkin;
    extern const juce::Identifier ShowTips;
    // An Identifier used as a property value, not as a key, has to be stored through toString()
    // and compared as text when read back.
    extern const juce::Identifier Dark;
    extern const juce::Identifier Light;
    extern const juce::Identifier SlicerThruMode;
    extern const juce::Identifier SlicerAutoplay;
    extern const juce::Identifier SlicerVolume;
    extern const juce::Identifier SlicerOutput;
    extern const juce::Identifier SlicerFillPadsWay;
    extern const juce::Identifier SlicerAttack;
    extern const juce::Identifier SlicerDecay;
    extern const juce::Identifier LayerStartSmoothing;
    extern const juce::Identifier LayerEndSmoothing;
    extern const juce::Identifier OutputMidi;
    extern const juce::Identifier SeqDefaultNoteVelocity;
    extern const juce::Identifier MidiNoteSelectPadOnHostPlay;
    extern const juce::Identifier ShowPatternNamesInHost;
    extern const juce::Identifier SeqRowEditorRandom;
    // The gui prefix does not show where a key belongs: this one and guiMixerViewBuses are listed
    // with the preferences, while guiMixerViewOnlyUsed and guiMixerAutoScroll are view state.
    extern const juce::Identifier guiMixerSyncPadsView;
    extern const juce::Identifier guiMixerViewBuses;
    extern const juce::Identifier BrowserAutoplay;
    extern const juce::Identifier BrowserAutoplayVolume;
    extern const juce::Identifier BrowserOutput;
    extern const juce::Identifier BrowserAutoload;
    extern const juce::Identifier BrowserInfo;
    extern const juce::Identifier BrowserHideFolders;
    extern const juce::Identifier BrowserDefaultTab;
    extern const juce::Identifier KitLoadSeqState;
    extern const juce::Identifier KitLoadTriggerMap;
    extern const juce::Identifier KitLoadCCMap;
    extern const juce::Identifier UpdateAutoCheck;
    extern const juce::Identifier UpdateCheckDate;
    extern const juce::Identifier PlayheadVisibility;
    extern const juce::Identifier SaveKitButtonAction;
    extern const juce::Identifier KitSaveAsSamples;
    extern const juce::Identifier KitSaveAsCoverArt;
    extern const juce::Identifier WorkingDirPath;
    extern const juce::Identifier ExpOpenGL;

    // Skin keys (the names of the flag, images and colours of a skin)
    extern const juce::Identifier lightTheme;
    // A skin refers to its parts by the text of these keys, so a changed text makes existing skins
    // lose that entry.
    extern const juce::Identifier knobNeedle;
    extern const juce::Identifier knobArc;
    extern const juce::Identifier knobMainImage;
    extern const juce::Identifier knobMainStrip;
    extern const juce::Identifier knobGlobalVolImage;
    extern const juce::Identifier knobGlobalVolStrip;
    extern const juce::Identifier mainBackground;
    extern const juce::Identifier altBackground;
    extern const juce::Identifier headerBackground;
    extern const juce::Identifier padsBackground;
    extern const juce::Identifier tabBackground;
    extern const juce::Identifier barBackground;
    extern const juce::Identifier sectionBackground;
    extern const juce::Identifier lcdBackground;
    extern const juce::Identifier mainText;
    extern const juce::Identifier mainTextTrans;
    extern const juce::Identifier altText;
    extern const juce::Identifier mainColor;
    extern const juce::Identifier padUsedColor;
    extern const juce::Identifier padEmptyColor;
    extern const juce::Identifier padActiveColor;
    extern const juce::Identifier dropAreaColor;
    extern const juce::Identifier muteColor;
    extern const juce::Identifier soloColor;
    extern const juce::Identifier seMarkerColor;
    extern const juce::Identifier playHeadColor;

    // Folders, files and extensions
    extern const juce::String seqNoteCompName;
    // These constants are juce::String, not Identifier: == compares the characters, including
    // their case.
    extern const juce::String seqSliderCompName;
    extern const juce::String productFolderName;
    // Changing the text of a folder name leaves the user's existing files behind in the old
    // folder.
    extern const juce::String triggerMapsFolderName;
    extern const juce::String ccMapsFolderName;
    extern const juce::String skinsFolderName;
    extern const juce::String favouritesFileName;
    // File::hasFileExtension ignores case and takes an extension with or without its dot, and
    // withFileExtension adds a missing dot. Plain joining does neither: "*" + "wav" gives "*wav",
    // not "*.wav".
    extern const juce::String stateFileExt;
    extern const juce::String kitFileExt;
    extern const juce::String padFileExt;
    extern const juce::String patternFileExt;
    extern const juce::String patternBankFileExt;
    extern const juce::String triggerMapFileExt;
    extern const juce::String midiCcMapFileExt;
    extern const juce::String skinFileExt;
    extern const juce::String midiFileExt;
    extern const juce::String legacyKitFileExt;
    extern const juce::String legacyBeatFileExt;
    extern const juce::String poiseKitFileExt;
    extern const juce::String geistKitFileExt;
    extern const juce::String sfzFileExt;
    extern const juce::String importKitExtensions;
    extern const juce::String wavFileExt;
    extern const juce::String aiffFileExt;
    // Needed beside aiffFileExt because wildcards match literally: "*.aif" does not accept
    // "kick.aiff".
    extern const juce::String aifFileExt;
    extern const juce::String flacFileExt;
    extern const juce::String mp3FileExt;
    extern const juce::String oggFileExt;
    extern const juce::String wmaFileExt;
    extern const juce::String customMapName;
    extern const juce::String audioFileFilter;

    // File-chooser filters built from the extensions
    extern const juce::String stateFileFilter;
    // A filter is a list of wildcards separated by semicolons, such as "*.wav;*.aif". Objects of
    // one source file are constructed in the order of their definitions, so in StateIds.cpp each
    // extension must stand above the filters that use it. The order of the declarations here has
    // no effect.
    extern const juce::String kitFileFilter;
    extern const juce::String patternFileFilter;
    extern const juce::String patternBankFileFilter;
    extern const juce::String kitImportFileFilter;
    extern const juce::String browserFileFilter;

    // Item lists: the text of each value of a key, the index being the stored value
    extern const juce::StringArray layerModeNames;
    // ComboBox reserves item id 0 for no selection, so a list is added with ids from 1: stored
    // value 2 is the item with id 3. getSelectedItemIndex returns the index to store, or -1 with
    // nothing selected.
    extern const juce::StringArray seqStepValueNames;
    extern const juce::StringArray stretchModeNames;
    // Add new items at the end. One inserted at index 1 would turn a saved 1 into the new item and
    // shift each later value by one.
    extern const juce::StringArray slicerModeNames;
    extern const juce::StringArray slicerBpmSyncNames;
    extern const juce::StringArray slicerBeatLengthNames;
    extern const juce::StringArray sendTypeNames;
    extern const juce::StringArray channelsModeNames;
    extern const juce::StringArray normalizeTypeNames;
    extern const juce::StringArray seqActionNames;
    extern const juce::StringArray seqRandomModeNames;
    extern const juce::StringArray seqMirrorEditNames;
    extern const juce::StringArray seqSpeedNames;
    // The stored number is a position in this list, not a count of steps. Code that needs the
    // count must translate it with a mapping in the same order.
    extern const juce::StringArray seqNumStepsNames;
    // StringArray's [] returns an empty string for an index out of range, so a bad stored value
    // shows as blank text.
    extern const juce::StringArray filterModeNames;
    extern const juce::StringArray slicerFillPadsNames;
    extern const juce::StringArray padOutputNames;
    // A separate list from padOutputNames, so an index taken from one must not be used in the
    // other without a check that their items line up.
    extern const juce::StringArray hostOutputNames;
    extern const juce::StringArray triggerPadNames;
    extern const juce::StringArray voiceModeNames;
    extern const juce::StringArray playModeNames;
    extern const juce::StringArray cutGroupNames;
    extern const juce::StringArray cutByNames;

    // Modifier names and help texts of the info line
    extern const juce::String ctrlKeyName;
    // A help text that contains a modifier name copies it while being constructed, so the name
    // must be defined first in StateIds.cpp.
    extern const juce::String altKeyName;

    // juce::String built from a plain char literal expects ASCII. A help text with other
    // characters has to go through juce::CharPointer_UTF8.
    extern const juce::String tipPadButton;
    extern const juce::String tipKnob;
    extern const juce::String tipMixerSlider;
    extern const juce::String tipTextSlider;
    extern const juce::String tipDragOrEnterValue;
    extern const juce::String tipEnterValueRoundBeats;
    extern const juce::String tipEnterValueStretchFromBpm;
    extern const juce::String tipSelectAllInGroup;
    extern const juce::String tipLearnMidiNote;
    extern const juce::String tipLayerButton;
    extern const juce::String tipClearPattern;
    extern const juce::String tipRemove;
    extern const juce::String tipLocateSample;
    extern const juce::String tipWaveformEditor;
    extern const juce::String tipViewMenu;
    extern const juce::String tipDeleteSegment;
    extern const juce::String tipStraightenCurve;
    extern const juce::String tipEqBand;
    extern const juce::String tipDeleteMarker;
    extern const juce::String tipSlicerEditor;
    extern const juce::String tipSeqPadRow;
    // A new constant needs a declaration here and a definition in StateIds.cpp. With the
    // declaration alone, code that uses it compiles and then fails to link.
    extern const juce::String tipSeqStepSlider;

    // Identifiers added by the engine folders beyond the list above go here (declared here,
    // made in StateIds.cpp).
}
