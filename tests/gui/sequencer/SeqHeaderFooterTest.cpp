// The sequencer's header, footer, PAD SEQ tab and drops in the real editor: the steps choice,
// pattern switch and clear, rename, pattern saves through the chooser, the MIDI drag-out file,
// row presets, dropped MIDI files, the Row/Global toggle and pad layouts, the play position
// while the sequencer runs on its own clock, and the pattern buttons' number inside the usual
// button text margins; the action choice's items in full in its narrow box at every size.
#include <gtest/gtest.h>

#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/ExternalFileDrag.h"
#include "gui/kit/InfoLabel.h"
#include "gui/sequencer/PadSeqComp.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("seq-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    TempFolder()  { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};

class SeqHeaderFooterTest : public ProcessorFixture
{
public:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        app().setProperty (StateIds::guiActivePadsLayout, 2, nullptr);
        app().setProperty (StateIds::guiActivePattern, 0, nullptr);
        app().setProperty (StateIds::guiActivePad, 0, nullptr);
        app().setProperty (StateIds::SeqLastEditVelocity, 100, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        app().setProperty (StateIds::guiActivePage, 1, nullptr);
        gui->pump();
        page = &gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage();
    }

    void TearDown() override
    {
        ExternalFileDrag::setRecorderForTesting ({});
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::ValueTree& app()              { return processor->getAppState(); }
    SequencerProcessor& sequencer()     { return *processor->midiManager.getSequencer(); }
    PatternStore& store()               { return sequencer().getPatternStore(); }
    void setSequencerParameter (const juce::String& id, float plain)
    {
        auto* parameter = sequencer().getSequencerApvts().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    PadSeqComp& showPadSeqTab()
    {
        app().setProperty (StateIds::guiActivePage, 0, nullptr);
        app().setProperty (StateIds::guiActiveBottomTab, 1, nullptr);
        gui->pump();
        auto* tab = gui->findByClass<PadSeqComp>();
        EXPECT_NE (tab, nullptr);
        return *tab;
    }

    std::unique_ptr<GuiDriver> gui;
    SequencerPage* page = nullptr;
};
}

TEST_F (SeqHeaderFooterTest, TheFooterShowsTheStoredLayoutWithoutRewritingIt)
{
    EXPECT_EQ ((int) app()[StateIds::guiActivePadsLayout], 2);
    auto& footer = page->getFooter();
    EXPECT_TRUE (footer.getGroupButton (2).getToggleState());
    // From group C the switch shows pads 33-64; back with the active pad in pads 49-64 shows D.
    gui->click (footer.getLayout16Switch());
    EXPECT_EQ ((int) app()[StateIds::guiActivePadsLayout], 5);
    app().setProperty (StateIds::guiActivePad, 50, nullptr);
    gui->click (footer.getLayout32Switch());
    EXPECT_EQ ((int) app()[StateIds::guiActivePadsLayout], 3);
}

TEST_F (SeqHeaderFooterTest, RowToggleSwitchesTheSlidersAndFollowsTheActivePad)
{
    auto& footer = page->getFooter();
    EXPECT_EQ (footer.getRowToggle().getButtonText(), "Global");
    EXPECT_TRUE (footer.getGlobalSlider (0).isVisible());
    gui->click (footer.getRowToggle());
    EXPECT_EQ (footer.getRowToggle().getButtonText(), "Row");
    EXPECT_TRUE (footer.getRowSlider (0).isVisible());
    EXPECT_FALSE (footer.getGlobalSlider (0).isVisible());
    EXPECT_GE (sequencer().getSequencerApvts().getRawParameterValue ("RowSVPHuman0")->load(), 0.5f);

    // Pad 8's row has its own toggle, off.
    app().setProperty (StateIds::guiActivePad, 7, nullptr);
    EXPECT_EQ (footer.getRowToggle().getButtonText(), "Global");
    footer.getRowSlider (0).setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (sequencer().getSequencerApvts().getRawParameterValue ("RowShuffle7")->load(), 0.5f, 1.0e-4f);
}

TEST_F (SeqHeaderFooterTest, HeaderActions)
{
    auto& header = page->getHeader();

    // Steps 32: the pattern doubles and every view builds 32 cells.
    header.getStepsBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (store().getPatternLength (0), 32);
    EXPECT_EQ (page->getGrid().getRow (5).getNumCells(), 32);
    EXPECT_EQ (page->getMeasureLine().getNumBlocks(), 32);
    EXPECT_EQ (page->getRowEditor().getSliders().getNumBars(), 32);

    // A click switches the pattern (the engine edits it at once while stopped).
    gui->click (header.getPatternButton (2));
    EXPECT_EQ ((int) app()[StateIds::guiActivePattern], 2);
    EXPECT_EQ (sequencer().getCurrentPattern(), 2);
    EXPECT_TRUE (header.getPatternButton (2).getToggleState());
    EXPECT_EQ (header.getStepsBox().getSelectedItemIndex(), 0);

    // A middle click clears a pattern without switching to it, and again later.
    for (int round = 0; round < 2; ++round)
    {
        store().setVelocity (0, 0, 90, 5);
        sequencer().commitPatternEdit (false, 0);
        gui->middleClick (header.getPatternButton (5));
        EXPECT_FALSE (store().patternHasNotes (5)) << round;
        EXPECT_EQ ((int) app()[StateIds::guiActivePattern], 2);
    }

    // Rename through the menu's name field; the page label follows.
    header.getPatternNameValue().setValue ("Groove");
    gui->pump();   // a juce::Value tells its listeners asynchronously
    EXPECT_EQ (sequencer().getSequencerTree().getChild (2)[StateIds::PatName].toString(), "Groove");
    EXPECT_EQ (page->getPatternNameText(), "Groove");
    header.getPatternNameValue().setValue ("Pattern ");
    gui->pump();
    EXPECT_EQ (sequencer().getSequencerTree().getChild (2)[StateIds::PatName].toString(), "Groove");

    // The mirror choice stores 0, 1, 2 and 4.
    header.getMirrorBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) app()[StateIds::guiSeqMirrorEditMode], 4);
}

TEST_F (SeqHeaderFooterTest, SavePatternWritesAPatternFileWithItsExtension)
{
    TempFolder temp;
    store().setVelocity (3, 2, 77, 0);
    sequencer().commitPatternEdit (false, 3);
    gui->answerChoosersWith ({ temp.folder.getChildFile ("beat") });
    page->getHeader().handleSaveChoice (1);
    gui->pumpUntil ([&] { return temp.folder.getChildFile ("beat.pulsepat").existsAsFile(); });

    ASSERT_FALSE (gui->chooserRequests().empty());
    EXPECT_EQ (gui->chooserRequests().back().title, "Save Pattern");
    EXPECT_EQ (gui->chooserRequests().back().extensionToAdd, ".pulsepat");
    auto xml = juce::parseXML (temp.folder.getChildFile ("beat.pulsepat"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Pattern");
    EXPECT_EQ (xml->getIntAttribute ("Version"), 1);

    gui->answerChoosersWith ({ temp.folder.getChildFile ("all") });
    page->getHeader().handleSaveChoice (2);
    EXPECT_TRUE (gui->pumpUntil ([&] { return temp.folder.getChildFile ("all.pulsebank").existsAsFile(); }));
}

TEST_F (SeqHeaderFooterTest, MidiDragOutOfTwoHits)
{
    juce::StringArray dragged;
    ExternalFileDrag::setRecorderForTesting ([&] (const juce::StringArray& files, bool) { dragged = files; });
    store().clearRow (0, 0);
    store().setVelocity (0, 0, 100, 0);
    store().setVelocity (0, 4, 100, 0);
    sequencer().commitPatternEdit (false, 0);
    sequencer().getSequencerTree().getChild (0).setProperty (StateIds::PatName, "../My/Beat", nullptr);

    gui->click (page->getHeader().getDragOutButton());
    ASSERT_EQ (dragged.size(), 1);
    const juce::File file (dragged[0]);
    EXPECT_EQ (file.getFileName(), "MyBeat.mid");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Rimbalto2 MIDI");

    juce::FileInputStream in (file);
    juce::MidiFile midiFile;
    ASSERT_TRUE (midiFile.readFrom (in));
    EXPECT_EQ (midiFile.getTimeFormat(), 960);
    std::vector<double> ticks;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (auto* e : *midiFile.getTrack (t))
            if (e->message.isNoteOn())
                ticks.push_back (e->message.getTimeStamp());
    ASSERT_EQ (ticks.size(), 2u);
    EXPECT_DOUBLE_EQ (ticks[0], 0.0);
    EXPECT_DOUBLE_EQ (ticks[1], 960.0);

    // An empty name falls back to the pattern's number.
    EXPECT_EQ (SeqHeaderComp::dragOutFileName ("..", 3), "Pattern 4.mid");
}

TEST_F (SeqHeaderFooterTest, PresetSevenFillsTheActivePadsRow)
{
    auto& tab = showPadSeqTab();
    app().setProperty (StateIds::guiActivePad, 4, nullptr);
    auto menu = tab.buildPresetMenu();
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++items;
    EXPECT_EQ (items, 20);

    tab.handlePresetChoice (7);
    PatternStore::PlayCopyReader reader (store());
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (PatternStore::getVelocity (reader.get(), 4, step, 0), step % 4 == 3 ? 0 : 100) << step;
    EXPECT_EQ (tab.getRow().getRow(), 4);
}

TEST_F (SeqHeaderFooterTest, PadSeqRowActionsWorkOnTheActivePad)
{
    auto& tab = showPadSeqTab();
    app().setProperty (StateIds::guiActivePad, 6, nullptr);
    store().clearRow (0, 6);
    store().setVelocity (6, 0, 100, 0);
    sequencer().commitPatternEdit (false, 6);
    gui->click (tab.getRowActionButton (4));   // shift right
    EXPECT_EQ (store().getVelocity (6, 1, 0), 100);
    EXPECT_EQ (store().getVelocity (6, 0, 0), 0);
    gui->click (tab.getRowActionButton (2));   // clear
    EXPECT_FALSE (store().rowHasNotes (0, 6));
}

TEST_F (SeqHeaderFooterTest, DroppedMidiFilesImportWhateverTheCase)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("groove.MID");
    {
        juce::MidiMessageSequence track;
        const int note = store().getRowNote (0);
        for (double tick : { 0.0, 480.0 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), tick);
            track.addEvent (juce::MidiMessage::noteOff (1, note), tick + 100);
        }
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (960);
        midiFile.addTrack (track);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midiFile.writeTo (out));
    }
    store().clearRow (0, 0);
    sequencer().commitPatternEdit (false, 0);

    const juce::StringArray files { file.getFullPathName() };
    ASSERT_TRUE (page->isInterestedInFileDrag (files));
    const auto inside = page->getDropRectangle().getCentre();
    page->filesDropped (files, inside.x, inside.y);
    EXPECT_GT (store().getVelocity (0, 0, 0), 0);
    EXPECT_GT (store().getVelocity (0, 2, 0), 0);
    EXPECT_EQ (store().getVelocity (0, 1, 0), 0);

    // A file that is no MIDI file changes nothing and says so on the info line.
    const auto broken = temp.folder.getChildFile ("broken.mid");
    broken.replaceWithText ("not midi");
    page->filesDropped ({ broken.getFullPathName() }, inside.x, inside.y);
    EXPECT_GT (store().getVelocity (0, 2, 0), 0);
    auto* info = gui->findByClass<InfoLabel>();
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getFunctionText(), "broken.mid: unreadable MIDI file");

    EXPECT_FALSE (page->isInterestedInFileDrag ({ temp.folder.getChildFile ("a.wav").getFullPathName() }));
}

TEST_F (SeqHeaderFooterTest, PlayPositionAdvancesOnTheOwnClock)
{
    setSequencerParameter ("SeqSync", 0.0f);
    setSequencerParameter ("SeqBpmManual", 120.0f);
    setSequencerParameter ("SeqPlayManual", 1.0f);
    gui->pump();
    // Half a second at 120 BPM: four sixteenth steps.
    for (int block = 0; block < (int) (sampleRate * 0.5) / blockSize + 1; ++block)
        runBlock (blockSize);
    ASSERT_TRUE (sequencer().isPlaying());
    EXPECT_TRUE (gui->pumpUntil ([&] { return page->getMeasureLine().getCurrentStep() >= 3; }));
    const int step = page->getMeasureLine().getCurrentStep();
    auto* cell = page->getGrid().getRow (0).getCell (sequencer().getRowStep (0));
    ASSERT_NE (cell, nullptr);
    EXPECT_TRUE (cell->playing);
    EXPECT_FALSE (page->getGrid().getRow (0).getCell (0)->playing) << step;

    setSequencerParameter ("SeqPlayManual", 0.0f);
    runBlock (blockSize);
    EXPECT_TRUE (gui->pumpUntil ([&] { return page->getMeasureLine().getCurrentStep() == 0; }));
}

TEST_F (SeqHeaderFooterTest, PatternButtonsDrawTheirNumberInsideTheButtonTextMargins)
{
    auto& button = page->getHeader().getPatternButton (15);
    ASSERT_EQ (button.getButtonText(), "16");
    // Just wider than the number, so that only the margins decide where it may go.
    const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
    const int width = juce::roundToInt (font.getStringWidthFloat ("16")) + 4, height = juce::jmax (12, button.getHeight());
    button.setBounds (button.getX(), button.getY(), width, height);

    // The button's usual text margins: a top and bottom indent of up to 4 pixels, side indents
    // that follow the rounded ends but never exceed 0.6 of the font height.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int side = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f), 2 + juce::jmin (width, height) / 4);

    // The ink of the number: what differs from the same button drawn without it.
    const auto withNumber = button.createComponentSnapshot (button.getLocalBounds(), false, 1.0f);
    button.setButtonText ({});
    const auto without = button.createComponentSnapshot (button.getLocalBounds(), false, 1.0f);
    button.setButtonText ("16");
    juce::Rectangle<int> ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto a = withNumber.getPixelAt (x, y), b = without.getPixelAt (x, y);
            const int difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                 + std::abs (a.getBlue() - b.getBlue());
            if (difference > 60)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        }
    ASSERT_FALSE (ink.isEmpty()) << "the number is drawn";
    EXPECT_GE (ink.getX(), side);
    EXPECT_LE (ink.getRight(), width - side);
    EXPECT_GE (ink.getY(), yIndent);
    EXPECT_LE (ink.getBottom(), height - yIndent);
}

TEST_F (SeqHeaderFooterTest, TheActionChoiceShowsEveryItemInFullAtEverySize)
{
    // The box's share of the strip is about half the width of "Shift Left/Right" at the usual
    // font: every item still reads in full in the closed box, at 50, 100 and 200 %.
    auto* editor = gui->editorAs<RimbaltoAudioProcessorEditor>();
    auto& box = page->getHeader().getActionBox();
    const int chosen = box.getSelectedItemIndex();
    for (auto size : { juce::Point<int> { 600, 375 }, juce::Point<int> { 1200, 750 }, juce::Point<int> { 2400, 1500 } })
    {
        gui->setEditorSize (size.x, size.y);
        ASSERT_TRUE (gui->pumpUntil ([&] { return editor->getResizeOverlay() == nullptr && box.getHeight() > 0; }))
            << "the editor laid out at " << size.toString();
        juce::Label* label = nullptr;
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;
        ASSERT_NE (label, nullptr);
        const float editorTextHeight = (float) app()[StateIds::guiFontHight];

        for (int i = 0; i < box.getNumItems(); ++i)
        {
            const auto text = box.getItemText (i);
            SCOPED_TRACE (size.toString() + " \"" + text + "\"");
            box.setSelectedId (0, juce::dontSendNotification);
            const auto withoutText = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
            box.setSelectedItemIndex (i, juce::dontSendNotification);
            const auto withText = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (label->getText(), text);

            // What is drawn: the ink of the text (what differs from the box with nothing chosen)
            // stays off the label's edges, so none of it is clipped.
            juce::Rectangle<int> ink;
            for (int y = 0; y < box.getHeight(); ++y)
                for (int x = 0; x < box.getWidth(); ++x)
                {
                    const auto a = withText.getPixelAt (x, y), b = withoutText.getPixelAt (x, y);
                    const int difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                         + std::abs (a.getBlue() - b.getBlue());
                    if (difference > 60)
                        ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                }
            ASSERT_FALSE (ink.isEmpty()) << "the item is drawn";
            EXPECT_GT (ink.getX(), label->getX());
            EXPECT_LT (ink.getRight(), label->getRight());
            EXPECT_GT (ink.getY(), label->getY());
            EXPECT_LT (ink.getBottom(), label->getBottom());

            // The line as the look-and-feel laid out the label's text for that picture: every
            // character of the item (no "..."), in a font of at least a third of the editor's
            // text height, squeezed no narrower than 0.7, within the label's text area.
            auto& lf = label->getLookAndFeel();
            const auto font = lf.getLabelFont (*label);
            const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()).toFloat();
            juce::GlyphArrangement line;
            line.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                label->getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                                label->getMinimumHorizontalScale());
            juce::String drawn;
            for (int g = 0; g < line.getNumGlyphs(); ++g)
            {
                drawn << juce::String::charToString (line.getGlyph (g).getCharacter());
                EXPECT_GE (line.getGlyph (g).getBounds().getHeight(), editorTextHeight / 3.0f - 0.01f);   // its font's height
            }
            EXPECT_EQ (drawn.removeCharacters (" "), text.removeCharacters (" "));
            const auto extent = line.getBoundingBox (0, -1, false);
            EXPECT_GE (extent.getWidth() / font.getStringWidthFloat (text), 0.7f - 0.001f) << "the horizontal scale";
            EXPECT_GE (extent.getX(), area.getX() - 0.5f);
            EXPECT_LE (extent.getRight(), area.getRight() + 0.5f);
        }
    }
    box.setSelectedItemIndex (chosen, juce::dontSendNotification);
}
