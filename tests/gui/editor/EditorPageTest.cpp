// The pad page: where each area sits at 100 % and 50 %, for the 16- and 32-pad layouts, which
// effect panel a 32-pad grid shows, the bottom tabs bound both ways to "guiActiveBottomTab",
// tab buttons that open on browser drags only, and the pad selection cleared on close.
#include <gtest/gtest.h>

#include "gui/editor/EditorPage.h"
#include "gui/editor/EditorTabBarButton.h"
#include "gui/kit/InfoLabel.h"
#include "support/ProcessorFixture.h"

namespace
{
// Checks the layout and state handling of an EditorPage built without an editor around it.
// buildPage writes the layout keys into the app state, constructs the page and gives it the bounds
// an editor of that height would; the tests then compare child bounds and visibility with fixed
// pixel boxes. Later changes go through the same app state, and the page must react inside the
// setProperty call, since those checks run without pumping messages. The processor and the
// InfoLabel must outlive the page, which is built from references to both.
class EditorPageTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        info = std::make_unique<InfoLabel> (*processor, processor->getAppState());
    }

    void TearDown() override
    {
        // The page goes first because it was constructed with references to the label and the
        // processor. A test that has already reset the page is fine here, since resetting an empty
        // unique_ptr does nothing.
        page.reset();
        info.reset();
        ProcessorFixture::TearDown();
    }

    // The page as the editor places it: the content area of an editor of the given height.
    void buildPage (int editorHeight, int padsLayout, int visibleFx = 0)
    {
        auto& appState = processor->getAppState();
        // The state is written before the page exists, so its first layout already uses these
        // values. At height 750 the page becomes 1198 × 705: width 1200 - 2, header round (42.75)
        // = 43, height 750 - 2 - 43.
        appState.setProperty (StateIds::guiSizeHeight, editorHeight, nullptr);
        appState.setProperty (StateIds::guiActivePadsLayout, padsLayout, nullptr);
        appState.setProperty (StateIds::guiVisibleFX, visibleFx, nullptr);
        // On a repeated call the new page is constructed before the assignment destroys the old
        // one, so two pages exist for a moment.
        page = std::make_unique<EditorPage> (*processor, *info);
        // The editor's content area: below a header of 5.7 % of the height, one-pixel border.
        const int width = editorHeight * 1200 / 750;
        const int headerHeight = juce::roundToInt ((float) editorHeight * 0.057f);
        page->setBounds (1, 1 + headerHeight, width - 2, editorHeight - 2 - headerHeight);
    }

    std::unique_ptr<InfoLabel> info;
    std::unique_ptr<EditorPage> page;
};

using Box = juce::Rectangle<int>;
}

TEST_F (EditorPageTest, AreasAtFullSizeFollowTheLayout)
{
    buildPage (750, 0);
    ASSERT_EQ (page->getBounds().getWidth(), 1198);
    ASSERT_EQ (page->getBounds().getHeight(), 705);

    EXPECT_EQ (page->controlBar.getBounds(), Box (1, 1, 34, 322));
    EXPECT_EQ (page->padGrid.getBounds(), Box (39, 3, 557, 318));
    EXPECT_EQ (page->padControls.getBounds(), Box (1, 325, 597, 84));
    EXPECT_EQ (page->bottomTabs.getBounds(), Box (0, 410, 1198, 295));
    EXPECT_EQ (page->bottomTabs.getTabBarDepth(), 28);
    EXPECT_EQ (page->distortion.getBounds(), Box (600, 1, 137, 236));
    for (auto* panel : std::initializer_list<juce::Component*> { &page->distortion, &page->filter, &page->compressor,
                                                                 &page->transient, &page->velocity, &page->velocityHumanize })
        EXPECT_TRUE (panel->isVisible()) << panel->getName();

    // The page is not rebuilt here: the property change alone must move the areas. The grid gains
    // 300 px (557 to 857) and the effect panel shifts by the same 300 (600 to 900), with the sends
    // starting at its right edge, 900 + 172 = 1072.
    for (int wide : { 4, 5 })
    {
        SCOPED_TRACE (wide);
        processor->getAppState().setProperty (StateIds::guiActivePadsLayout, wide, nullptr);
        EXPECT_EQ (page->padGrid.getBounds(), Box (39, 3, 857, 318));
        EXPECT_EQ (page->distortion.getBounds(), Box (900, 1, 172, 236));
        EXPECT_TRUE (page->distortion.isVisible());
        EXPECT_FALSE (page->filter.isVisible());
        EXPECT_FALSE (page->velocity.isVisible());
        EXPECT_EQ (page->fxSends.getBounds().getX(), 1072);
    }
}

TEST_F (EditorPageTest, AnyOtherLayoutValueUsesTheSixteenPadGrid)
{
    // 1 and 3 are valid 16-pad groups, while -1 and 9 lie outside the known layouts 0 to 5 and
    // must fall back to the same grid.
    for (int layout : { 1, 3, -1, 9 })
    {
        SCOPED_TRACE (layout);
        buildPage (750, layout);
        EXPECT_EQ (page->padGrid.getBounds(), Box (39, 3, 557, 318));
    }
}

TEST_F (EditorPageTest, HalfSizeKeepsTheProportions)
{
    // Insets stay fixed while areas scale, so the boxes are not plain halves. The bar area goes
    // from 36 to 18, and less one pixel per side gives 34 and 16. The tabs start at 162 + 43 =
    // 205, half of 410.
    buildPage (375, 0);
    // G = 375: content 598 × 352, top 162, bar 18 wide, strip 43, tab bar 14.
    EXPECT_EQ (page->controlBar.getBounds(), Box (1, 1, 16, 160));
    EXPECT_EQ (page->padGrid.getBounds().getX(), 21);
    EXPECT_EQ (page->padControls.getBounds(), Box (1, 163, 297, 41));
    EXPECT_EQ (page->bottomTabs.getBounds().getY(), 205);
    EXPECT_EQ (page->bottomTabs.getTabBarDepth(), 14);

    processor->getAppState().setProperty (StateIds::guiActivePadsLayout, 4, nullptr);
    // The wide grid area is 863 px at full size and 431 here; the 3 px inset on both sides
    // accounts for the 6.
    EXPECT_EQ (page->padGrid.getBounds().getWidth(), 431 - 6);
}

TEST_F (EditorPageTest, WideLayoutShowsOnlyTheChosenEffectPanel)
{
    buildPage (750, 4, 2);
    EXPECT_TRUE (page->compressor.isVisible());
    EXPECT_FALSE (page->distortion.isVisible());
    EXPECT_FALSE (page->filter.isVisible());
    EXPECT_FALSE (page->transient.isVisible());
    EXPECT_EQ (page->compressor.getBounds(), Box (900, 1, 172, 236));

    // An effect index outside 0..3: the sends panel fills the upper area, the panels stay as they were.
    processor->getAppState().setProperty (StateIds::guiVisibleFX, 7, nullptr);
    // The sends now start at x = 900, where the effect panel sat, and run to 1197, one pixel short
    // of the page's right edge.
    EXPECT_EQ (page->fxSends.getBounds(), Box (900, 1, 297, 236));
    EXPECT_TRUE (page->compressor.isVisible());

    processor->getAppState().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
    for (auto* panel : std::initializer_list<juce::Component*> { &page->distortion, &page->filter, &page->compressor,
                                                                 &page->transient, &page->velocity })
        EXPECT_TRUE (panel->isVisible()) << panel->getName();
}

TEST_F (EditorPageTest, NarrowPagesNeverGetNegativeSizes)
{
    buildPage (750, 0);
    // These widths all fall short of x = 39, where the pad grid starts at this editor height, so
    // little or nothing is left for the areas further right.
    for (auto width : { 0, 1, 7, 30 })
    {
        page->setSize (width, 20);
        for (auto* child : page->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST_F (EditorPageTest, BottomTabsFollowTheStoredTabBothWays)
{
    // Stored before the page is built: a JUCE tab bar selects its first tab while tabs are being
    // added, and that must not overwrite the 2.
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
    buildPage (750, 0);
    auto& tabs = page->bottomTabs;
    ASSERT_EQ (tabs.getNumTabs(), 5);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "PAD LAYERS", "PAD SEQ", "MIXER", "SLICER", "SENDS / MASTER" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 2);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActiveBottomTab], 2);

    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 3);

    tabs.getTabbedButtonBar().getTabButton (1)->triggerClick();
    // triggerClick only posts a message, so the click takes effect once the message loop runs.
    pumpMessages (50);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActiveBottomTab], 1);

    // Closing the page is no tab choice: the next page opens on the same tab.
    page.reset();
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActiveBottomTab], 1);
}

TEST_F (EditorPageTest, TabButtonsOpenForBrowserAndFileDragsOnly)
{
    buildPage (750, 0);
    auto& appState = processor->getAppState();
    auto* mixerButton = dynamic_cast<EditorTabBarButton*> (page->bottomTabs.getTabbedButtonBar().getTabButton (2));
    ASSERT_NE (mixerButton, nullptr);

    juce::Component source;
    // The drag description decides: "Pad" leaves the first tab open, "Bro" switches. The handlers
    // are called directly, so no real drag is needed.
    mixerButton->itemDragEnter ({ "Pad", &source, {} });
    EXPECT_EQ ((int) appState[StateIds::guiActiveBottomTab], 0);

    mixerButton->itemDragEnter ({ "Bro", &source, {} });
    EXPECT_EQ ((int) appState[StateIds::guiActiveBottomTab], 2);
    EXPECT_EQ (page->bottomTabs.getCurrentTabIndex(), 2);

    auto* slicerButton = dynamic_cast<EditorTabBarButton*> (page->bottomTabs.getTabbedButtonBar().getTabButton (3));
    ASSERT_NE (slicerButton, nullptr);
    slicerButton->fileDragEnter ({ "/tmp/loop.wav" }, 1, 1);
    EXPECT_EQ (page->bottomTabs.getCurrentTabIndex(), 3);
}

TEST_F (EditorPageTest, ClosingThePageClearsThePadSelection)
{
    buildPage (750, 0);
    processor->padsManager.selectPadRange (0, 16);
    // Destroying the page is the event under test, so the selection is read only after the reset.
    page.reset();
    for (int pad = 0; pad < 16; ++pad)
        EXPECT_FALSE (processor->padsManager.PadSelection[pad]) << pad;
}
