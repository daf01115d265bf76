// The pad page's effect panels in the real editor: the filter's knobs, curve and drag, the
// compressor's meter and enablement, the equaliser display under the mouse, the envelopes'
// enablement by switch and play mode, the FX chooser and its marks, velocity / humanize in both
// layouts, and the equaliser panel's analyser while hidden or shown.
#include <gtest/gtest.h>

#include "gui/mixer/FilterComp.h"
#include "gui/mixer/CompressorComp.h"
#include "gui/mixer/EQAnalyzerVUComp.h"
#include "gui/mixer/EnvelopesComp.h"
#include "gui/mixer/FXSendsComp.h"
#include "gui/mixer/VelocityHumanizeComp.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "core/ParamKeys.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class EffectPanelsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->settings.getPrefTree().setProperty (StateIds::ApplyPadColorToControls, false, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) { return processor->getMainApvts().getParameter (id); }
    float plain (const juce::String& id) { return parameter (id)->convertFrom0to1 (parameter (id)->getValue()); }
    void setPlain (const juce::String& id, float value) { parameter (id)->setValueNotifyingHost (parameter (id)->convertTo0to1 (value)); }
    void makeActive (int pad) { processor->getAppState().setProperty (StateIds::guiActivePad, pad, nullptr); gui->pump(); }
    void setLayout (int layout) { processor->getAppState().setProperty (StateIds::guiActivePadsLayout, layout, nullptr); gui->pump (40); }
    InfoLabel& infoLabel() { return *gui->findByClass<InfoLabel>(); }

    std::unique_ptr<GuiDriver> gui;
};
}

TEST_F (EffectPanelsTest, FilterKnobsEditTheActivePadAndCopyOnlyUserEdits)
{
    auto* filter = gui->findByClass<FilterComp>();
    ASSERT_NE (filter, nullptr);
    makeActive (4);
    for (int pad : { 4, 8, 12 })
        processor->padsManager.PadSelection.setBit (pad);
    setPlain ("FilterIsOn4", 1.0f);
    gui->pump (40);

    gui->drag (filter->resonance.getKnob(), { 0, -30 });
    const float res = parameter ("FilterRes4")->getValue();
    EXPECT_GT (res, 0.0f);
    EXPECT_EQ (parameter ("FilterRes8")->getValue(), res);
    EXPECT_EQ (parameter ("FilterRes12")->getValue(), res);
    EXPECT_EQ (parameter ("FilterRes5")->getValue(), parameter ("FilterRes5")->getDefaultValue());

    // The host moves the cutoff: shown, not copied.
    parameter ("FilterCut4")->setValueNotifyingHost (0.2f);
    gui->pump (80);
    EXPECT_NEAR (filter->cutoff.getKnob().getValue(), plain ("FilterCut4"), 1e-2);
    EXPECT_EQ (parameter ("FilterCut8")->getValue(), parameter ("FilterCut8")->getDefaultValue());

    // A drag across the curve's full width sweeps the whole cutoff range (clamped), and is the
    // user's own edit: the selection follows.
    parameter ("FilterCut4")->setValueNotifyingHost (0.3f);
    gui->pump();
    const auto curve = filter->responseCurve.getBounds();
    gui->dragTo (*filter, { curve.getX() + 2, curve.getCentreY() }, { curve.getX() + 2 + curve.getWidth(), curve.getCentreY() });
    EXPECT_FLOAT_EQ (parameter ("FilterCut4")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter ("FilterCut8")->getValue(), 1.0f);

    // The mode box writes the pad tree of the active and the selected pads.
    filter->filterMode.setSelectedId (8, juce::sendNotificationSync);   // Ladder LP 24
    EXPECT_EQ ((int) processor->padsManager.getPad (4)->getPadTree()[StateIds::FilterMode], 7);
    EXPECT_EQ ((int) processor->padsManager.getPad (12)->getPadTree()[StateIds::FilterMode], 7);
}

TEST_F (EffectPanelsTest, TheCurveIsTheFiltersOwnResponse)
{
    auto* filter = gui->findByClass<FilterComp>();
    ASSERT_NE (filter, nullptr);
    makeActive (0);
    setPlain ("FilterIsOn0", 0.0f);
    gui->pump (40);
    EXPECT_FALSE (filter->responseCurve.hasCurve());   // off: the box only

    setPlain ("FilterCut0", 1000.0f);
    setPlain ("FilterRes0", 0.0f);
    processor->padsManager.getPad (0)->getPadTree().setProperty (StateIds::FilterMode, 0, nullptr);   // Analog LP 12
    setPlain ("FilterIsOn0", 1.0f);
    gui->pump (40);
    ASSERT_TRUE (filter->responseCurve.hasCurve());   // at once, without the timer
    auto& curve = filter->responseCurve;
    EXPECT_NEAR (curve.getResponseDb (100.0f), 0.0f, 0.5f);
    EXPECT_NEAR (curve.getResponseDb (1000.0f), -3.0f, 1.0f);
    EXPECT_LT (curve.getResponseDb (10000.0f), -35.0f);
    const auto first = curve.getMagnitudes();

    // HP 12: the other side falls. The same settings again draw the same curve: state is cleared.
    processor->padsManager.getPad (0)->getPadTree().setProperty (StateIds::FilterMode, 4, nullptr);
    EXPECT_LT (curve.getResponseDb (100.0f), -35.0f);
    EXPECT_NEAR (curve.getResponseDb (10000.0f), 0.0f, 0.5f);
    processor->padsManager.getPad (0)->getPadTree().setProperty (StateIds::FilterMode, 0, nullptr);
    EXPECT_EQ (curve.getMagnitudes(), first);
}

TEST_F (EffectPanelsTest, BusPanelsFollowTheActiveBus)
{
    FilterComp filter (*processor, infoLabel(), ControlType::Bus);
    CompressorComp compressor (*processor, infoLabel(), ControlType::Bus);
    filter.setSize (220, 240);
    compressor.setSize (220, 240);
    for (int bus : { 0, 3 })
    {
        SCOPED_TRACE (bus);
        processor->getAppState().setProperty (StateIds::guiActiveBus, bus, nullptr);
        auto& target = processor->masterSendsManager.getBus (bus);
        EXPECT_EQ (filter.getParameterId (ParamKeys::FilterCut), target.getParamId (ParamKeys::FilterCut));
        EXPECT_EQ (compressor.gainReduction.getSource(), &target.getGainReductionMeter());
        filter.filterMode.setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ ((int) target.getBusTree()[StateIds::FilterMode], 4);
    }
    makeActive (9);   // a pad change leaves bus panels alone
    EXPECT_EQ (compressor.gainReduction.getSource(), &processor->masterSendsManager.getBus (3).getGainReductionMeter());
}

TEST_F (EffectPanelsTest, CompressorSwitchMeterAndRatioSteps)
{
    auto* compressor = gui->findByClass<CompressorComp>();
    ASSERT_NE (compressor, nullptr);
    makeActive (6);
    EXPECT_EQ (compressor->gainReduction.getSource(), &processor->padsManager.getPad (6)->getGainReductionMeter());
    EXPECT_EQ (compressor->gainReduction.getStyle(), tavi::LevelMeter::GainReduction);

    setPlain ("CompIsOn6", 0.0f);
    gui->pump (40);
    EXPECT_FALSE (compressor->ratio.isEnabled());
    EXPECT_FALSE (compressor->gainReduction.isEnabled());
    gui->click (compressor->threshold.getKnob());   // a click on a disabled knob switches the section on
    gui->pump (40);
    EXPECT_EQ (parameter ("CompIsOn6")->getValue(), 1.0f);
    EXPECT_TRUE (compressor->gainReduction.isEnabled());

    // Dragging ratio snaps to the ratio steps.
    gui->drag (compressor->ratio.getKnob(), { 0, -12 });
    const float ratio = plain ("CompRatio6");
    const std::vector<float> steps { 1.0f, 1.05f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f };
    EXPECT_TRUE (ratio >= 3.0f ? ratio == std::round (ratio)
                               : std::any_of (steps.begin(), steps.end(), [&] (float s) { return std::abs (s - ratio) < 1e-3f; }))
        << ratio;
}

TEST_F (EffectPanelsTest, EqualiserMouseTable)
{
    auto* eq = gui->findByClass<EQ4Comp>();
    ASSERT_NE (eq, nullptr);
    makeActive (3);
    auto& equaliser = processor->padsManager.getPad (3)->getEqualiser();
    auto bandParameter = [&] (int band, const char* key) { return equaliser.getBandParameter (equaliser.getBand (band)->getParamId (key)); };
    auto bandPlain = [&] (int band, const char* key) { auto* p = bandParameter (band, key); return p->convertFrom0to1 (p->getValue()); };

    gui->click (*eq->bandButtons[1]);   // band 2 on
    EXPECT_EQ (bandParameter (1, ParamKeys::EqActive)->getValue(), 1.0f);
    gui->pump();

    const auto plot = eq->getPlotArea();
    ASSERT_GT (plot.getWidth(), 0);
    struct DragCase { float xFraction, yFraction, hz, db; };
    for (auto c : { DragCase { 0.3f, 1.2f, 160.0f, -24.0f }, DragCase { 0.5f, 0.25f, 640.0f, 12.0f }, DragCase { 0.2f, 0.5f, 80.0f, 0.0f },
                    DragCase { 0.8f, 0.75f, 5120.0f, -12.0f } })
    {
        SCOPED_TRACE (c.xFraction);
        // A handle on the bottom edge is grabbed by its upper half.
        const auto handle = eq->getHandlePosition (1).roundToInt() - juce::Point<int> (0, 2);
        const juce::Point<int> to (plot.getX() + juce::roundToInt (c.xFraction * (float) plot.getWidth()),
                                   plot.getY() + juce::roundToInt (c.yFraction * (float) plot.getHeight()) - 2);
        gui->dragTo (*eq, handle, to);
        // x ↔ 20·2^(10·x/w) Hz, within the rounding of the handle to a pixel.
        EXPECT_NEAR (std::log2 (bandPlain (1, ParamKeys::EqFreq) / c.hz), 0.0, 10.0 / plot.getWidth());
        EXPECT_NEAR (juce::Decibels::gainToDecibels (bandPlain (1, ParamKeys::EqGain)), c.db, 48.0 / plot.getHeight() + 0.05);
    }

    // Right-drag: the width follows the vertical travel (at most one plot height), clamped to
    // 0.2 .. 5; from 5 a drag far up ends at 5 + 0.2 - 4.8.
    for (auto [dy, expected] : { std::pair<int, float> { plot.getHeight() * 2, 5.0f }, { -plot.getHeight() * 2, 0.4f } })
    {
        const auto handle = eq->getHandlePosition (1).roundToInt();
        gui->dragTo (*eq, handle, handle + juce::Point<int> (0, dy), juce::ModifierKeys::rightButtonModifier);
        EXPECT_NEAR (bandPlain (1, ParamKeys::EqWidth), expected, 1e-3f);
    }

    // Shift-click resets frequency, gain and width and keeps the band on.
    gui->mouseDown (*eq, eq->getHandlePosition (1).roundToInt(), juce::ModifierKeys::shiftModifier);
    gui->mouseUp (*eq, eq->getHandlePosition (1).roundToInt(), juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (bandPlain (1, ParamKeys::EqFreq), 320.0f, 0.5f);
    EXPECT_NEAR (bandPlain (1, ParamKeys::EqGain), 1.0f, 1e-3f);
    EXPECT_NEAR (bandPlain (1, ParamKeys::EqWidth), 0.707f, 1e-3f);
    EXPECT_EQ (bandParameter (1, ParamKeys::EqActive)->getValue(), 1.0f);

    // Double-click on the handle switches the band off; the button shows it.
    gui->doubleClick (*eq, {}, eq->getHandlePosition (1).roundToInt());
    EXPECT_EQ (bandParameter (1, ParamKeys::EqActive)->getValue(), 0.0f);
    gui->pump();
    EXPECT_FALSE (eq->bandButtons[1]->getToggleState());

    // A drag where no active band is does nothing.
    const float before = bandPlain (0, ParamKeys::EqFreq);
    gui->dragTo (*eq, plot.getCentre(), plot.getCentre() + juce::Point<int> (40, 0));
    EXPECT_EQ (bandPlain (0, ParamKeys::EqFreq), before);
}

TEST_F (EffectPanelsTest, EnvelopeEnablementTable)
{
    auto* envelopes = gui->findByClass<EnvelopesComp>();
    ASSERT_NE (envelopes, nullptr);
    makeActive (10);
    auto& padTree = processor->padsManager.getPad (10)->getPadTree();
    struct Case { bool on; int playMode; bool knobs; bool releaseEnabled; };
    for (auto c : { Case { false, 1, false, false }, Case { true, 0, true, false }, Case { true, 1, true, true }, Case { false, 0, false, false } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on " : "off ") + (c.playMode == 1 ? "Note On" : "One Shot"));
        padTree.setProperty (StateIds::PlayMode, c.playMode, nullptr);
        processor->getAppState().sendPropertyChangeMessage (StateIds::guiPadPlayModeChanged);
        setPlain ("AmpEnvIsOn10", c.on ? 1.0f : 0.0f);
        setPlain ("FilterEnvIsOn10", c.on ? 1.0f : 0.0f);
        gui->pump (40);
        for (auto* panel : { &envelopes->volumeEnvelope, &envelopes->filterEnvelope })
        {
            EXPECT_EQ (panel->attack.isEnabled(), c.knobs);
            EXPECT_EQ (panel->hold.isEnabled(), c.knobs);
            EXPECT_EQ (panel->decay.isEnabled(), c.knobs);
            EXPECT_EQ (panel->release.isEnabled(), c.releaseEnabled);
        }
        EXPECT_EQ (envelopes->filterEnvelope.amount.isEnabled(), c.knobs);
    }

    // The title buttons choose the shown panel; the switch of the user copies to the selection.
    gui->click (envelopes->header.rightTitle);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiVisibleEnvAF], 1);
    EXPECT_TRUE (envelopes->filterEnvelope.isVisible());
    EXPECT_FALSE (envelopes->volumeEnvelope.isVisible());
    for (int pad : { 10, 20 })
        processor->padsManager.PadSelection.setBit (pad);
    setPlain ("FilterEnvIsOn20", 0.0f);
    gui->click (envelopes->header.rightSwitch);
    EXPECT_EQ (parameter ("FilterEnvIsOn10")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("FilterEnvIsOn20")->getValue(), 1.0f);
    gui->doubleClick (envelopes->filterEnvelope.hold.getKnob());
    EXPECT_NEAR (plain ("FilterHold10"), 15.0f, 1e-3f);
}

TEST_F (EffectPanelsTest, FxChooserMarksFollowTheActivePad)
{
    setLayout (4);
    auto* sends = gui->findByClass<FXSendsComp>();
    ASSERT_NE (sends, nullptr);
    ASSERT_TRUE (sends->sectionButtons[0]->isShowing());
    makeActive (2);

    gui->click (*sends->sectionButtons[2]);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiVisibleFX], 2);
    EXPECT_TRUE (sends->sectionButtons[2]->getToggleState());
    EXPECT_FALSE (sends->sectionButtons[0]->getToggleState());
    EXPECT_TRUE (gui->findByClass<CompressorComp>()->isShowing());

    // A switch changed on another thread marks the button within the 50 ms timer.
    std::thread host ([&] { parameter ("FilterIsOn2")->setValueNotifyingHost (1.0f); });
    host.join();
    EXPECT_TRUE (gui->pumpUntil ([&] { return sends->sectionButtons[1]->isSectionOn(); }, 500));
    // Another pad's switch does not mark it.
    setPlain ("DistortionIsOn7", 1.0f);
    gui->pump (120);
    EXPECT_FALSE (sends->sectionButtons[0]->isSectionOn());
    // A pad change shows that pad's switches at once.
    makeActive (7);
    EXPECT_TRUE (sends->sectionButtons[0]->isSectionOn());
    EXPECT_FALSE (sends->sectionButtons[1]->isSectionOn());

    gui->doubleClick (sends->send1.getKnob());
    EXPECT_NEAR (plain ("PadSend17"), -100.0f, 1e-3f);

    setLayout (0);
    EXPECT_FALSE (sends->sectionButtons[0]->isVisible());
    EXPECT_FALSE (sends->padFxLabel.isVisible());
}

TEST_F (EffectPanelsTest, VelocityHumanizeInBothLayouts)
{
    auto* container = gui->findByClass<VelocityHumanizeComp>();
    ASSERT_NE (container, nullptr);
    makeActive (1);
    processor->getAppState().setProperty (StateIds::guiVisibleVH, 0, nullptr);

    setLayout (0);
    EXPECT_FALSE (container->header.isVisible());
    EXPECT_TRUE (container->humanize.isVisible());
    EXPECT_TRUE (container->humanize.sectionHeader.isVisible());
    EXPECT_FALSE (container->velocity.isVisible());

    setLayout (5);
    EXPECT_TRUE (container->header.isVisible());
    EXPECT_TRUE (container->velocity.isVisible());
    EXPECT_FALSE (container->humanize.isVisible());
    EXPECT_TRUE (container->header.rightTitle.getToggleState());
    gui->click (container->header.leftTitle);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiVisibleVH], 1);
    EXPECT_TRUE (container->humanize.isVisible());
    EXPECT_FALSE (container->humanize.sectionHeader.isVisible());

    // The dual header's switch and the panel's own share the parameter; a user click copies.
    for (int pad : { 1, 30 })
        processor->padsManager.PadSelection.setBit (pad);
    setPlain ("HumanizeIsOn1", 0.0f);
    gui->pump (40);
    EXPECT_FALSE (container->humanize.velocity.isEnabled());
    gui->click (container->header.leftSwitch);
    EXPECT_EQ (parameter ("HumanizeIsOn1")->getValue(), 1.0f);
    EXPECT_EQ (parameter ("HumanizeIsOn30")->getValue(), 1.0f);
    EXPECT_TRUE (container->humanize.sectionHeader.getOnButton().getToggleState());
    EXPECT_TRUE (container->humanize.velocity.isEnabled());

    // The velocity pitch knob: whole numbers; a reset restores 0 and volume 1.
    processor->getAppState().setProperty (StateIds::guiVisibleVH, 0, nullptr);
    gui->pump();
    gui->drag (container->velocity.pitch.getKnob(), { 0, -25 });
    EXPECT_EQ (plain ("VelToPitch1"), std::round (plain ("VelToPitch1")));
    gui->doubleClick (container->velocity.pitch.getKnob());
    EXPECT_NEAR (plain ("VelToPitch1"), 0.0f, 1e-4f);
    setPlain ("VelToAmp1", 0.2f);
    gui->pump();
    gui->doubleClick (container->velocity.volume.getKnob());
    EXPECT_NEAR (plain ("VelToAmp1"), 1.0f, 1e-4f);
}

TEST_F (EffectPanelsTest, AnalyserPausesWhenHiddenAndRepaintsOnlyAfterSound)
{
    auto* panel = gui->findByClass<EQAnalyzerVUComp>();
    ASSERT_NE (panel, nullptr);
    auto& analyser = processor->padsManager.getSpectrumAnalyser();
    gui->pump (40);
    EXPECT_FALSE (analyser.isPaused());
    while (analyser.takeRepaintTick()) {}
    EXPECT_FALSE (panel->pollSources());   // nothing analysed: no repaint

    panel->setVisible (false);
    EXPECT_TRUE (analyser.isPaused());
    panel->setVisible (true);
    EXPECT_FALSE (analyser.isPaused());

    // The active pad's meter is the panel's meter.
    makeActive (5);
    EXPECT_EQ (panel->meter.getSource(), &processor->padsManager.getPad (5)->getMeter());

    // Sound into the analyser: the next polls repaint the spectrum.
    juce::AudioBuffer<float> sine (2, 8192);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * std::sin (0.1f * (float) i)), sine.setSample (1, i, sine.getSample (0, i));
    analyser.pushSamples (sine, 0, 2);
    EXPECT_TRUE (gui->pumpUntil ([&] { return analyser.getActivityCounter() > 0; }));
    EXPECT_TRUE (panel->pollSources());
}

TEST_F (EffectPanelsTest, DualHeaderGeometryAndBinding)
{
    processor->getAppState().setProperty (StateIds::guiKnobsBlockDiv, 3.33, nullptr);
    SectionHeaderDual header (*processor, infoLabel(), "HUMANIZE", "VELOCITY", ParamKeys::HumanizeIsOn, nullptr, ControlType::Pad);
    header.setBounds (0, 0, 300, 21);
    // Halves of 150; switches 21 px blocks with 3 px margins at the outer ends; titles 129 wide.
    EXPECT_EQ (header.leftSwitch.getBounds(), juce::Rectangle<int> (3, 3, 15, 15));
    EXPECT_EQ (header.leftTitle.getBounds(), juce::Rectangle<int> (21, 0, 129, 21));
    EXPECT_EQ (header.rightTitle.getBounds(), juce::Rectangle<int> (150, 0, 129, 21));
    EXPECT_TRUE (header.leftSwitch.isVisible());
    EXPECT_FALSE (header.rightSwitch.isVisible());   // no key: no switch, but its place stays

    // The titles are a radio group.
    header.leftTitle.setToggleState (true, juce::sendNotificationSync);
    header.rightTitle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (header.leftTitle.getToggleState());
    EXPECT_EQ (header.leftTitle.getProperties()["IsLeft"], juce::var (true));
    EXPECT_EQ (header.rightTitle.getProperties()["IsLeft"], juce::var (false));

    // An empty id keeps the switch's binding.
    header.attachLeftSwitch (processor->padsManager.getPad (3)->getParamId (ParamKeys::HumanizeIsOn));
    header.attachLeftSwitch ({});
    setPlain ("HumanizeIsOn3", 1.0f);
    gui->pump (40);
    EXPECT_TRUE (header.leftSwitch.getToggleState());
}
