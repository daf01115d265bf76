// The preferences' "MIDI" tab: MIDI output, the sequencer's default velocity, pad selection on
// host play, pattern names in the host (plug-ins only), the global velocity curve, and the CC
// map: its menu (name, set as default, clear, save, load), its mode ("CcMode" of the map, not a
// preference) and the list of assignments. Message thread only; no timers.
#pragma once

#include "gui/editor/PreferencesTabBase.h"
#include "gui/editor/PrefPropertyToggle.h"
#include "gui/editor/PrefPropertyTextSlider.h"
#include "gui/editor/MidiCcList.h"
#include "gui/kit/SlopeSlider.h"
#include "gui/kit/SvgButton.h"
#include "gui/kit/ComboBoxNormal.h"
#include "gui/mixer/DividerLine.h"

class InfoLabel;

class PreferencesMidiTab final : public PreferencesTabBase,
                                 private juce::ValueTree::Listener
{
public:
    PreferencesMidiTab (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PreferencesMidiTab() override;

    void resized() override;

    // The CC-map menu: built by one function, handled by another.
    juce::PopupMenu buildMidiCcMapMenu();
    void handleMidiCcMapChoice (int itemId);
    void openMidiCcMapMenu();
    void ccModeChanged();

    // True where the host shows note names: the VST and VST3 plug-ins.
    bool showsPatternNamesRow() const;

    enum MenuIds { mapNameId = 1, setAsDefaultId, clearMapId, saveId, firstLoadId = 100 };

    PrefPropertyToggle outputMidi;
    PrefPropertyTextSlider seqDefaultNoteVelocity;
    PrefPropertyToggle selectPadOnHostPlay, showPatternNamesInHost;
    juce::Label curveLabel;
    SlopeSlider curveSlider;
    DividerLine divider;
    SvgButton menuButton;
    juce::Label ccMapLabel;
    ComboBoxNormal ccModeBox;
    MidiCcList ccList;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    juce::ValueTree ccMap;
    juce::Array<juce::File> mapFiles;
};
