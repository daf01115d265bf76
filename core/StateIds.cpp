/*
 * Defines the shared keys and texts once: identifiers for value trees and component properties,
 * file names and filters, the item lists behind numbered choices, and the help texts. The three
 * small builders in the unnamed namespace run only while the constants are made; after that the
 * constants are only read. All constants carry the same start-up priority, so within this file
 * they are made in the order written, and one built from others, such as a filter or a help text,
 * must stand below its parts. Identifiers are matched by their exact text, while the lists are
 * read by position.
 */
#include "core/StateIds.h"

// The instrument's shared vocabulary (StateIds.h).
// Every constant is made once, here, before any other namespace-scope object of the instrument
// (whatever the order the linker puts the files in), so tables and statics elsewhere may copy
// them when they start. Defined inline in the header, each source file would carry and run its
// own guarded start-up copy of the whole list.
#define FIRST __attribute__ ((init_priority (101)))

namespace
{
    // Builders of the numbered item lists
    juce::StringArray numbered (juce::StringArray head, const juce::String& prefix, int first, int last)
    {
        // The last number is included, so a call adds last - first + 1 entries, and none when
        // first is above last. Number i lands at index (entries in head) + i - first: for
        // hostOutputNames, with one head entry and first = 2, number 2 gets index 1 and number 16
        // gets index 15.
        for (int i = first; i <= last; ++i)
            head.add (prefix + juce::String (i));
        // The parameter was taken by value, so a caller's brace list became a local array that
        // could be extended in place, and returning it moves the array out instead of copying the
        // strings.
        return head;
    }

    // Makes the list for triggerPadNames, 1 + 4 * 16 = 65 entries long. It uses only literals and
    // locals: the call happens in the earliest start-up stage, when namespace-scope objects of
    // ordinary priority in other files are not made yet and must not be touched.
    juce::StringArray triggerNames()
    {
        // The entry without a group or number comes first, which moves the real triggers to the
        // indices 1 to 64 and leaves 0 for "Trigger --".
        juce::StringArray names { "Trigger --" };
        // The group is the outer loop, so with A counted as 0 the index is group * 16 + i:
        // "Trigger A1" is 1, "Trigger A16" is 16, "Trigger B1" is 17 and "Trigger D16" is 64.
        // Swapping the loops would keep the same texts but move most of them to other indices. The
        // letter is wrapped in juce::String because C++ cannot join two plain character pointers
        // with +.
        for (auto group : { "A", "B", "C", "D" })
            for (int i = 1; i <= 16; ++i)
                names.add ("Trigger " + juce::String (group) + juce::String (i));
        return names;
    }

    // Makes the list for seqRandomModeNames: six fixed entries at the indices 0 to 5, then twelve
    // numbered ones, 18 in all. Like triggerNames() it depends on no other namespace-scope object,
    // so it can be called this early.
    juce::StringArray randomModeNames()
    {
        juce::StringArray names { "Low", "High", "Redo", "1/4", "2/4", "3/4" };
        // "n/16" sits at index n + 5, so "1/16" is 6 and "12/16" is 17. Fractions of equal size
        // stay separate entries: "1/4" is index 3 and "4/16" is index 9, so an index cannot be
        // found again from the size of the fraction alone.
        for (int i = 1; i <= 12; ++i)
            names.add (juce::String (i) + "/16");
        return names;
    }
}

namespace StateIds
{
    // Value-tree types and structural keys
    const juce::Identifier Rimbalto2 FIRST { "Rimbalto2" };
    // A const object at namespace scope is private to its source file unless an extern declaration
    // comes before it, so a new constant needs that declaration in the header as well as its line
    // here. The line also needs FIRST: without it the object is made after all those that have it,
    // and a static in another file could copy it before it holds its text.
    const juce::Identifier PulsPad2 FIRST { "PulsPad2" };
    const juce::Identifier id FIRST { "id" };
    // An Identifier keeps its text in JUCE's global string pool, where equal texts share one
    // string, so comparing two identifiers only compares pointers. Making one from a literal has
    // to search that pool under a lock. Using the ready constant avoids the search, which matters
    // in listeners that test a changed property against many keys, and on any thread that must not
    // wait.
    const juce::Identifier FullStateTree FIRST { "FullStateTree" };
    const juce::Identifier StateVars FIRST { "StateVars" };
    const juce::Identifier MainApvts FIRST { "MainApvts" };
    const juce::Identifier LayerApvts FIRST { "LayerApvts" };
    const juce::Identifier SlicerApvts FIRST { "SlicerApvts" };
    const juce::Identifier SequencerApvts FIRST { "SequencerApvts" };
    const juce::Identifier Pads FIRST { "Pads" };
    // Several container and item types differ by little more than a plural ending: Pads and Pad,
    // Sends and Send, Buses and Bus, TriggerMaps and TriggerMap. They all have the same C++ type,
    // so using one for the other compiles, and a child lookup with the wrong one simply finds
    // nothing.
    const juce::Identifier Pad FIRST { "Pad" };
    const juce::Identifier PadsParams FIRST { "PadsParams" };
    const juce::Identifier spv FIRST { "spv" };
    const juce::Identifier Layer FIRST { "Layer" };
    const juce::Identifier Slicer FIRST { "Slicer" };
    const juce::Identifier Sequencer FIRST { "Sequencer" };
    const juce::Identifier PatternBank FIRST { "PatternBank" };
    const juce::Identifier Pattern FIRST { "Pattern" };
    const juce::Identifier Note FIRST { "Note" };
    const juce::Identifier Master FIRST { "Master" };
    const juce::Identifier Unique FIRST { "Unique" };
    const juce::Identifier Special FIRST { "Special" };
    const juce::Identifier Equalizer FIRST { "Equalizer" };
    const juce::Identifier LayerEnv FIRST { "LayerEnv" };
    const juce::Identifier EnvSeg FIRST { "EnvSeg" };
    const juce::Identifier Sends FIRST { "Sends" };
    const juce::Identifier Send FIRST { "Send" };
    // The numbered send and bus names count from 1, while the equalizer keys further down count
    // from 0. A loop index that starts at 0 therefore needs + 1 to reach Send1 or Bus1MixSlot, but
    // none to reach EqFreq0.
    const juce::Identifier Send1 FIRST { "Send1" };
    const juce::Identifier Send2 FIRST { "Send2" };
    const juce::Identifier Buses FIRST { "Buses" };
    const juce::Identifier Bus FIRST { "Bus" };
    const juce::Identifier MasterMixSlot FIRST { "MasterMixSlot" };
    // The master has a name of its own instead of a number, so the four bus names run from 1 to 4,
    // the same numbers that "Bus 1" to "Bus 4" have as indices in padOutputNames.
    const juce::Identifier Bus1MixSlot FIRST { "Bus1MixSlot" };
    const juce::Identifier Bus2MixSlot FIRST { "Bus2MixSlot" };
    const juce::Identifier Bus3MixSlot FIRST { "Bus3MixSlot" };
    const juce::Identifier Bus4MixSlot FIRST { "Bus4MixSlot" };
    const juce::Identifier MidiCcMaps FIRST { "MidiCcMaps" };
    const juce::Identifier MidiCcMap FIRST { "MidiCcMap" };
    const juce::Identifier TriggerMaps FIRST { "TriggerMaps" };
    const juce::Identifier TriggerMap FIRST { "TriggerMap" };
    const juce::Identifier AppState FIRST { "AppState" };
    const juce::Identifier PrefTree FIRST { "PrefTree" };
    const juce::Identifier TempValues FIRST { "TempValues" };
    const juce::Identifier TempValue FIRST { "TempValue" };
    const juce::Identifier BrowserFavorites FIRST { "BrowserFavorites" };
    const juce::Identifier BrowserFavKits FIRST { "BrowserFavKits" };
    const juce::Identifier BrowserFavSamples FIRST { "BrowserFavSamples" };
    const juce::Identifier Fav FIRST { "Fav" };
    // This text and the lower-case one near the top of the list differ only in case. Identifiers
    // are compared with case, so they are two separate keys, and a value stored under one is not
    // found under the other.
    const juce::Identifier ID FIRST { "ID" };
    const juce::Identifier KitInfo FIRST { "KitInfo" };
    const juce::Identifier Version FIRST { "Version" };
    const juce::Identifier Color FIRST { "Color" };
    const juce::Identifier Folder FIRST { "Folder" };
    const juce::Identifier Text FIRST { "Text" };

    // Pad properties
    const juce::Identifier PadName FIRST { "PadName" };
    const juce::Identifier IsCustomName FIRST { "IsCustomName" };
    const juce::Identifier PadColor FIRST { "PadColor" };
    const juce::Identifier Output FIRST { "Output" };
    const juce::Identifier VoiceMode FIRST { "VoiceMode" };
    const juce::Identifier PlayMode FIRST { "PlayMode" };
    const juce::Identifier LayerMode FIRST { "LayerMode" };
    const juce::Identifier LayerIndex FIRST { "LayerIndex" };
    const juce::Identifier Cut FIRST { "Cut" };
    const juce::Identifier CutBy FIRST { "CutBy" };
    const juce::Identifier Trigger FIRST { "Trigger" };
    const juce::Identifier FXOrder FIRST { "FXOrder" };
    const juce::Identifier WaveShaperType FIRST { "WaveShaperType" };
    const juce::Identifier FilterMode FIRST { "FilterMode" };
    // The spelling is part of the key. A property is found only by exactly the same text, so
    // changing a single letter inside the quotes makes a different key, and trees that carry the
    // former text would no longer match. The C++ name can be changed without that effect, as long
    // as the quoted text stays.
    const juce::Identifier TransientCliperType FIRST { "TransientCliperType" };
    const juce::Identifier VelocityCurve FIRST { "VelocityCurve" };
    const juce::Identifier VelocityCurveIsOn FIRST { "VelocityCurveIsOn" };
    // Four properties for each of the four bands 0 to 3 give 16 keys. Code that loops over the
    // bands may also build a key at run time: an Identifier made from "EqFreq" + juce::String (2)
    // equals EqFreq2, because equal texts share one pooled string. It then pays for the pool
    // search on each pass, which a small table of these constants would save.
    const juce::Identifier EqActive0 FIRST { "EqActive0" };
    const juce::Identifier EqActive1 FIRST { "EqActive1" };
    const juce::Identifier EqActive2 FIRST { "EqActive2" };
    const juce::Identifier EqActive3 FIRST { "EqActive3" };
    const juce::Identifier EqFreq0 FIRST { "EqFreq0" };
    const juce::Identifier EqFreq1 FIRST { "EqFreq1" };
    const juce::Identifier EqFreq2 FIRST { "EqFreq2" };
    const juce::Identifier EqFreq3 FIRST { "EqFreq3" };
    const juce::Identifier EqGain0 FIRST { "EqGain0" };
    const juce::Identifier EqGain1 FIRST { "EqGain1" };
    const juce::Identifier EqGain2 FIRST { "EqGain2" };
    const juce::Identifier EqGain3 FIRST { "EqGain3" };
    const juce::Identifier EqWidth0 FIRST { "EqWidth0" };
    const juce::Identifier EqWidth1 FIRST { "EqWidth1" };
    const juce::Identifier EqWidth2 FIRST { "EqWidth2" };
    const juce::Identifier EqWidth3 FIRST { "EqWidth3" };

    // Layer and sample properties
    const juce::Identifier SampleFile FIRST { "SampleFile" };
    const juce::Identifier SampleFileAbsolute FIRST { "SampleFileAbsolute" };
    const juce::Identifier Checksum FIRST { "Checksum" };
    const juce::Identifier IsSlice FIRST { "IsSlice" };
    // Slice, sample marker and loop each have their own pair of start and end keys, and the plain
    // start key follows below. To a value tree they are unrelated properties: writing one pair
    // leaves the others as they were, so code that moves one and expects another to follow has to
    // write both.
    const juce::Identifier SliceStart FIRST { "SliceStart" };
    const juce::Identifier SliceEnd FIRST { "SliceEnd" };
    const juce::Identifier SampleStartMarker FIRST { "SampleStartMarker" };
    const juce::Identifier SampleEndMarker FIRST { "SampleEndMarker" };
    const juce::Identifier NormalizeType FIRST { "NormalizeType" };
    const juce::Identifier ChannelsMode FIRST { "ChannelsMode" };
    const juce::Identifier StretchMode FIRST { "StretchMode" };
    const juce::Identifier NumBeats FIRST { "NumBeats" };
    const juce::Identifier LoopStart FIRST { "LoopStart" };
    const juce::Identifier LoopEnd FIRST { "LoopEnd" };
    // This name, like value and length below, is an everyday word. Inside a function that has a
    // local variable or parameter so named, the unqualified word means the local one, even after a
    // using directive for this namespace; writing StateIds::start makes the choice clear.
    const juce::Identifier start FIRST { "start" };
    // JUCE's AudioProcessorValueTreeState uses the same text for the property that holds a
    // parameter's value on its parameter nodes. This key therefore matches there too, and a test
    // for it alone does not tell such a node from one of another type; check the node's type as
    // well.
    const juce::Identifier value FIRST { "value" };
    const juce::Identifier length FIRST { "length" };
    const juce::Identifier scurve FIRST { "scurve" };
    const juce::Identifier curveValue FIRST { "curveValue" };
    const juce::Identifier nextNodeValue FIRST { "nextNodeValue" };

    // Slicer properties
    const juce::Identifier SlicerMode FIRST { "SlicerMode" };
    const juce::Identifier SlicerBpmSync FIRST { "SlicerBpmSync" };
    const juce::Identifier SlicerBeatLengthMod FIRST { "SlicerBeatLengthMod" };
    const juce::Identifier SampleAttackMarker FIRST { "SampleAttackMarker" };
    const juce::Identifier SampleDecayMarker FIRST { "SampleDecayMarker" };

    // Sequencer properties
    const juce::Identifier SeqSpeedMod FIRST { "SeqSpeedMod" };
    const juce::Identifier SeqNumSteps FIRST { "SeqNumSteps" };
    // This key and SeqNumSteps above are separate properties, although one name ends with the
    // other. A plain text search for the shorter one also finds the longer one, so check each hit
    // before renaming anything.
    const juce::Identifier NumSteps FIRST { "NumSteps" };
    const juce::Identifier PatName FIRST { "PatName" };
    const juce::Identifier Row FIRST { "Row" };
    const juce::Identifier Step FIRST { "Step" };
    // The eight keys from here to Fil stand in the same order as the eight entries of
    // seqStepValueNames: Vel is beside index 0, Off beside 3 and Fil beside 7. The last entry's
    // text begins with "Cut", yet the key in that place is Fil; the Cut key belongs to the pad
    // properties.
    const juce::Identifier Vel FIRST { "Vel" };
    const juce::Identifier Pro FIRST { "Pro" };
    const juce::Identifier Rep FIRST { "Rep" };
    const juce::Identifier Off FIRST { "Off" };
    const juce::Identifier Pan FIRST { "Pan" };
    const juce::Identifier Pit FIRST { "Pit" };
    const juce::Identifier Cen FIRST { "Cen" };
    const juce::Identifier Fil FIRST { "Fil" };

    // Send properties
    const juce::Identifier SendType FIRST { "SendType" };
    const juce::Identifier Graph FIRST { "Graph" };

    // Action keys (signals and button names of the main controls, the layer page and the page buttons) and sequencer run-time values of the GUI-state tree
    const juce::Identifier PrevLayer FIRST { "PrevLayer" };
    const juce::Identifier NextLayer FIRST { "NextLayer" };
    const juce::Identifier PrevSlice FIRST { "PrevSlice" };
    const juce::Identifier NextSlice FIRST { "NextSlice" };
    const juce::Identifier LoadPrevSample FIRST { "LoadPrevSample" };
    const juce::Identifier ReloadSample FIRST { "ReloadSample" };
    const juce::Identifier LoadNextSample FIRST { "LoadNextSample" };
    const juce::Identifier LoadRandomSample FIRST { "LoadRandomSample" };
    const juce::Identifier ResetRoundRobins FIRST { "ResetRoundRobins" };
    const juce::Identifier StopAllSounds FIRST { "StopAllSounds" };
    const juce::Identifier PadPage FIRST { "PadPage" };
    const juce::Identifier SeqPage FIRST { "SeqPage" };
    const juce::Identifier SeqIsRecStandby FIRST { "SeqIsRecStandby" };
    const juce::Identifier SeqLastEditVelocity FIRST { "SeqLastEditVelocity" };

    // Trigger and CC maps
    const juce::Identifier ActiveTriggerMap FIRST { "ActiveTriggerMap" };
    const juce::Identifier MapName FIRST { "MapName" };
    const juce::Identifier Chromatic FIRST { "Chromatic" };
    const juce::Identifier GeneralMIDI FIRST { "GeneralMIDI" };
    // This is a real key whose text is the word "Empty". It is not the null identifier, which is a
    // default-made juce::Identifier, so isNull() returns false for it.
    const juce::Identifier Empty FIRST { "Empty" };
    const juce::Identifier Custom FIRST { "Custom" };
    const juce::Identifier MidiNote FIRST { "MidiNote" };
    const juce::Identifier MidiChannel FIRST { "MidiChannel" };
    const juce::Identifier MidiNoteToLearn FIRST { "MidiNoteToLearn" };
    const juce::Identifier CC FIRST { "CC" };
    const juce::Identifier CcMode FIRST { "CcMode" };

    // View-state keys of the GUI-state tree
    const juce::Identifier guiActivePage FIRST { "guiActivePage" };
    // Reading a property that a juce::ValueTree does not have gives a void var, which converts to
    // 0, false or an empty text. An index-like key thus reads as 0 until it is set, just as if the
    // first item had been chosen; where the difference matters, ask hasProperty() first.
    const juce::Identifier guiActivePadsLayout FIRST { "guiActivePadsLayout" };
    const juce::Identifier guiActiveMixerLayout FIRST { "guiActiveMixerLayout" };
    const juce::Identifier guiActivePad FIRST { "guiActivePad" };
    const juce::Identifier guiActivePattern FIRST { "guiActivePattern" };
    const juce::Identifier guiActiveBus FIRST { "guiActiveBus" };
    const juce::Identifier guiActiveBottomTab FIRST { "guiActiveBottomTab" };
    const juce::Identifier guiActivePreferencesTab FIRST { "guiActivePreferencesTab" };
    const juce::Identifier guiVisibleFX FIRST { "guiVisibleFX" };
    const juce::Identifier guiVisibleVH FIRST { "guiVisibleVH" };
    const juce::Identifier guiVisibleEnvAF FIRST { "guiVisibleEnvAF" };
    const juce::Identifier guiSeqActiveEditMode FIRST { "guiSeqActiveEditMode" };
    const juce::Identifier guiSeqEditorSlidersMode FIRST { "guiSeqEditorSlidersMode" };
    const juce::Identifier guiSeqActiveAction FIRST { "guiSeqActiveAction" };
    const juce::Identifier guiSeqNoteEditSource FIRST { "guiSeqNoteEditSource" };
    const juce::Identifier guiSeqSourcePattern FIRST { "guiSeqSourcePattern" };
    const juce::Identifier guiSeqSourcePatternForRow FIRST { "guiSeqSourcePatternForRow" };
    const juce::Identifier guiSeqSourceRow FIRST { "guiSeqSourceRow" };
    const juce::Identifier guiSeqRandomMode FIRST { "guiSeqRandomMode" };
    const juce::Identifier guiSeqMirrorEditMode FIRST { "guiSeqMirrorEditMode" };
    const juce::Identifier guiSeqRowUnderMousePointer FIRST { "guiSeqRowUnderMousePointer" };
    const juce::Identifier guiBrowserActive FIRST { "guiBrowserActive" };
    const juce::Identifier guiBrowserActiveTab FIRST { "guiBrowserActiveTab" };
    const juce::Identifier guiBrowserKitsCurrentFolder FIRST { "guiBrowserKitsCurrentFolder" };
    const juce::Identifier guiBrowserKitsCurrentSelected FIRST { "guiBrowserKitsCurrentSelected" };
    const juce::Identifier guiBrowserSamplesCurrentFolder FIRST { "guiBrowserSamplesCurrentFolder" };
    const juce::Identifier guiBrowserSamplesCurrentSelected FIRST { "guiBrowserSamplesCurrentSelected" };
    const juce::Identifier guiFileToSelectInBrowser FIRST { "guiFileToSelectInBrowser" };
    const juce::Identifier guiBrowserTypeFav FIRST { "guiBrowserTypeFav" };
    const juce::Identifier guiAboutPageToggle FIRST { "guiAboutPageToggle" };
    const juce::Identifier guiSaveAsDialogToggle FIRST { "guiSaveAsDialogToggle" };
    const juce::Identifier guiLoadkitDialogToggle FIRST { "guiLoadkitDialogToggle" };
    const juce::Identifier guiDevicesDialogToggle FIRST { "guiDevicesDialogToggle" };
    const juce::Identifier guiAlertPopupText FIRST { "guiAlertPopupText" };
    const juce::Identifier guiFontHight FIRST { "guiFontHight" };
    const juce::Identifier guiKnobsBlockDiv FIRST { "guiKnobsBlockDiv" };
    const juce::Identifier guiSizeWidth FIRST { "guiSizeWidth" };
    const juce::Identifier guiSizeHeight FIRST { "guiSizeHeight" };
    const juce::Identifier guiSizePercent FIRST { "guiSizePercent" };
    const juce::Identifier guiMixerViewOnlyUsed FIRST { "guiMixerViewOnlyUsed" };
    const juce::Identifier guiMixerAutoScroll FIRST { "guiMixerAutoScroll" };
    const juce::Identifier guiPadsGroupToSelect FIRST { "guiPadsGroupToSelect" };
    const juce::Identifier guiSelectAllPads FIRST { "guiSelectAllPads" };
    const juce::Identifier guiActiveSkin FIRST { "guiActiveSkin" };

    // Working folders (kept in "StateVars" of the host state)
    const juce::Identifier ProjectDir FIRST { "ProjectDir" };
    const juce::Identifier LastUsedDirLoad FIRST { "LastUsedDirLoad" };
    const juce::Identifier LastUsedDirSave FIRST { "LastUsedDirSave" };
    const juce::Identifier startSliderMidiValue FIRST { "startSliderMidiValue" };
    const juce::Identifier endSliderMidiValue FIRST { "endSliderMidiValue" };

    // Run-time flags of the GUI-state tree
    const juce::Identifier stateHostBpm FIRST { "stateHostBpm" };
    const juce::Identifier stateBackgroundProcessing FIRST { "stateBackgroundProcessing" };
    const juce::Identifier stateKitLoading FIRST { "stateKitLoading" };
    // The prefix "state" does not separate lasting flags from signals: this key stands among the
    // run-time flags, while stateKitChanged stands among the signals and change keys further down.
    // Look at the group a key is in, not only at its prefix.
    const juce::Identifier stateKitSaving FIRST { "stateKitSaving" };
    const juce::Identifier stateSearchingSamples FIRST { "stateSearchingSamples" };
    const juce::Identifier stateRendering FIRST { "stateRendering" };
    const juce::Identifier stateLearningMidiNote FIRST { "stateLearningMidiNote" };
    const juce::Identifier missingSamplesOnLoadState FIRST { "missingSamplesOnLoadState" };

    // Signals and change keys of the GUI-state tree
    const juce::Identifier stateFileWritten FIRST { "stateFileWritten" };
    // A juce::ValueTree does not call its listeners when a property is set to the value it already
    // holds. A signal sent by setting one of these keys therefore has to bring a different value
    // each time, or be sent with sendPropertyChangeMessage(); setting true twice in a row reaches
    // the listeners once.
    const juce::Identifier guiRepaintPads FIRST { "guiRepaintPads" };
    const juce::Identifier guiRepaintSelectedPads FIRST { "guiRepaintSelectedPads" };
    const juce::Identifier guiRepaintLayerView FIRST { "guiRepaintLayerView" };
    const juce::Identifier guiRepaintSlicerWaveform FIRST { "guiRepaintSlicerWaveform" };
    const juce::Identifier guiUpdateLayersMuteSoloIndicators FIRST { "guiUpdateLayersMuteSoloIndicators" };
    const juce::Identifier layerMuteSoloChanged FIRST { "layerMuteSoloChanged" };
    const juce::Identifier guiOpenTriggerMapsMenu FIRST { "guiOpenTriggerMapsMenu" };
    const juce::Identifier guiPadColorChanged FIRST { "guiPadColorChanged" };
    const juce::Identifier guiPadPlayModeChanged FIRST { "guiPadPlayModeChanged" };
    const juce::Identifier stateKitChanged FIRST { "stateKitChanged" };
    const juce::Identifier stateHiddenParamChanged FIRST { "stateHiddenParamChanged" };
    const juce::Identifier guiResizeEditorChildren FIRST { "guiResizeEditorChildren" };
    const juce::Identifier guiRepaintSeqGrid FIRST { "guiRepaintSeqGrid" };
    const juce::Identifier guiRecreateSeqGrid FIRST { "guiRecreateSeqGrid" };
    const juce::Identifier guiRepaintSeqGridRow FIRST { "guiRepaintSeqGridRow" };
    const juce::Identifier guiSeqRowActiveStepsChanged FIRST { "guiSeqRowActiveStepsChanged" };
    const juce::Identifier guiSeqInitTempValues FIRST { "guiSeqInitTempValues" };
    const juce::Identifier guiSeqStoppingPlayback FIRST { "guiSeqStoppingPlayback" };
    const juce::Identifier guiReconnectToPadControllers FIRST { "guiReconnectToPadControllers" };
    const juce::Identifier guiUpdatePatternButtons FIRST { "guiUpdatePatternButtons" };
    const juce::Identifier guiUpdatePatternStepsCBox FIRST { "guiUpdatePatternStepsCBox" };
    const juce::Identifier guiEqUpdatePlot FIRST { "guiEqUpdatePlot" };
    const juce::Identifier pluginBypassed FIRST { "pluginBypassed" };

    // Widget and drag keys (properties that components set on themselves or on each other, several of them also initialised in the GUI-state tree)
    const juce::Identifier bidirectSlider FIRST { "bidirectSlider" };
    // The property set of a juce::Component is a plain NamedValueSet: writing to it calls no
    // listener and repaints nothing, unlike a property of a value tree. After changing a key that
    // affects drawing, the component has to be repainted separately. A key that was never set
    // reads as a void var and so converts to false or 0.
    const juce::Identifier mixerSlider FIRST { "mixerSlider" };
    const juce::Identifier noThumbSlider FIRST { "noThumbSlider" };
    const juce::Identifier isSectionOn FIRST { "isSectionOn" };
    const juce::Identifier isSwap FIRST { "isSwap" };
    const juce::Identifier isDragAlreadyStarted FIRST { "isDragAlreadyStarted" };
    const juce::Identifier dragingFromInternalBrowser FIRST { "dragingFromInternalBrowser" };
    const juce::Identifier sliderIndex FIRST { "sliderIndex" };
    const juce::Identifier controlInfoObject FIRST { "controlInfoObject" };
    const juce::Identifier controlInfoFunc FIRST { "controlInfoFunc" };
    const juce::Identifier controlInfoValue FIRST { "controlInfoValue" };
    const juce::Identifier patternNotEmpty FIRST { "patternNotEmpty" };
    const juce::Identifier markerTime FIRST { "markerTime" };
    const juce::Identifier comboBoxDirection FIRST { "comboBoxDirection" };
    const juce::Identifier comboBoxPopupMenuWidth FIRST { "comboBoxPopupMenuWidth" };
    const juce::Identifier comboBoxInBrowser FIRST { "comboBoxInBrowser" };
    const juce::Identifier comboBoxColumns FIRST { "comboBoxColumns" };
    const juce::Identifier fontSizeMod FIRST { "fontSizeMod" };
    const juce::Identifier hideBackground FIRST { "hideBackground" };
    const juce::Identifier hasOnImage FIRST { "hasOnImage" };
    const juce::Identifier sliderThumbOffset FIRST { "sliderThumbOffset" };
    const juce::Identifier layerButtonClicked FIRST { "layerButtonClicked" };
    const juce::Identifier layerButtonDelete FIRST { "layerButtonDelete" };
    const juce::Identifier layerButtonSelectAll FIRST { "layerButtonSelectAll" };
    const juce::Identifier layerButtonMultiSelectToggle FIRST { "layerButtonMultiSelectToggle" };
    const juce::Identifier layerButtonIsInMultiselection FIRST { "layerButtonIsInMultiselection" };
    const juce::Identifier layerButtonMouseOverDragging FIRST { "layerButtonMouseOverDragging" };
    const juce::Identifier patternButtonClear FIRST { "patternButtonClear" };

    // Loaded kit
    const juce::Identifier loadedDrumKitName FIRST { "loadedDrumKitName" };
    const juce::Identifier loadedDrumKitPath FIRST { "loadedDrumKitPath" };
    const juce::Identifier sampleLoadIndex FIRST { "sampleLoadIndex" };

    // Preference keys and their neighbours (types and defaults live with the preferences file)
    const juce::Identifier DragAndDropDefault FIRST { "DragAndDropDefault" };
    const juce::Identifier MidiNoteSelectPad FIRST { "MidiNoteSelectPad" };
    const juce::Identifier ClearPadResetOutput FIRST { "ClearPadResetOutput" };
    const juce::Identifier PlayPadOnClick FIRST { "PlayPadOnClick" };
    const juce::Identifier PreviewLayerOnClick FIRST { "PreviewLayerOnClick" };
    const juce::Identifier SelectPadWithArrowKeys FIRST { "SelectPadWithArrowKeys" };
    const juce::Identifier DefaultHeight FIRST { "DefaultHeight" };
    const juce::Identifier DefaultPadsView FIRST { "DefaultPadsView" };
    const juce::Identifier Alternate32PadLayout FIRST { "Alternate32PadLayout" };
    const juce::Identifier ShowOnPad FIRST { "ShowOnPad" };
    const juce::Identifier ShowOutputOnPad FIRST { "ShowOutputOnPad" };
    const juce::Identifier OctaveForMiddleC FIRST { "OctaveForMiddleC" };
    const juce::Identifier ApplyPadColorToControls FIRST { "ApplyPadColorToControls" };
    // The keys starting with Default are separate from the properties they resemble, such as
    // PadColor or LayerMode. A lookup that misses one of those does not fall back to the key here
    // by itself; the reading code has to pass the default on.
    const juce::Identifier DefaultPadColor FIRST { "DefaultPadColor" };
    const juce::Identifier HideCursorOnKnobs FIRST { "HideCursorOnKnobs" };
    const juce::Identifier DefaultSampleKitDir FIRST { "DefaultSampleKitDir" };
    const juce::Identifier DragDropRenderDir FIRST { "DragDropRenderDir" };
    const juce::Identifier ExternalEditor FIRST { "ExternalEditor" };
    const juce::Identifier SfzGroupAsLayers FIRST { "SfzGroupAsLayers" };
    const juce::Identifier DefaultLayerMode FIRST { "DefaultLayerMode" };
    const juce::Identifier DefaultTriggerMap FIRST { "DefaultTriggerMap" };
    const juce::Identifier DefaultMidiCcMap FIRST { "DefaultMidiCcMap" };
    const juce::Identifier DefaultSkin FIRST { "DefaultSkin" };
    const juce::Identifier ShowTips FIRST { "ShowTips" };
    const juce::Identifier Dark FIRST { "Dark" };
    const juce::Identifier Light FIRST { "Light" };
    // Keys starting with Slicer stand in two groups: this run among the preference keys, and
    // SlicerMode, SlicerBpmSync and SlicerBeatLengthMod among the slicer properties above. Before
    // adding one, search for the whole name, as a second definition of the same constant does not
    // compile.
    const juce::Identifier SlicerThruMode FIRST { "SlicerThruMode" };
    const juce::Identifier SlicerAutoplay FIRST { "SlicerAutoplay" };
    const juce::Identifier SlicerVolume FIRST { "SlicerVolume" };
    const juce::Identifier SlicerOutput FIRST { "SlicerOutput" };
    const juce::Identifier SlicerFillPadsWay FIRST { "SlicerFillPadsWay" };
    const juce::Identifier SlicerAttack FIRST { "SlicerAttack" };
    const juce::Identifier SlicerDecay FIRST { "SlicerDecay" };
    const juce::Identifier LayerStartSmoothing FIRST { "LayerStartSmoothing" };
    const juce::Identifier LayerEndSmoothing FIRST { "LayerEndSmoothing" };
    const juce::Identifier OutputMidi FIRST { "OutputMidi" };
    const juce::Identifier SeqDefaultNoteVelocity FIRST { "SeqDefaultNoteVelocity" };
    const juce::Identifier MidiNoteSelectPadOnHostPlay FIRST { "MidiNoteSelectPadOnHostPlay" };
    const juce::Identifier ShowPatternNamesInHost FIRST { "ShowPatternNamesInHost" };
    const juce::Identifier SeqRowEditorRandom FIRST { "SeqRowEditorRandom" };
    // Despite their prefix, this key and guiMixerViewBuses are listed with the preference keys and
    // not with the view-state keys of the GUI-state tree, where guiMixerViewOnlyUsed and
    // guiMixerAutoScroll are. The prefix alone does not say which store a key belongs to.
    const juce::Identifier guiMixerSyncPadsView FIRST { "guiMixerSyncPadsView" };
    const juce::Identifier guiMixerViewBuses FIRST { "guiMixerViewBuses" };
    const juce::Identifier BrowserAutoplay FIRST { "BrowserAutoplay" };
    const juce::Identifier BrowserAutoplayVolume FIRST { "BrowserAutoplayVolume" };
    const juce::Identifier BrowserOutput FIRST { "BrowserOutput" };
    const juce::Identifier BrowserAutoload FIRST { "BrowserAutoload" };
    const juce::Identifier BrowserInfo FIRST { "BrowserInfo" };
    const juce::Identifier BrowserHideFolders FIRST { "BrowserHideFolders" };
    const juce::Identifier BrowserDefaultTab FIRST { "BrowserDefaultTab" };
    const juce::Identifier KitLoadSeqState FIRST { "KitLoadSeqState" };
    const juce::Identifier KitLoadTriggerMap FIRST { "KitLoadTriggerMap" };
    const juce::Identifier KitLoadCCMap FIRST { "KitLoadCCMap" };
    const juce::Identifier UpdateAutoCheck FIRST { "UpdateAutoCheck" };
    const juce::Identifier UpdateCheckDate FIRST { "UpdateCheckDate" };
    const juce::Identifier PlayheadVisibility FIRST { "PlayheadVisibility" };
    const juce::Identifier SaveKitButtonAction FIRST { "SaveKitButtonAction" };
    const juce::Identifier KitSaveAsSamples FIRST { "KitSaveAsSamples" };
    const juce::Identifier KitSaveAsCoverArt FIRST { "KitSaveAsCoverArt" };
    const juce::Identifier WorkingDirPath FIRST { "WorkingDirPath" };
    const juce::Identifier ExpOpenGL FIRST { "ExpOpenGL" };

    // Skin keys (the names of the flag, images and colours of a skin)
    const juce::Identifier lightTheme FIRST { "lightTheme" };
    // These texts are the names by which the entries of a skin are matched, so a skin that carries
    // a name stops matching as soon as the quoted text here changes, even if only in case.
    const juce::Identifier knobNeedle FIRST { "knobNeedle" };
    const juce::Identifier knobArc FIRST { "knobArc" };
    const juce::Identifier knobMainImage FIRST { "knobMainImage" };
    const juce::Identifier knobMainStrip FIRST { "knobMainStrip" };
    const juce::Identifier knobGlobalVolImage FIRST { "knobGlobalVolImage" };
    const juce::Identifier knobGlobalVolStrip FIRST { "knobGlobalVolStrip" };
    const juce::Identifier mainBackground FIRST { "mainBackground" };
    const juce::Identifier altBackground FIRST { "altBackground" };
    const juce::Identifier headerBackground FIRST { "headerBackground" };
    const juce::Identifier padsBackground FIRST { "padsBackground" };
    const juce::Identifier tabBackground FIRST { "tabBackground" };
    const juce::Identifier barBackground FIRST { "barBackground" };
    const juce::Identifier sectionBackground FIRST { "sectionBackground" };
    const juce::Identifier lcdBackground FIRST { "lcdBackground" };
    const juce::Identifier mainText FIRST { "mainText" };
    const juce::Identifier mainTextTrans FIRST { "mainTextTrans" };
    const juce::Identifier altText FIRST { "altText" };
    const juce::Identifier mainColor FIRST { "mainColor" };
    const juce::Identifier padUsedColor FIRST { "padUsedColor" };
    const juce::Identifier padEmptyColor FIRST { "padEmptyColor" };
    const juce::Identifier padActiveColor FIRST { "padActiveColor" };
    const juce::Identifier dropAreaColor FIRST { "dropAreaColor" };
    const juce::Identifier muteColor FIRST { "muteColor" };
    const juce::Identifier soloColor FIRST { "soloColor" };
    const juce::Identifier seMarkerColor FIRST { "seMarkerColor" };
    const juce::Identifier playHeadColor FIRST { "playHeadColor" };

    // Folders, files and extensions
    const juce::String seqNoteCompName FIRST { "SqN" };
    // This text and the one above share their first two characters and differ only in the last, so
    // a test has to compare the whole text or the third character.
    const juce::String seqSliderCompName FIRST { "SqS" };
    // The same text as the Rimbalto2 tree type, but a separate constant of another type: changing
    // the folder name here leaves the type of the tree unchanged, and the other way round.
    // TriggerMaps has such a twin as well.
    const juce::String productFolderName FIRST { "Rimbalto2" };
    const juce::String triggerMapsFolderName FIRST { "TriggerMaps" };
    const juce::String ccMapsFolderName FIRST { "CCMaps" };
    const juce::String skinsFolderName FIRST { "Skins" };
    const juce::String favouritesFileName FIRST { "Rb2.favorites" };
    // The extensions include their dot, because the filters below put only "*" in front of them.
    // Without the dot, "*pulsestate" would also match a file name that merely ends in those
    // letters.
    const juce::String stateFileExt FIRST { ".pulsestate" };
    const juce::String kitFileExt FIRST { ".pulsekit" };
    const juce::String padFileExt FIRST { ".pulsepad" };
    const juce::String patternFileExt FIRST { ".pulsepat" };
    const juce::String patternBankFileExt FIRST { ".pulsebank" };
    const juce::String triggerMapFileExt FIRST { ".triggermap" };
    // The capitals are part of the text and appear in names built from it.
    // juce::File::hasFileExtension() ignores case, but a plain == between strings does not, so use
    // the former to recognise such files.
    const juce::String midiCcMapFileExt FIRST { ".midiCcMap" };
    const juce::String skinFileExt FIRST { ".pulseskin" };
    const juce::String midiFileExt FIRST { ".mid" };
    // The texts ".pulsek", ".pulsekb" and ".pulsekit" begin alike, so files have to be told apart
    // by the whole extension. A test for whether a name contains ".pulsek" would accept all three.
    const juce::String legacyKitFileExt FIRST { ".pulsek" };
    const juce::String legacyBeatFileExt FIRST { ".pulsekb" };
    const juce::String poiseKitFileExt FIRST { ".dkt" };
    const juce::String geistKitFileExt FIRST { ".geistkit" };
    const juce::String sfzFileExt FIRST { ".sfz" };
    // The same six extensions as in kitImportFileFilter, in the same order but without dots and
    // wildcards, a form that juce::File::hasFileExtension() accepts. The list is written out by
    // hand, so a new import format has to be added both here and to that filter.
    const juce::String importKitExtensions FIRST { "pulsekit;pulsek;pulsekb;dkt;geistkit;sfz" };
    const juce::String wavFileExt FIRST { ".wav" };
    const juce::String aiffFileExt FIRST { ".aiff" };
    const juce::String aifFileExt FIRST { ".aif" };
    const juce::String flacFileExt FIRST { ".flac" };
    const juce::String mp3FileExt FIRST { ".mp3" };
    const juce::String oggFileExt FIRST { ".ogg" };
    const juce::String wmaFileExt FIRST { ".wma" };
    // The asterisk belongs to the text, so this string does not equal the text of the Custom key,
    // which is the bare word.
    const juce::String customMapName FIRST { "Custom*" };
    // Repeats by hand the seven audio extensions defined above, so a format added there has to be
    // added here too. Both "*.aiff" and "*.aif" are needed, because neither pattern matches files
    // with the other ending.
    const juce::String audioFileFilter FIRST { "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg;*.wma" };

    // File-chooser filters built from the extensions
    const juce::String stateFileFilter FIRST { "*" + stateFileExt };
    // Reads kitFileExt while this object is being made, which works because that constant stands
    // above it in this file. Moved above its extension, the filter would copy a string that does
    // not exist yet. The result is "*.pulsekit".
    const juce::String kitFileFilter FIRST { "*" + kitFileExt };
    const juce::String patternFileFilter FIRST { "*" + patternFileExt };
    const juce::String patternBankFileFilter FIRST { "*" + patternBankFileExt };
    // The first + joins a literal with a juce::String and gives a juce::String, so the rest of the
    // chain can go on adding literals. The result is
    // "*.pulsekit;*.pulsek;*.pulsekb;*.dkt;*.geistkit;*.sfz", with semicolons between the patterns
    // as JUCE's file filters expect.
    const juce::String kitImportFileFilter FIRST { "*" + kitFileExt + ";*" + legacyKitFileExt + ";*" + legacyBeatFileExt
                                                    + ";*" + poiseKitFileExt + ";*" + geistKitFileExt + ";*" + sfzFileExt };
    // Extends the import filter and so must stand below it. It adds "*.pulsepat", "*.pulsebank"
    // and "*.pulsepad", which makes nine patterns; a format added to kitImportFileFilter arrives
    // here without a further change.
    const juce::String browserFileFilter FIRST { kitImportFileFilter + ";*" + patternFileExt + ";*" + patternBankFileExt
                                                  + ";*" + padFileExt };

    // Item lists: the text of each value of a key, the index being the stored value

    const juce::StringArray layerModeNames FIRST { "Single", "Round Robin", "Random", "Random Exc", "All Tight" };
    // As with the other lists, new entries belong at the end. An entry put in the middle moves all
    // later ones up by one, so a stored 4 would then show "Probability (Note)" to "Offset (Note
    // Time)" shifted by a place: the number stays the same while its text changes.
    const juce::StringArray seqStepValueNames FIRST { "Velocity (Note)", "Probability (Note)", "Repeats (Note)",
                                                       "Offset (Note Time)", "Pan (Pad)", "Pitch (Pad)",
                                                       "Cents (Pad Fine Pitch)", "Cut (Pad Filter)" };
    const juce::StringArray stretchModeNames FIRST { "Normal", "Smooth", "Crisp" };
    const juce::StringArray slicerModeNames FIRST { "Transients", "BPM" };
    const juce::StringArray slicerBpmSyncNames FIRST { "Free", "Host", "Stretch" };
    // Each step halves the length, so index i means 2 / 2^i beats: index 0 is two beats, index 1
    // one beat and index 4 an eighth of a beat.
    const juce::StringArray slicerBeatLengthNames FIRST { "2/1 Beat", "1/1 Beat", "1/2 Beat", "1/4 Beat", "1/8 Beat" };
    const juce::StringArray sendTypeNames FIRST { "Delay", "Reverb", "Output" };
    const juce::StringArray channelsModeNames FIRST { "Stereo", "Mono", "Left Ch", "Right Ch" };
    // Index 0 gives no level. From 1 on the level falls by 3 dB for each step, -3 * (i - 1): index
    // 1 is 0 dB, index 2 is -3 dB and index 3 is -6 dB.
    const juce::StringArray normalizeTypeNames FIRST { "Norm: --", "Norm: 0dB", "Norm: -3dB", "Norm: -6dB" };
    const juce::StringArray seqActionNames FIRST { "Copy/Paste", "Clear", "Random", "Alter", "Shift L/R", "Shift U/D" };
    const juce::StringArray seqRandomModeNames FIRST { randomModeNames() };
    // The number in the text is not the index: "Mirror x1", "Mirror x2" and "Mirror x4" are the
    // indices 1, 2 and 3, so from 1 on the number is 2^(i - 1).
    const juce::StringArray seqMirrorEditNames FIRST { "Mirror Edit", "Mirror x1", "Mirror x2", "Mirror x4" };
    // The factor is 2^(i - 2): index 0 is 0.25, index 2 is 1 and index 4 is 4. Normal speed is
    // thus the middle index and not 0, so a missing value read as 0 would mean a quarter of the
    // speed.
    const juce::StringArray seqSpeedNames FIRST { "Speed x 0.25", "Speed x 0.5", "Speed x 1", "Speed x 2", "Speed x 4" };
    // Index i stands for 16 * 2^i steps, so 0, 1 and 2 give 16, 32 and 64. A stored index must not
    // be taken for the step count itself.
    const juce::StringArray seqNumStepsNames FIRST { "16 Steps", "32 Steps", "64 Steps" };
    // Ordered by family, then type, then slope: the index is 6 * family + 2 * type + slope, with
    // Analog, LP and 12 counted as 0. "Ladder BP 24" is 6 + 2 + 1 = 9. Code that splits the index
    // this way depends on the order of all twelve entries.
    const juce::StringArray filterModeNames FIRST { "Analog LP 12", "Analog LP 24", "Analog BP 12", "Analog BP 24",
                                                     "Analog HP 12", "Analog HP 24", "Ladder LP 12", "Ladder LP 24",
                                                     "Ladder BP 12", "Ladder BP 24", "Ladder HP 12", "Ladder HP 24" };
    const juce::StringArray slicerFillPadsNames FIRST { "From Active Pad", "To Selected Pads", "To Empty Pads", "To Pad Layers" };
    // Six fixed entries and 15 numbered ones give 21, and "Direct Out n" is at index n + 4, so
    // number 2 is index 6 and number 16 is index 20. "Master" occurs twice, at 0 and 5, and a
    // search by text finds only the first; a stored 5 must therefore be kept as a number and not
    // looked up again from its text.
    const juce::StringArray padOutputNames FIRST { numbered ({ "Master", "Bus 1", "Bus 2", "Bus 3", "Bus 4", "Master" },
                                                                      "Direct Out ", 2, 16) };
    // Has 16 entries with "Direct Out n" at index n - 1. The entries 5 to 20 of padOutputNames
    // have the same texts in the same order, so subtracting 5 from such a pad index gives the
    // index here: "Direct Out 2" is 6 there and 1 here. The pad indices 0 to 4 need a case of
    // their own.
    const juce::StringArray hostOutputNames FIRST { numbered ({ "Master" }, "Direct Out ", 2, 16) };
    const juce::StringArray triggerPadNames FIRST { triggerNames() };
    const juce::StringArray voiceModeNames FIRST { "Retrigger", "Poly" };
    const juce::StringArray playModeNames FIRST { "One Shot", "Note On" };
    // The entry without a number takes index 0, so from 1 to 16 the index equals the group number
    // in the text, and the list has 17 entries.
    const juce::StringArray cutGroupNames FIRST { numbered ({ "Cut --" }, "Cut ", 1, 16) };
    // Numbered exactly like cutGroupNames, so index 3 is "CutBy 3" here and "Cut 3" there. Both
    // ranges have to change together, or equal indices would stop naming equal groups.
    const juce::StringArray cutByNames FIRST { numbered ({ "CutBy --" }, "CutBy ", 1, 16) };

    // Modifier names and help texts of the info line
   #if JUCE_MAC
    const juce::String ctrlKeyName FIRST { "COMMAND" };
    const juce::String altKeyName FIRST { "OPTION" };
   #else
    // Both branches define the same two names, so the help texts below are written once for every
    // platform. This pair covers everything that is not macOS, and it must stay above the texts,
    // which copy it while they are being made.
    const juce::String ctrlKeyName FIRST { "CTRL" };
    const juce::String altKeyName FIRST { "ALT" };
   #endif

    // Joining adds no spaces, so the literals carry their own around each key name. The plus signs
    // inside the quotes are shown to the user, those outside join the parts: the text reads "ALT +
    // drag to copy" here and "OPTION + drag to copy" on macOS.
    const juce::String tipPadButton FIRST { "Drag to swap, " + altKeyName + " + drag to copy, Right-click + drag to multi-select, " + ctrlKeyName + " + Left-click to add/remove from multi-selection, Shift + Left/Right-click to mute/solo, Right-click to view menu" };
    const juce::String tipKnob FIRST { "Double-click or " + ctrlKeyName + " + Left-click to reset, hold SHIFT to fine tune, hold " + altKeyName + " to ignore snapping (Pitch, Ratio, ...), Right-click to view menu" };
    const juce::String tipMixerSlider FIRST { "Double-click or " + ctrlKeyName + " + Left-click to reset, hold SHIFT to fine tune, Right - click to view menu" };
    const juce::String tipTextSlider FIRST { "Drag up/down to change value, Left-click to enter value, " + ctrlKeyName + " + Left-click to reset" };
    // Texts that name neither of the two platform keys are plain literals and read the same
    // everywhere. One that comes to need such a key should take it from the constants instead of
    // spelling it out.
    const juce::String tipDragOrEnterValue FIRST { "Drag up/down to change value, Left-click to enter value" };
    const juce::String tipEnterValueRoundBeats FIRST { "Left-click to enter value, move to the left/right side and Left-click on the arrow to round the value to the whole beats" };
    const juce::String tipEnterValueStretchFromBpm FIRST { "Left-click to enter value, Right-click to set stretch ratio from BPM" };
    // Can start with the key name because that is a juce::String, which + extends with the literal
    // after it. Two literals side by side with + between them would not compile.
    const juce::String tipSelectAllInGroup FIRST { ctrlKeyName + " + Left-click to select all in group, Right-click to view menu" };
    const juce::String tipLearnMidiNote FIRST { "Left-click to learn midi note, Right-click to view menu" };
    const juce::String tipLayerButton FIRST { ctrlKeyName + " + Left-click to add/remove from multi-selection or Right-click to select all, Middle-click to delete, Shift + Left/Right-click to mute/solo, drag to Pad to move (+ " + altKeyName + " to copy), Right-click to view menu" };
    const juce::String tipClearPattern FIRST { "Middle-click to clear pattern, Right-click to view menu" };
    const juce::String tipRemove FIRST { "Middle-click to remove, Right-click to view menu" };
    const juce::String tipLocateSample FIRST { "Double-click to locate sample file in Browser" };
    const juce::String tipWaveformEditor FIRST { "Mouse-wheel to zoom, Middle-drag to move left/right, " + ctrlKeyName + " + Left/Right-click set Start/End, " + altKeyName + " + drag to move selection, Shift + Left-click to add MSEG segment, Right - click to view menu" };
    const juce::String tipViewMenu FIRST { "Right-click to view menu" };
    const juce::String tipDeleteSegment FIRST { "Shift + Left-click to delete segment, Right-click to view menu" };
    const juce::String tipStraightenCurve FIRST { "Shift + Left-click to straighten the curve, Right-click to view menu" };
    const juce::String tipEqBand FIRST { "Shift + Left-click on Band to reset, Right-click + drag Band to tune width" };
    const juce::String tipDeleteMarker FIRST { "Move to marker to delete it" };
    const juce::String tipSlicerEditor FIRST { "Drag slice to pad, " + ctrlKeyName + " + drag all to the right of the drawn one, Shift + Left-click to add new marker" };
    const juce::String tipSeqPadRow FIRST { "Left-click to trigger Pad, Shift + Left-click to show Pad, Middle-click to clear notes, " + altKeyName + " + Left-click to randomize notes, Right-click to view menu" };
    // Begins "CTRL + Left-click to reset", or "COMMAND + Left-click to reset" on macOS. The name
    // is copied in once at start, so showing the text later costs no joining.
    const juce::String tipSeqStepSlider FIRST { ctrlKeyName + " + Left-click to reset, Shift + Left-click/drag when in Velocity to turn note On" };

    // Identifiers added by the engine folders beyond the list above.
}

