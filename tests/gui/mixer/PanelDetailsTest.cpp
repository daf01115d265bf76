// Details of the equaliser and mixer panels in the real editor: the equaliser display's width
// drag (its first step and the travel of a full height) and the drag that follows a Shift-click,
// the mixer strips' mute and solo lit in the skin's mute and solo colours, and how long the
// spectrum keeps moving after the last sound.
#include <gtest/gtest.h>

#include "core/ParamKeys.h"
#include "gui/kit/FrameInterval.h"
#include "gui/mixer/EQAnalyzerVUComp.h"
#include "gui/mixer/MixerViewComp.h"
#include "gui/mixer/PadsMixerComp.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class PanelDetailsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        app().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        app().setProperty (StateIds::guiActivePage, 0, nullptr);
        app().setProperty (StateIds::guiActivePad, 3, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        gui->pump (40);
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::ValueTree& app() { return processor->getAppState(); }
    EQ4Processor& equaliser() { return processor->padsManager.getPad (3)->getEqualiser(); }
    juce::RangedAudioParameter* band (int b, const char* key) { return equaliser().getBandParameter (equaliser().getBand (b)->getParamId (key)); }
    float plain (int b, const char* key) { auto* p = band (b, key); return p->convertFrom0to1 (p->getValue()); }
    void setPlain (int b, const char* key, float v) { auto* p = band (b, key); p->setValueNotifyingHost (p->convertTo0to1 (v)); }

    std::unique_ptr<GuiDriver> gui;
};
}

TEST_F (PanelDetailsTest, EqualiserWidthDragStartsWithAStepAndSpansItsRange)
{
    auto* eq = gui->findByClass<EQ4Comp>();
    ASSERT_NE (eq, nullptr);
    setPlain (1, ParamKeys::EqActive, 1.0f);
    gui->pump (40);
    const int h = eq->getPlotArea().getHeight();
    ASSERT_GT (h, 0);

    // width = width at press + 0.2 + 4.8 × travel / height (down is positive), within 0.2 .. 5.
    struct Case { const char* name; float widthBefore; int dy; float expected; };
    for (auto c : { Case { "one pixel down", 1.0f, 1, 1.2f + 4.8f / (float) h },
                    Case { "half the height down", 0.707f, h / 2, 0.907f + 4.8f * (float) (h / 2) / (float) h },
                    Case { "the full height up", 5.0f, -h, 0.4f },
                    Case { "twice the height up", 5.0f, -2 * h, 0.4f },
                    Case { "the full height down", 0.2f, h, 5.0f } })
    {
        SCOPED_TRACE (c.name);
        setPlain (1, ParamKeys::EqWidth, c.widthBefore);
        gui->pump();
        const auto handle = eq->getHandlePosition (1).roundToInt();
        gui->dragTo (*eq, handle, handle + juce::Point<int> (0, c.dy), juce::ModifierKeys::rightButtonModifier, 1);
        EXPECT_NEAR (plain (1, ParamKeys::EqWidth), c.expected, 0.01f);
    }
}

TEST_F (PanelDetailsTest, AShiftClickResetsTheBandAndTheDragThatFollowsMovesIt)
{
    auto* eq = gui->findByClass<EQ4Comp>();
    ASSERT_NE (eq, nullptr);
    setPlain (1, ParamKeys::EqActive, 1.0f);
    setPlain (1, ParamKeys::EqFreq, 1000.0f);
    setPlain (1, ParamKeys::EqWidth, 2.0f);
    gui->pump (40);
    const auto handle = eq->getHandlePosition (1).roundToInt();
    const auto to = handle - juce::Point<int> (0, eq->getPlotArea().getHeight() / 4);
    gui->dragTo (*eq, handle, to, juce::ModifierKeys::shiftModifier);

    // The press reset the band (width back to 0.707); the drag then put its handle under the
    // pointer: 1 kHz where it was, a quarter of the plot (12 dB) higher.
    EXPECT_NEAR (plain (1, ParamKeys::EqWidth), 0.707f, 1e-3f);
    EXPECT_NEAR (std::log2 (plain (1, ParamKeys::EqFreq) / 1000.0f), 0.0f, 0.05f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (plain (1, ParamKeys::EqGain)), 12.0f, 0.5f);
    EXPECT_EQ (band (1, ParamKeys::EqActive)->getValue(), 1.0f);
}

TEST_F (PanelDetailsTest, MixerStripsLightMuteAndSoloInTheSkinsColours)
{
    app().setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
    gui->pump();
    auto* mixer = gui->findByClass<MixerViewComp>();
    ASSERT_NE (mixer, nullptr);
    for (bool light : { false, true })
    {
        SCOPED_TRACE (light ? "light skin" : "dark skin");
        processor->skinManager.setBuiltInSkin (light);
        gui->pump();
        const auto& skin = processor->skinManager.getCurrentSkin();
        auto& strip = mixer->getPadsMixer().getStrip (3);
        for (auto [button, colour] : { std::pair<juce::Button*, juce::Colour> { &strip.getMuteButton(), skin.muteColor },
                                       { &strip.getSoloButton(), skin.soloColor } })
        {
            ASSERT_NE (colour, skin.mainColor);
            button->setToggleState (true, juce::sendNotification);
            gui->pump();
            // The lit background at the button's left edge, beside its icon.
            const auto image = button->createComponentSnapshot (button->getLocalBounds(), true, 1.0f);
            const auto pixel = image.getPixelAt (1, image.getHeight() / 2);
            EXPECT_NEAR (pixel.getRed(), colour.getRed(), 3) << button->getName();
            EXPECT_NEAR (pixel.getGreen(), colour.getGreen(), 3) << button->getName();
            EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 3) << button->getName();
            button->setToggleState (false, juce::sendNotification);
        }
    }
}

TEST_F (PanelDetailsTest, TheSpectrumStillsAboutOnePointSixSecondsAfterTheLastSound)
{
    auto* panel = gui->findByClass<EQAnalyzerVUComp>();
    ASSERT_NE (panel, nullptr);
    auto& analyser = processor->padsManager.getSpectrumAnalyser();
    ASSERT_TRUE (gui->pumpUntil ([&] { return ! analyser.isPaused(); }));
    // One frame of sound, analysed while the message loop stands still: nothing counts the
    // activity down meanwhile, so it reads activityTicksAfterSound once, and only once, that
    // frame's spectrum is in (the queue empties before the frame's count is set).
    using Analyser = tavi::SpectrumAnalyzerProcessor;
    ASSERT_LT (analyser.getActivityCounter(), Analyser::activityTicksAfterSound) << "activity before any sound";
    juce::AudioBuffer<float> sine (2, Analyser::fftSize);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * std::sin (0.1f * (float) i)), sine.setSample (1, i, sine.getSample (0, i));
    analyser.pushSamples (sine, 0, 2);
    for (auto end = juce::Time::getMillisecondCounter() + 10000;
         analyser.getActivityCounter() != Analyser::activityTicksAfterSound && juce::Time::getMillisecondCounter() < end;)
        juce::Thread::sleep (1);
    ASSERT_EQ (analyser.getActivityCounter(), Analyser::activityTicksAfterSound)
        << "waited 10 s for the frame of sound to be analysed; queued " << analyser.getNumQueuedSamples();
    ASSERT_LT (analyser.getNumQueuedSamples(), Analyser::fftSize) << "no sound left for another frame";

    // Frames from here on, without the message loop: each poll is one frame of the panel.
    const int counted = analyser.getActivityCounter();
    int repaints = 0;
    while (panel->pollSources() && repaints < 1000)
        ++repaints;
    const int framesLeft = counted - (tavi::SpectrumAnalyzerProcessor::activityTicksAfterSound - 1600 / guiFrameIntervalMs);
    EXPECT_EQ (repaints, framesLeft) << "about " << (repaints + 100 - counted) * guiFrameIntervalMs << " ms of repaints";
    EXPECT_FALSE (panel->pollSources());
}
