// The confirmation box over the editor: its icon, question and buttons wholly inside the box at
// 50, 100 and 200 % in both skins (the icon drawn as a whole disc in the accent colour), the
// answers by button and key, a second question replacing the first, and an editor that goes
// while the box shows.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/ConfirmationBox.h"

class ConfirmationBoxTest : public EditorFixture
{
protected:
    ConfirmationBox& ask (RimbaltoAudioProcessorEditor& e, int& confirmations)
    {
        ConfirmationBox::ask (e, "Rimbalto2", "The current drumkit has unsaved changes. Discard them?", "Discard",
                              [&confirmations] { ++confirmations; });
        auto* box = ConfirmationBox::findShowing (e);
        EXPECT_NE (box, nullptr);
        return *box;
    }

    static bool hasBoxChild (juce::Component& e)
    {
        for (auto* child : e.getChildren())
            if (dynamic_cast<ConfirmationBox*> (child) != nullptr)
                return true;
        return false;
    }

    static bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 8 && std::abs (a.getGreen() - b.getGreen()) <= 8
            && std::abs (a.getBlue() - b.getBlue()) <= 8;
    }
};

TEST_F (ConfirmationBoxTest, EverythingLiesInsideTheBoxAtEverySizeInBothSkins)
{
    for (const int height : { 375, 750, 1500 })
    {
        for (const bool light : { false, true })
        {
            SCOPED_TRACE (juce::String (height) + (light ? " light" : " dark"));
            processor->skinManager.setBuiltInSkin (light);
            auto& e = openEditor (height);
            int confirmations = 0;
            auto& box = ask (e, confirmations);
            pumpMessages (20);

            EXPECT_EQ (box.getBounds(), e.getLocalBounds());
            const auto body = box.getBodyArea();
            const auto icon = box.getIconArea();
            ASSERT_GT (icon.getWidth(), height / 40);
            EXPECT_EQ (icon.getWidth(), icon.getHeight());
            EXPECT_TRUE (body.reduced (2).contains (icon));
            EXPECT_TRUE (box.getTitleArea().getBottom() <= icon.getY());
            for (juce::Component* part : { (juce::Component*) &box.getConfirmButton(), (juce::Component*) &box.getCancelButton() })
            {
                EXPECT_TRUE (body.contains (part->getBounds()));
                EXPECT_FALSE (part->getBounds().intersects (icon));
            }
            EXPECT_LT (box.getConfirmButton().getRight(), box.getCancelButton().getX());

            // Drawn as the user sees it: the disc whole in the accent colour (its four extremes
            // just inside the square), the body's colour just outside it.
            const auto& skin = processor->skinManager.getCurrentSkin();
            const auto shot = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
            const auto c = icon.getCentre();
            const int r = icon.getWidth() / 2, in = juce::jmax (2, r / 10);
            for (auto p : { juce::Point<int> (icon.getX() + in, c.y), juce::Point<int> (icon.getRight() - 1 - in, c.y),
                            juce::Point<int> (c.x, icon.getY() + in), juce::Point<int> (c.x, icon.getBottom() - 1 - in) })
                EXPECT_TRUE (near (shot.getPixelAt (p.x, p.y), skin.mainColor)) << p.toString();
            EXPECT_TRUE (near (shot.getPixelAt (icon.getX() - 2, c.y), skin.tabBackground));
            EXPECT_TRUE (near (shot.getPixelAt (icon.getX() + 1, icon.getY() + 1), skin.tabBackground));

            box.answer (false);
            EXPECT_EQ (confirmations, 0);
        }
    }
}

TEST_F (ConfirmationBoxTest, AnswersByButtonAndKeyAndTheBoxGoes)
{
    auto& e = openEditor (750);
    int confirmations = 0;

    struct AnswerCase { const char* name; std::function<void (ConfirmationBox&)> answer; int confirmed; };
    const AnswerCase cases[] = {
        { "Cancel button", [] (ConfirmationBox& b) { b.getCancelButton().triggerClick(); }, 0 },
        { "close button",  [] (ConfirmationBox& b) { b.getCloseButton()->triggerClick(); }, 0 },
        { "Escape",        [] (ConfirmationBox& b) { b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
        { "Discard button", [] (ConfirmationBox& b) { b.getConfirmButton().triggerClick(); }, 1 },
        { "Return",        [] (ConfirmationBox& b) { b.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        confirmations = 0;
        auto& box = ask (e, confirmations);
        EXPECT_EQ (box.getMessage(), "The current drumkit has unsaved changes. Discard them?");
        c.answer (box);
        EXPECT_TRUE (waitFor ([&] { return ! hasBoxChild (e); }));
        EXPECT_EQ (confirmations, c.confirmed);
    }

    // Keys other than Return and Escape stop at the box.
    auto& box = ask (e, confirmations);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress ('n')));
    box.answer (false);
}

TEST_F (ConfirmationBoxTest, ASecondQuestionReplacesTheFirstAndTheBoxGoesWithItsEditor)
{
    auto& e = openEditor (750);
    int first = 0, second = 0;
    ask (e, first);
    auto& replacing = ask (e, second);
    pumpMessages (20);
    EXPECT_EQ (ConfirmationBox::findShowing (e), &replacing);
    replacing.getConfirmButton().triggerClick();
    pumpMessages (20);
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);

    // The editor closes with a question open: nothing runs, nothing is left behind.
    ask (e, first);
    editor.reset();
    pumpMessages (20);
    EXPECT_EQ (first, 0);
}
