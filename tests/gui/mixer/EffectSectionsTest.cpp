// The effect section panels on their targets: knobs and switches edit the active pad (or the
// active bus) and copy only the user's own edits to the selected pads, the boxes write their
// tree property and follow it, the switch enables the section, and a bus panel follows
// "guiActiveBus".
#include <gtest/gtest.h>

#include "gui/mixer/DistortionComp.h"
#include "gui/mixer/TransientComp.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "core/ParamKeys.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// The editor runs on a live processor, so a test can change a parameter or tree property directly
// and watch the panel, or work the panel and read the processor back. `distortion` points into the
// editor held by `gui` and is valid only while that exists.
class EffectSectionsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        gui = std::make_unique<GuiDriver> (*processor);
        distortion = gui->findByClass<DistortionComp>();
        // A fatal failure here makes GoogleTest skip the test body, so the tests use the pointer
        // without checking it again.
        ASSERT_NE (distortion, nullptr);
    }

    void TearDown() override
    {
        // The driver was built on `*processor`, so it has to go before the base fixture tears
        // down.
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor->getMainApvts().getParameter (id); }
    // Pumping after the property change lets queued messages run, so the panels are bound to the
    // new pad before the test goes on.
    void makeActive (int pad) { processor->getAppState().setProperty (StateIds::guiActivePad, pad, nullptr); gui->pump(); }

    std::unique_ptr<GuiDriver> gui;
    DistortionComp* distortion = nullptr;
};
}

TEST_F (EffectSectionsTest, UserEditsReachTheSelectionAndHostChangesDoNot)
{
    makeActive (5);
    for (int pad : { 3, 5, 9 })
        processor->padsManager.PadSelection.setBit (pad);

    gui->click (distortion->sectionHeader.getOnButton());
    EXPECT_EQ (parameter ("DistortionIsOn5")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("DistortionIsOn3")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("DistortionIsOn9")->getValue(), 1.0f);
    // Pad 4 is not selected; it would show an edit that was copied to every pad.
    EXPECT_EQ (parameter ("DistortionIsOn4")->getValue(), 0.0f);

    gui->drag (distortion->drive.getKnob(), { 0, -30 });
    const float drive = parameter ("WaveShaperDrive5")->getValue();
    // Without this check the two comparisons below would also pass if the drag had moved nothing
    // and all three pads were still equal.
    EXPECT_GT (drive, 0.0f);
    EXPECT_EQ (parameter ("WaveShaperDrive3")->getValue(), drive);
    EXPECT_EQ (parameter ("WaveShaperDrive9")->getValue(), drive);

    // The host moves the active pad's ring depth: the knob shows it, no other pad changes.
    parameter ("RingDepth5")->setValueNotifyingHost (0.7f);
    gui->pump (50);
    // 0.7 is the normalised value while the knob holds the plain one, hence the conversion.
    EXPECT_NEAR (distortion->ringDepth.getKnob().getValue(), parameter ("RingDepth5")->convertFrom0to1 (0.7f), 1e-4);
    EXPECT_EQ (parameter ("RingDepth3")->getValue(), parameter ("RingDepth3")->getDefaultValue());

    // A re-bind to another pad copies nothing either.
    parameter ("BitCrusherBits7")->setValueNotifyingHost (0.1f);
    // Pad 3 is still selected, so it would receive 0.1 if loading pad 7's value into the knob
    // counted as a user edit.
    makeActive (7);
    EXPECT_NE (parameter ("BitCrusherBits3")->getValue(), 0.1f);
}

TEST_F (EffectSectionsTest, TheShaperBoxWritesAndFollowsThePadTree)
{
    makeActive (2);
    processor->padsManager.PadSelection.setBit (2);
    processor->padsManager.PadSelection.setBit (6);
    // Item ids start at 1 and the tree stores an index from 0, so id 4 is stored as 3. The
    // synchronous notification lets the tree be read without pumping.
    distortion->shaperType.setSelectedId (4, juce::sendNotificationSync);   // "Rect"
    EXPECT_EQ ((int) processor->padsManager.getPad (2)->getPadTree()[StateIds::WaveShaperType], 3);
    EXPECT_EQ ((int) processor->padsManager.getPad (6)->getPadTree()[StateIds::WaveShaperType], 3);

    // The other direction: index 1 is the second item, and the box must show it within this call,
    // as nothing is pumped before the check.
    processor->padsManager.getPad (2)->getPadTree().setProperty (StateIds::WaveShaperType, 1, nullptr);
    EXPECT_EQ (distortion->shaperType.getText(), "Soft");
}

TEST_F (EffectSectionsTest, TheSwitchEnablesTheSectionAndResetsRestoreDefaults)
{
    makeActive (0);
    parameter ("DistortionIsOn0")->setValueNotifyingHost (0.0f);
    gui->pump (50);
    EXPECT_FALSE (distortion->bits.isEnabled());
    EXPECT_FALSE (distortion->shaperType.isEnabled());
    parameter ("DistortionIsOn0")->setValueNotifyingHost (1.0f);
    gui->pump (50);
    EXPECT_TRUE (distortion->bits.isEnabled());

    struct Case { KnobMainComp* knob; const char* id; float reset; };
    for (auto c : { Case { &distortion->bits, "BitCrusherBits0", 16.0f }, Case { &distortion->rate, "BitCrusherRate0", 1.0f },
                    Case { &distortion->ringFreq, "RingFreq0", 1000.0f } })
    {
        // Moves the parameter to a normalised 0.3 first, so that the double-click has something to
        // reset; `reset` is in plain units, such as 1000 for the ring frequency.
        parameter (c.id)->setValueNotifyingHost (0.3f);
        gui->pump (20);
        gui->doubleClick (c.knob->getKnob());
        EXPECT_NEAR (parameter (c.id)->convertFrom0to1 (parameter (c.id)->getValue()), c.reset, 1e-3f) << c.id;
    }
}

TEST_F (EffectSectionsTest, ABusPanelFollowsTheActiveBus)
{
    // This panel stands outside the editor but borrows its info label. As a local it is destroyed
    // before `TearDown` releases the editor.
    TransientComp busPanel (*processor, *gui->findByClass<InfoLabel>(), ControlType::Bus);
    busPanel.setSize (200, 240);
    // The bus changes after construction, so the panel must react to the property and not just
    // read it once.
    processor->getAppState().setProperty (StateIds::guiActiveBus, 2, nullptr);
    busPanel.clipperType.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor->masterSendsManager.getBus (2).getBusTree()[StateIds::TransientCliperType], 2);
    // The fallback of 0 covers a bus whose tree has no such property yet; unset and 0 both count
    // as untouched.
    EXPECT_EQ ((int) processor->masterSendsManager.getBus (0).getBusTree().getProperty (StateIds::TransientCliperType, 0), 0);

    auto* gainParameter = processor->getMainApvts().getParameter (busPanel.getParameterId (ParamKeys::TransientGain));
    ASSERT_NE (gainParameter, nullptr);
    EXPECT_TRUE (gainParameter->getParameterID().endsWith ("2"));
    // A pad change does not move a bus panel.
    makeActive (11);
    // `gainParameter` was looked up before the pad change, so its ID still names bus 2.
    EXPECT_EQ (busPanel.getParameterId (ParamKeys::TransientGain), gainParameter->getParameterID());
}
