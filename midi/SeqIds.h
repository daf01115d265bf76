/*
 * Holds the shared names through which the step sequencer's code reaches state trees and
 * parameters, so that each text is written once. Being static, the constants exist separately in
 * each source file that includes them; the identifiers still compare equal across files because
 * JUCE pools their text.
 */
#pragma once

#include <juce_core/juce_core.h>

// Keys, tree types and parameter ids that the step sequencer reads and writes.
namespace SeqIds
{
    // "AppState" keys and signals
    static const juce::Identifier stateKitLoading { "stateKitLoading" };
    static const juce::Identifier stateHiddenParamChanged { "stateHiddenParamChanged" };
    static const juce::Identifier stateHostBpm { "stateHostBpm" };
    static const juce::Identifier guiActivePattern { "guiActivePattern" };
    static const juce::Identifier guiRecreateSeqGrid { "guiRecreateSeqGrid" };
    static const juce::Identifier guiRepaintSeqGrid { "guiRepaintSeqGrid" };
    static const juce::Identifier guiRepaintSeqGridRow { "guiRepaintSeqGridRow" };
    static const juce::Identifier guiUpdatePatternButtons { "guiUpdatePatternButtons" };
    static const juce::Identifier guiUpdatePatternStepsCBox { "guiUpdatePatternStepsCBox" };
    static const juce::Identifier guiSeqStoppingPlayback { "guiSeqStoppingPlayback" };
    static const juce::Identifier guiSeqSourcePatternForRow { "guiSeqSourcePatternForRow" };
    static const juce::Identifier guiSeqSourceRow { "guiSeqSourceRow" };
    // The text starts with a capital letter although the constant does not. Identifiers are
    // case-sensitive, so the text in quotes is what has to match the stored key, here and in the
    // trees below.
    static const juce::Identifier seqIsRecStandby { "SeqIsRecStandby" };
    static const juce::Identifier seqLastEditVelocity { "SeqLastEditVelocity" };

    // "PrefTree"
    static const juce::Identifier guiSeqRandomMode { "guiSeqRandomMode" };

    // Trees and their properties
    static const juce::Identifier sequencer { "Sequencer" };
    static const juce::Identifier pattern { "Pattern" };
    static const juce::Identifier patternBank { "PatternBank" };
    static const juce::Identifier pad { "Pad" };
    static const juce::Identifier note { "Note" };
    static const juce::Identifier seqSpeedMod { "SeqSpeedMod" };
    static const juce::Identifier seqNumSteps { "SeqNumSteps" };
    // Not interchangeable with seqNumSteps: "NumSteps" and "SeqNumSteps" are two separate
    // properties.
    static const juce::Identifier numSteps { "NumSteps" };
    static const juce::Identifier patName { "PatName" };
    static const juce::Identifier row { "Row" };
    static const juce::Identifier step { "Step" };
    static const juce::Identifier vel { "Vel" };
    static const juce::Identifier pro { "Pro" };
    static const juce::Identifier rep { "Rep" };
    static const juce::Identifier off { "Off" };
    static const juce::Identifier pan { "Pan" };
    static const juce::Identifier pit { "Pit" };
    static const juce::Identifier cen { "Cen" };
    static const juce::Identifier fil { "Fil" };

    // "SequencerApvts" parameter ids (row ids are the row key followed by the row index)
    static const juce::String seqSync { "SeqSync" };
    // ProcessorMidiHost.cpp looks this parameter up by the same text written out as a literal, so
    // a change here has to be made there too. With differing texts the lookup would give null and
    // manual play would read as off.
    static const juce::String seqPlayManual { "SeqPlayManual" };
    static const juce::String seqRecord { "SeqRecord" };
    static const juce::String seqBpmManual { "SeqBpmManual" };
    static const juce::String seqShuffle { "SeqShuffle" };
    static const juce::String seqVelocityHuman { "SeqVelocityHuman" };
    static const juce::String seqPositionHuman { "SeqPositionHuman" };
    // From here on the text is only a prefix and no complete id: row 3 uses "RowSVPHuman3", for
    // example. Plain strings suit this, since the index can be appended directly.
    static const juce::String rowSVPHuman { "RowSVPHuman" };
    static const juce::String rowShuffle { "RowShuffle" };
    static const juce::String rowVelocityHuman { "RowVelocityHuman" };
    static const juce::String rowPositionHuman { "RowPositionHuman" };
}
