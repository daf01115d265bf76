// The colour selectors of the editor announce the colour they open with: a click on the pad
// strip's or the sequencer row editor's colour button stores the pad's colour opaque, in its
// full eight-digit form, as soon as the selector shows (the browser's favourites do the same;
// BrowserCompTest checks them).
#include <gtest/gtest.h>

#include "gui/kit/CallOutPopup.h"
#include "gui/kit/ColorButton.h"
#include "gui/kit/ColorSelector.h"
#include "gui/pads/PadControlsComp.h"
#include "gui/sequencer/SeqRowEditorComp.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class ColorSelectorOpenersTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        CallOutPopupCallback::setForegroundCheckForTesting ([] { return true; });
        gui = std::make_unique<GuiDriver> (*processor);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        gui->pump (50);
        gui.reset();
        CallOutPopupCallback::setForegroundCheckForTesting ({});
        ProcessorFixture::TearDown();
    }

    template <typename Owner>
    ColorButton* colourButtonOf()
    {
        for (auto* button : gui->findAllByClass<ColorButton>())
            if (button->isShowing() && button->template findParentComponentOfClass<Owner>() != nullptr)
                return button;
        return nullptr;
    }

    std::unique_ptr<GuiDriver> gui;
};
}

TEST_F (ColorSelectorOpenersTest, OpeningStoresTheShownColourOpaque)
{
    struct Opener { const char* name; int page; };   // the row editor of the sequencer page
    const Opener openers[] { { "pad strip", 0 }, { "sequencer row editor", 1 } };

    for (const auto& opener : openers)
    {
        SCOPED_TRACE (opener.name);
        auto padTree = processor->padsManager.getPad (2)->getPadTree();
        padTree.setProperty (StateIds::PadColor, "803d8eff", nullptr);   // half transparent
        processor->getAppState().setProperty (StateIds::guiActivePage, opener.page, nullptr);
        processor->getAppState().setProperty (StateIds::guiActivePad, 2, nullptr);
        gui->pump (40);

        auto* button = opener.page == 0 ? colourButtonOf<PadControlsComp>() : colourButtonOf<SeqRowEditorComp>();
        ASSERT_NE (button, nullptr);
        gui->click (*button);
        ASSERT_TRUE (gui->pumpUntil ([&] { return gui->findByClass<ColorSelector>() != nullptr; }));
        EXPECT_TRUE (gui->pumpUntil ([&] { return padTree[StateIds::PadColor].toString() == "ff3d8eff"; }))
            << padTree[StateIds::PadColor].toString();

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        gui->pump (50);
    }
}
