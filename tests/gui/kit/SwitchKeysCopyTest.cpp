// Return on a focused switch is the user's own edit, as a click is: the pad page's section
// switches, the humanize and envelope switches, the pad strip's and a mixer strip's mute and
// solo reach the active pad and the selected pads; a pad outside the selection never moves.
#include <functional>
#include <gtest/gtest.h>

#include "gui/mixer/EnvelopesComp.h"
#include "gui/mixer/PadMixerSlotComp.h"
#include "gui/mixer/SectionBase.h"
#include "gui/mixer/VelocityHumanizeComp.h"
#include "gui/pads/PadControlsComp.h"
#include "core/ParamKeys.h"
#include "EditorWithLayersFixture.h"

namespace
{
// Opens the editor with layers and finds its switches by name and by surrounding component, so
// that keys can be sent to the real buttons.
class SwitchKeysCopyTest : public EditorWithLayersFixture
{
protected:
    void SetUp() override
    {
        // Calls ProcessorFixture directly, passing over the SetUp of the class in between, so that
        // both preferences are written before openWithLayers opens the editor.
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
        openWithLayers (1);
    }

public:
    // The showing button of that name inside a component of class Within.
    template <typename Within>
    juce::Button* namedButton (const juce::String& name)
    {
        for (auto* button : gui->findAllByClass<juce::Button>())
            if (button->isShowing() && button->getName() == name && button->findParentComponentOfClass<Within>() != nullptr)
                return button;
        return nullptr;
    }
};

// Finds the visible strip for a pad index, or returns null, which the test turns into a failure of
// its row.
PadMixerSlotComp* mixerStripOf (SwitchKeysCopyTest& t, int pad)
{
    for (auto* strip : t.gui->findAllByClass<PadMixerSlotComp>())
        if (strip->isShowing() && strip->getIndex() == pad)
            return strip;
    return nullptr;
}
}

TEST_F (SwitchKeysCopyTest, ReturnOnAFocusedSwitchReachesTheActiveAndSelectedPads)
{
    using Find = std::function<juce::Button* (SwitchKeysCopyTest&)>;
    // Holds a search and not a button, because the button can only be looked up once the row's tab
    // is showing.
    struct Row { const char* name; int bottomTab; Find find; const char* key; };
    // Builds a finder for one key. The inner lambda copies the pointer, so the key's text must
    // live as long as the rows, as a constant does.
    const auto inSection = [] (const char* key) { return [key] (SwitchKeysCopyTest& t) { return t.namedButton<SectionBase> (key); }; };
    // The last two rows start from different pads: mute is pressed on pad 5, selected but not
    // active, and must still reach pad 0. Solo is pressed on the active pad 0 and must reach pad
    // 5.
    const Row rows[] {
        { "distortion switch", 0, inSection (ParamKeys::DistortionIsOn), ParamKeys::DistortionIsOn },
        { "filter switch", 0, inSection (ParamKeys::FilterIsOn), ParamKeys::FilterIsOn },
        { "compressor switch", 0, inSection (ParamKeys::CompIsOn), ParamKeys::CompIsOn },
        { "transient switch", 0, inSection (ParamKeys::TransientIsOn), ParamKeys::TransientIsOn },
        { "humanize switch", 0, [] (SwitchKeysCopyTest& t) { return t.namedButton<VelocityHumanizeComp> (ParamKeys::HumanizeIsOn); },
          ParamKeys::HumanizeIsOn },
        { "volume envelope switch", 0, [] (SwitchKeysCopyTest& t) { return t.namedButton<EnvelopesComp> (ParamKeys::AmpEnvIsOn); },
          ParamKeys::AmpEnvIsOn },
        { "filter envelope switch", 0, [] (SwitchKeysCopyTest& t) { return t.namedButton<EnvelopesComp> (ParamKeys::FilterEnvIsOn); },
          ParamKeys::FilterEnvIsOn },
        { "pad strip mute", 0, [] (SwitchKeysCopyTest& t) -> juce::Button* { auto* s = t.gui->findByClass<PadControlsComp>(); return s != nullptr ? &s->mute : nullptr; },
          ParamKeys::Mute },
        { "mixer strip mute of a selected pad", 2,
          [] (SwitchKeysCopyTest& t) -> juce::Button* { auto* s = mixerStripOf (t, 5); return s != nullptr ? &s->getMuteButton() : nullptr; },
          ParamKeys::Mute },
        { "mixer strip solo of the active pad", 2,
          [] (SwitchKeysCopyTest& t) -> juce::Button* { auto* s = mixerStripOf (t, 0); return s != nullptr ? &s->getSoloButton() : nullptr; },
          ParamKeys::Solo },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        show ({ { StateIds::guiActivePad, 0 }, { StateIds::guiActiveBottomTab, row.bottomTab } });
        // All three pads start from off in each row. Mute occurs in two rows, and a value left on
        // by the first would turn the second press into switching off.
        for (int pad : { 0, 5, 9 })
            padParameter (pad, row.key).setValueNotifyingHost (0.0f);
        auto& selection = processor->padsManager.PadSelection;
        // Pads 0 and 5 are selected, while 9 stays outside as the control.
        selection.clear();
        selection.setBit (0);
        selection.setBit (5);
        gui->pump();

        auto* button = row.find (*this);
        // Stops the whole test at a missing button, so later rows are not run.
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (gui->pressKeyOn (*button, juce::KeyPress (juce::KeyPress::returnKey)));
        // Lets the message loop finish the click and the copying before the values are read.
        gui->pump (20);

        EXPECT_EQ (padParameter (0, row.key).getValue(), 1.0f);
        EXPECT_EQ (padParameter (5, row.key).getValue(), 1.0f);
        // Pad 9 must still be off, or the edit was spread to pads that are neither active nor
        // selected.
        EXPECT_EQ (padParameter (9, row.key).getValue(), 0.0f);
    }
}
