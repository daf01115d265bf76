// The info line in the real editor: hovering a control and moving it show its object, function
// and value; the line falls back to the kit's name once its timer fires; and the skin switch
// recolours what the editor draws.
#include <gtest/gtest.h>

#include "gui/kit/InfoLabel.h"
#include "core/StateIds.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

class InfoLineInEditorTest : public ProcessorFixture {};

TEST_F (InfoLineInEditorTest, HoverAndDragShowTheControlThenTheKitName)
{
    processor->getAppState().setProperty (StateIds::loadedDrumKitName, "Dusty Breaks", nullptr);
    GuiDriver gui (*processor);
    auto* info = gui.findByClass<InfoLabel>();
    auto* volume = gui.findByInfoFunc ("Global Volume");
    ASSERT_NE (info, nullptr);
    ASSERT_NE (volume, nullptr);

    gui.moveTo (*volume);
    EXPECT_EQ (info->getObjectText(), "Rimbalto");
    EXPECT_EQ (info->getFunctionText(), "Global Volume");
    EXPECT_FALSE (info->getValueText().isEmpty());
    EXPECT_EQ (info->getTimerInterval(), InfoLabel::revertDelayMs);

    const auto before = info->getValueText();
    gui.drag (*volume, { 0, -60 });
    EXPECT_EQ (info->getFunctionText(), "Global Volume");
    EXPECT_NE (info->getValueText(), before);
    EXPECT_LE (info->getValueText().length(), InfoLabel::maxValueLength);

    info->timerCallback();   // the 2500 ms have passed
    EXPECT_EQ (info->getObjectText(), "DrumKit");
    EXPECT_EQ (info->getFunctionText(), "Dusty Breaks");
    EXPECT_EQ (info->getValueText(), "");
}

TEST_F (InfoLineInEditorTest, SkinSwitchRecoloursTheOpenEditorAtEverySize)
{
    for (auto size : { juce::Point<int> { 600, 375 }, juce::Point<int> { 1200, 750 }, juce::Point<int> { 2400, 1500 } })
    {
        SCOPED_TRACE (size.toString());
        GuiDriver gui (*processor, size);
        EXPECT_EQ (gui.editor().getWidth(), size.x);
        EXPECT_NEAR ((double) processor->getAppState()[StateIds::guiFontHight], 0.019 * size.y, 0.01);

        auto* info = gui.findByClass<InfoLabel>();
        ASSERT_NE (info, nullptr);
        for (bool light : { false, true })
        {
            processor->skinManager.setBuiltInSkin (light);
            gui.pump();
            const auto& skin = processor->skinManager.getCurrentSkin();
            const auto picture = info->createComponentSnapshot (info->getLocalBounds(), true, 1.0f);
            // Just inside the frame, away from the texts: the line's own background.
            EXPECT_EQ (picture.getPixelAt (2, info->getHeight() / 2), skin.mainBackground);
        }
    }
}
