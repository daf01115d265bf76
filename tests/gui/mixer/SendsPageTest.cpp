// The sends and master page: the send type shows its panel, a switched-off send greys its
// panels and a press on one of its knobs switches it on, the delay's sync switch shows one
// time knob, the graph box follows "Graph", and a click on a bus strip moves the bus effect
// panels and the connector line to that bus.
#include <gtest/gtest.h>

#include "gui/mixer/MasterSendsComp.h"
#include "core/ParamKeys.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class SendsPageTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::HideCursorOnKnobs, false, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePage, 0, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 4, nullptr);
        gui->pump();
        page = gui->findByClass<MasterSendsComp>();
        ASSERT_NE (page, nullptr);
        ASSERT_TRUE (page->isShowing());
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::RangedAudioParameter* sendParameter (const char* key, int send)
    {
        return processor->getMainApvts().getParameter (processor->masterSendsManager.getSend (send).getParamId (key));
    }

    std::unique_ptr<GuiDriver> gui;
    MasterSendsComp* page = nullptr;
};
}

TEST_F (SendsPageTest, SendTypeShowsItsPanel)
{
    for (int send : { 0, 1 })
    {
        auto& strip = page->getSend (send);
        auto tree = processor->masterSendsManager.getSend (send).getSendTree();
        for (int type : { 2, 0, 1 })
        {
            SCOPED_TRACE (juce::String (send) + "/" + juce::String (type));
            strip.getTypeBox().setSelectedItemIndex (type, juce::sendNotificationSync);
            EXPECT_EQ ((int) tree.getProperty (StateIds::SendType), type);
            EXPECT_EQ (strip.getDelayPanel().isVisible(), type == 0);
            EXPECT_EQ (strip.getReverbPanel().isVisible(), type == 1);
            EXPECT_EQ (strip.getOutputPanel().isVisible(), type == 2);
        }
        // A kit or state that sets the type shows its panel at once.
        tree.setProperty (StateIds::SendType, 2, nullptr);
        EXPECT_EQ (strip.getTypeBox().getSelectedItemIndex(), 2);
        EXPECT_TRUE (strip.getOutputPanel().isVisible());
        EXPECT_FALSE (strip.getDelayPanel().isVisible());
    }
    // The output choice of one send leaves the other alone.
    page->getSend (0).getOutputPanel().getOutputBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor->masterSendsManager.getSend (0).getSendTree().getProperty (StateIds::Output), 3);
    EXPECT_EQ (page->getSend (1).getOutputPanel().getOutputBox().getSelectedItemIndex(),
               (int) processor->masterSendsManager.getSend (1).getSendTree().getProperty (StateIds::Output, 0));
    EXPECT_EQ (page->getSend (0).getOutputPanel().getOutputBox().getItemText (0), "Direct Out 1");
}

TEST_F (SendsPageTest, SendOffGreysItsPanelsAndAKnobPressSwitchesItOn)
{
    auto& strip = page->getSend (1);
    processor->masterSendsManager.getSend (1).getSendTree().setProperty (StateIds::SendType, 0, nullptr);
    sendParameter (ParamKeys::SendIsOn, 1)->setValueNotifyingHost (1.0f);
    gui->pump();
    ASSERT_TRUE (strip.getDelayPanel().isEnabled());

    gui->click (strip.getOnOffButton());
    EXPECT_EQ (sendParameter (ParamKeys::SendIsOn, 1)->getValue(), 0.0f);
    EXPECT_TRUE (strip.getDelayPanel().isVisible());
    EXPECT_FALSE (strip.getDelayPanel().isEnabled());
    EXPECT_FALSE (strip.getReverbPanel().isEnabled());

    // A press on a greyed knob switches the send on and enables its panel.
    auto& feedback = strip.getDelayPanel().getKnob (2).getKnob();
    gui->click (feedback);
    gui->pump();
    EXPECT_EQ (sendParameter (ParamKeys::SendIsOn, 1)->getValue(), 1.0f);
    EXPECT_TRUE (strip.getDelayPanel().isEnabled());
    EXPECT_EQ (sendParameter (ParamKeys::SendIsOn, 0)->getValue() == 1.0f, page->getSend (0).getDelayPanel().isEnabled());

    // Pressing a knob of a send that is on only drags it.
    const float before = sendParameter (ParamKeys::DelayFeedback, 1)->getValue();
    gui->drag (feedback, { 0, -30 });
    EXPECT_GT (sendParameter (ParamKeys::DelayFeedback, 1)->getValue(), before);
    EXPECT_EQ (sendParameter (ParamKeys::DelayFeedback, 0)->getValue(), sendParameter (ParamKeys::DelayFeedback, 0)->getDefaultValue());

    // Reverb panel: the same, and its low-pass knob names itself in full.
    auto& reverb = page->getSend (0).getReverbPanel();
    EXPECT_EQ (reverb.getKnob (4).getKnob().getProperties()[StateIds::controlInfoFunc].toString(), "Reverb - Lowpass");
}

TEST_F (SendsPageTest, DelaySyncSwitchShowsOneTimeKnob)
{
    auto& delay = page->getSend (0).getDelayPanel();
    processor->masterSendsManager.getSend (0).getSendTree().setProperty (StateIds::SendType, 0, nullptr);
    sendParameter (ParamKeys::SendIsOn, 0)->setValueNotifyingHost (1.0f);
    sendParameter (ParamKeys::DelaySyncIsOn, 0)->setValueNotifyingHost (1.0f);
    gui->pump();
    EXPECT_TRUE (delay.getSyncedTimeKnob().isVisible());
    EXPECT_FALSE (delay.getFreeTimeKnob().isVisible());

    gui->click (delay.getSyncSwitch());
    EXPECT_EQ (sendParameter (ParamKeys::DelaySyncIsOn, 0)->getValue(), 0.0f);
    EXPECT_FALSE (delay.getSyncedTimeKnob().isVisible());
    EXPECT_TRUE (delay.getFreeTimeKnob().isVisible());

    // Back to sync; a double-click on the synced time returns it to "1/4" (13).
    gui->click (delay.getSyncSwitch());
    auto* time = sendParameter (ParamKeys::DelayTimeSync, 0);
    time->setValueNotifyingHost (time->convertTo0to1 (3.0f));
    gui->doubleClick (delay.getSyncedTimeKnob().getKnob());
    EXPECT_NEAR (time->convertFrom0to1 (time->getValue()), 13.0f, 0.01f);
}

TEST_F (SendsPageTest, GraphBoxFollowsTheSendsTree)
{
    auto sendsTree = processor->masterSendsManager.getSendsTree();
    page->getGraphBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) sendsTree.getProperty (StateIds::Graph), 1);
    EXPECT_EQ (page->getGraphBox().getText(), "Serial");
    sendsTree.setProperty (StateIds::Graph, 0, nullptr);
    EXPECT_EQ (page->getGraphBox().getText(), "Parallel");
}

TEST_F (SendsPageTest, BusSelectionMovesTheEffectPanelsAndTheArrow)
{
    auto& app = processor->getAppState();
    auto& buses = page->getBusesMixer();
    struct Case { int bus; int slot; };
    for (auto c : { Case { 3, 2 }, Case { 0, 4 }, Case { 1, 0 }, Case { 4, 3 } })
    {
        SCOPED_TRACE (c.bus);
        gui->click (buses.getStrip (c.bus).getFader());
        EXPECT_EQ ((int) app.getProperty (StateIds::guiActiveBus), c.bus);
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ (buses.getStrip (other).isOutlined(), other == c.bus);
        EXPECT_EQ (page->getDistortionPanel().getTargetTree(), processor->masterSendsManager.getBus (c.bus).getBusTree());
        EXPECT_EQ (page->getTransientPanel().getTargetTree(), processor->masterSendsManager.getBus (c.bus).getBusTree());
        const float step = 0.2f * (float) buses.getWidth();
        EXPECT_NEAR (page->getArrow().getX(), page->getArrowArea().getX() + (float) c.slot * step, 1.0);
        EXPECT_NEAR (page->getArrow().getRight(), page->getArrowArea().getRight(), 1.0);
    }

    // A knob of a bus panel now edits that bus.
    auto* bits = processor->getMainApvts().getParameter (processor->masterSendsManager.getBus (4).getParamId (ParamKeys::BitCrusherBits));
    ASSERT_NE (bits, nullptr);
    const float before = bits->getValue();
    page->getDistortionPanel().setEnabled (true);
    EXPECT_EQ (page->getDistortionPanel().getParameterId (ParamKeys::BitCrusherBits), bits->getParameterID());
    EXPECT_EQ (before, bits->getValue());
}
