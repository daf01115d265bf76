// The MIDI CC list of the preferences' "MIDI" tab: the CC map in use ("MidiCcMap") as a tree of
// its groups and, in each, the controls that have a CC, each with a cross that removes it. The
// list follows the map: learned, removed, cleared or loaded assignments show at once.
// Message thread only; no timers.
#pragma once

#include <array>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/editor/CcListItem.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;

class MidiCcList final : public juce::Component
{
public:
    explicit MidiCcList (RimbaltoAudioProcessor& processor);
    ~MidiCcList() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TreeView& getView() noexcept          { return view; }
    CcListItem& getRoot() noexcept              { return *root; }

private:
    Settings& settings;
    SkinManager& skins;
    juce::TreeView view { "MIDI CC List" };
    juce::ValueTree ccMap;
    std::unique_ptr<CcListItem> root;
    std::array<juce::Colour, 3> rowColours;
};
