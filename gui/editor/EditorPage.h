// The pad page: control bar, pad grid, the active pad's strip, the pad effect panels, velocity and
// humanise, envelopes, equaliser and the bottom tabs, laid out in proportions of the editor's
// size. Follows "guiActivePadsLayout" (16- or 32-pad grid and how the effect panels sit beside
// it), "guiVisibleFX" (the one effect panel shown beside a 32-pad grid) and "guiActiveBottomTab".
// Closing the page clears the pad selection. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/editor/MainControlsComp.h"
#include "gui/editor/BottomTabsComp.h"
#include "gui/pads/MidiPadsComp.h"
#include "gui/pads/PadControlsComp.h"
#include "gui/mixer/DistortionComp.h"
#include "gui/mixer/FilterComp.h"
#include "gui/mixer/CompressorComp.h"
#include "gui/mixer/TransientComp.h"
#include "gui/mixer/VelocityComp.h"
#include "gui/mixer/VelocityHumanizeComp.h"
#include "gui/mixer/FXSendsComp.h"
#include "gui/mixer/EnvelopesComp.h"
#include "gui/mixer/EQAnalyzerVUComp.h"

class RimbaltoAudioProcessor;
class Settings;
class SkinManager;
class PadsManager;
class InfoLabel;

class EditorPage final : public juce::Component,
                         private juce::ValueTree::Listener
{
public:
    EditorPage (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~EditorPage() override;

    // Arrow keys from the editor, when the pad page shows and "SelectPadWithArrowKeys" is on.
    void selectNeighbourPad (const juce::KeyPress& key);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void layoutTopArea (int padsLayout);

    static bool isWideLayout (int padsLayout) noexcept   { return padsLayout == 4 || padsLayout == 5; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    int readInt (const juce::Identifier& key) const;

    Settings& settings;
    SkinManager& skins;
    juce::ValueTree appState;
    PadsManager& pads;

public:
    // The page's areas, in the order they are built; public so tests and the editor can reach
    // the panel that a key or a test addresses.
    MainControlsComp controlBar;
    MidiPadsComp padGrid;
    PadControlsComp padControls;
    DistortionComp distortion;
    FilterComp filter;
    CompressorComp compressor;
    TransientComp transient;
    VelocityComp velocity;
    VelocityHumanizeComp velocityHumanize;
    FXSendsComp fxSends;
    EnvelopesComp envelopes;
    EQAnalyzerVUComp eqAnalyzer;
    BottomTabsComp bottomTabs;

private:
    int visibleFx = 0;
    juce::Rectangle<int> topArea, padsArea;
    int stripHeight = 0;
    int margin = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPage)
};
