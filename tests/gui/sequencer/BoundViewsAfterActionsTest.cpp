// After any action that moves pads or rewrites rows, the live editor shows and edits exactly
// what a freshly opened editor on the same processor shows and edits: for a table of actions
// (pad moves, copies and pastes onto the active pad, row actions, pattern shifts, a kit load and
// a host restore from another thread) every view bound to a pad or a row is compared with a
// second editor, field by field, and an edit through the live equaliser display and a pad
// recolour must reach the pad that now has the active number. The same actions made while the
// PAD SEQ tab or the MIXER tab is hidden (the sequencer page or another tab in front) must show
// in that tab once it is open again.
#include <gtest/gtest.h>
#include <thread>

#include "core/ParamKeys.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/mixer/CompressorComp.h"
#include "gui/mixer/EQAnalyzerVUComp.h"
#include "gui/mixer/PadEnvComp.h"
#include "gui/mixer/PadMixerSlotComp.h"
#include "gui/pads/PadControlsComp.h"
#include "gui/pads/PadLayerComp.h"
#include "gui/sequencer/PadSeqComp.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
// Depth-first walk from the root, root included. A match is added before its children are visited,
// and the walk goes on below a match, so nested views of the same type are found too. Visibility
// is not looked at, which is what lets hidden tabs be described. Two editors with the same
// component tree give the same order, and the running numbers in describe() depend on that.
template <typename T>
std::vector<T*> allOf (juce::Component& root)
{
    std::vector<T*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* t = dynamic_cast<T*> (&c))
            found.push_back (t);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

// Both tests call TearDown() and SetUp() by hand for each case, so the two must work as a pair any
// number of times on one fixture object and leave nothing behind in members.
class BoundViewsAfterActionsTest : public ProcessorFixture
{
protected:
    static constexpr int activePad = 5;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // Page 0 with bottom tab 1 has the PAD SEQ tab open. These properties are set before the
        // editor is built, so it comes up in this layout.
        app().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        app().setProperty (StateIds::guiActivePage, 0, nullptr);
        app().setProperty (StateIds::guiActiveBottomTab, 1, nullptr);
        app().setProperty (StateIds::SeqLastEditVelocity, 100, nullptr);
        processor->getPrefTree().setProperty (StateIds::ApplyPadColorToControls, true, nullptr);

        // Every pad its own colour, name and play mode, so a view bound to the wrong pad shows i
        for (int i = 0; i < 64; ++i)
        {
            auto* pad = processor->padsManager.getPad (i);
            pad->setPadName ("Pad " + juce::String (i));
            pad->getPadTree().setProperty (StateIds::PadColor, colourOf (i).toString(), nullptr);
            pad->getPadTree().setProperty (StateIds::PlayMode, i % 2, nullptr);
        }
        // Rows 5 and 6 play their own lengths and hold notes.
        auto& patterns = store();
        // The two lengths, 8 and 12, differ so that a view bound to the wrong one of these rows
        // shows a different length. The notes lie inside them: 0, 4 and 10 are below 12, and 2 is
        // below 8.
        const int pattern = sequencer().getCurrentPattern();
        patterns.setRowLength (pattern, 5, 8);
        patterns.setRowLength (pattern, 6, 12);
        for (int step : { 0, 4, 10 })
            patterns.setVelocity (6, step, 90, pattern);
        patterns.setVelocity (5, 2, 90, pattern);
        sequencer().commitPatternEdit (true, -1);

        // Set before the editor is built, so its pad views start on pad 5 and have an old binding
        // that an action can make stale.
        app().setProperty (StateIds::guiActivePad, activePad, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        gui->pump (40);
    }

    void TearDown() override
    {
        // The editor works on the processor, so it has to go before the base fixture takes the
        // processor down.
        gui.reset();
        ProcessorFixture::TearDown();
    }

    // No two pads share a colour, since red alone rises by 3 per pad, from 40 for pad 0 to 229 for
    // pad 63, without leaving the byte. Pad 5 gets (55, 190, 35). The colourOf (63 - i) used by
    // the last two actions changes every pad, because i is never equal to 63 - i: pad 5 gets pad
    // 58's colour, with red 214.
    static juce::Colour colourOf (int i)  { return juce::Colour ((juce::uint8) (40 + 3 * i), (juce::uint8) (200 - 2 * i), (juce::uint8) (7 * i % 256)); }

    juce::ValueTree& app()              { return processor->getAppState(); }
    SequencerProcessor& sequencer()     { return *processor->midiManager.getSequencer(); }
    PatternStore& store()               { return sequencer().getPatternStore(); }
    PadsManager& pads()                 { return processor->padsManager; }

    // The number of the pad that has what a view shows (-1: no pad has it).
    int padWhere (const std::function<bool (PadController&)>& owns)
    {
        // Gives the first match in number order. The helpers below ask by identity, so the answer
        // is the number the object's owner has at this moment, after any move.
        for (int i = 0; i < 64; ++i)
            if (owns (*pads().getPad (i)))
                return i;
        return -1;
    }
    // ValueTree's == asks whether both refer to the same underlying data, not whether the contents
    // are equal. A view still holding a replaced tree therefore gives -1, even if that tree's
    // properties match a pad's.
    int padOfTree (const juce::ValueTree& tree)       { return padWhere ([&] (PadController& p) { return p.getPadTree() == tree; }); }
    // A null source gives -1, as no pad's meter has a null address.
    int padOfMeter (const void* source)               { return padWhere ([&] (PadController& p) { return &p.getMeter() == source; }); }
    int padOfGainReduction (const void* source)       { return padWhere ([&] (PadController& p) { return &p.getGainReductionMeter() == source; }); }
    int padOfEqualiser (const EQ4Processor* eq)       { return padWhere ([&] (PadController& p) { return &p.getEqualiser() == eq; }); }

    static juce::String hex (juce::Colour c) { return c.toString(); }

    // Shared by the 64 grid rows and the PAD SEQ tab's row. The name is the key prefix that keeps
    // their entries apart.
    void describeRow (std::map<juce::String, juce::String>& out, const juce::String& name, SeqGridRowComp& row)
    {
        out[name + " pad"] = juce::String (padOfTree (row.getPadTree()));
        out[name + " colour"] = hex (row.getPadColour());
        out[name + " length"] = juce::String (row.getStepsSlider().getValue());
        out[name + " shading from"] = juce::String (row.getShadingStart());
    }

    // What every view bound to a pad or a row shows, by view.
    std::map<juce::String, juce::String> describe (juce::Component& editorRoot)
    {
        // Everything is turned into text under a key, so two editors can be compared without
        // keeping pointers into either, and one of them may be gone by then. Writing a key twice
        // keeps the later value.
        std::map<juce::String, juce::String> out;
        int n = 0;
        // The number counts pad panels only, in tree order. It keeps two panels of the same name
        // from sharing a key.
        for (auto* panel : allOf<SectionBase> (editorRoot))
            if (panel->isPadPanel())
                out["panel " + juce::String (n++) + " " + panel->getName() + " pad"] = juce::String (padOfTree (panel->getTargetTree()));
        for (auto* eq : allOf<EQ4Comp> (editorRoot))
            out["EQ display equaliser"] = juce::String (padOfEqualiser (eq->getEqualiser()));
        for (auto* panel : allOf<EQAnalyzerVUComp> (editorRoot))
        {
            out["EQ panel meter"] = juce::String (padOfMeter (panel->meter.getSource()));
            out["EQ panel pad"] = juce::String (padOfTree (panel->getPadTree()));
            out["EQ panel meter colour"] = hex (panel->meter.findColour (tavi::LevelMeter::barColourId));
        }
        for (auto* compressor : allOf<CompressorComp> (editorRoot))
            if (compressor->isPadPanel())
                out["compressor reduction meter"] = juce::String (padOfGainReduction (compressor->gainReduction.getSource()));
        for (auto* envelope : allOf<PadEnvComp> (editorRoot))
            out[envelope->getName() + " Release enabled"] = envelope->release.isEnabled() ? "yes" : "no";

        // The root must be the plug-in editor itself, as it is in both calls; the sequencer page
        // is reached through it, whether it is in front or not.
        auto* editor = dynamic_cast<RimbaltoAudioProcessorEditor*> (&editorRoot);
        auto& page = editor->getSequencerPage();
        for (int row = 0; row < 64; ++row)
        {
            describeRow (out, "page row " + juce::String (row), page.getGrid().getRow (row));
            auto& padRow = page.getPadsColumn().getRow (row);
            out["pad row " + juce::String (row) + " pad"] = juce::String (padOfTree (padRow.getPadTree()));
            out["pad row " + juce::String (row) + " name"] = padRow.getNameLabel().getText();
            out["pad row " + juce::String (row) + " colour"] = hex (padRow.getPadColour());
            out["pad row " + juce::String (row) + " meter"] = juce::String (padOfMeter (padRow.getMeter().getSource()));
        }
        int e = 0;
        for (auto* rowEditor : allOf<SeqRowEditorComp> (editorRoot))
        {
            const juce::String name ("row editor " + juce::String (e++));
            out[name + " pad"] = juce::String (padOfTree (rowEditor->getPadTree()));
            out[name + " Color"] = hex (rowEditor->getColourButton().getColour());
        }
        int f = 0;
        for (auto* footer : allOf<SeqFooterComp> (editorRoot))
            out["footer " + juce::String (f++) + " Row colour"] = hex (footer->getRowToggle().findColour (juce::TextButton::buttonOnColourId));
        for (auto* tab : allOf<PadSeqComp> (editorRoot))
            describeRow (out, "PAD SEQ row", tab->getRow());
        for (auto* strip : allOf<PadControlsComp> (editorRoot))
        {
            out["pad controls pad"] = juce::String (strip->getActivePad());
            out["pad controls colour"] = hex (strip->colourButton.getColour());
            out["pad controls play mode"] = juce::String (strip->playModeBox.getSelectedId());
            out["pad controls volume"] = juce::String (strip->volume.getValue());
        }
        for (auto* layers : allOf<PadLayerComp> (editorRoot))
        {
            out["layer page pad"] = juce::String (layers->getPadIndex());
            out["layer page colour"] = hex (layers->layerButtons[0]->findColour (juce::TextButton::buttonOnColourId));
            out["layer page Volume"] = juce::String (layers->volumeKnob.getKnob().getValue());
            out["layer page Sum Gain"] = juce::String (layers->sumGain.getValue());
        }
        for (auto* strip : allOf<PadMixerSlotComp> (editorRoot))
        {
            // Keyed by the strip's own index, not by the order found, so a difference names the
            // strip it belongs to.
            const juce::String name ("mixer strip " + juce::String (strip->getIndex()));
            out[name + " name"] = strip->getNameLabel().getText();
            out[name + " meter"] = juce::String (padOfMeter (strip->getMeter().getSource()));
        }
        return out;
    }

    // A second editor on the same processor, as a host opening the window anew.
    void expectFreshEditorAgrees()
    {
        // Lets updates still waiting in the message queue reach the live editor before it is read.
        gui->pump (40);
        // Read before the second editor exists, so nothing that building it sets off can refresh a
        // stale live view and hide the difference.
        const auto live = describe (gui->editor());
        std::unique_ptr<juce::AudioProcessorEditor> fresh (processor->createEditor());
        fresh->setSize (1200, 750);
        gui->pump (40);
        const auto expected = describe (*fresh);
        // Only the texts are needed from here on, and the edits that may follow should meet the
        // live editor alone.
        fresh.reset();
        int differences = 0;
        // Goes by the fresh editor's keys: a view that the live one lacks is reported as
        // "(missing)", while one that only the live editor has is not looked at.
        for (const auto& [key, value] : expected)
        {
            const auto found = live.find (key);
            const auto shown = found != live.end() ? found->second : juce::String ("(missing)");
            // The count goes up for every mismatch, but only the first 12 are printed. With 20
            // mismatches there are 12 messages, and the check after the loop reports 20.
            if (shown != value && ++differences <= 12)
                ADD_FAILURE() << key << ": live editor shows " << shown << ", a fresh editor " << value;
        }
        EXPECT_EQ (differences, 0);
    }

    // Edits through the live editor land on the pad that has the active number now.
    void expectEditsReachTheActivePad()
    {
        // Read from the state rather than taken from the constant, so the check follows the number
        // that is active after the action.
        const int active = (int) app()[StateIds::guiActivePad];
        auto* eq = gui->findByClass<EQ4Comp>();
        ASSERT_NE (eq, nullptr);
        auto& equaliser = pads().getPad (active)->getEqualiser();
        // Bands count from 0, so getBand (1) is the one the messages call band 2.
        auto* gain = equaliser.getBandParameter (equaliser.getBand (1)->getParamId (ParamKeys::EqGain));
        auto* on = equaliser.getBandParameter (equaliser.getBand (1)->getParamId (ParamKeys::EqActive));
        on->setValueNotifyingHost (1.0f);
        // A known start of 1.0, converted because the host call takes a normalised value. The drag
        // must then bring it above 1.5, which an edit landing on another pad would not do.
        gain->setValueNotifyingHost (gain->convertTo0to1 (1.0f));
        gui->pump (40);
        // Taken after the start value is set and just before the drag, so a later difference comes
        // from the drag. The active pad has an entry too, which keeps the index equal to the pad
        // number.
        std::vector<float> others;
        for (int i = 0; i < 64; ++i)
        {
            auto& each = pads().getPad (i)->getEqualiser();
            others.push_back (each.getBandParameter (each.getBand (1)->getParamId (ParamKeys::EqGain))->getValue());
        }
        // Asked for after the pump, when the display has had time to move the handle to the new
        // gain.
        const auto handle = eq->getHandlePosition (1).roundToInt();
        // The y axis points down, so subtracting a quarter of the plot height drags upwards.
        gui->dragTo (*eq, handle, handle - juce::Point<int> (0, eq->getPlotArea().getHeight() / 4));
        EXPECT_GT (gain->convertFrom0to1 (gain->getValue()), 1.5f) << "the drag raises band 2 of the active pad";
        for (int i = 0; i < 64; ++i)
        {
            auto& each = pads().getPad (i)->getEqualiser();
            if (i != active)
                EXPECT_EQ (each.getBandParameter (each.getBand (1)->getParamId (ParamKeys::EqGain))->getValue(), others[(size_t) i]) << "pad " << i;
        }

        // Recolouring the active pad recolours its own row and nobody else's.
        auto* page = &gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage();
        // Its red is 0x12, or 18, below the 40 at which colourOf() starts, so no other pad can
        // have this colour by chance.
        const auto newColour = juce::Colour (0xff123456);
        pads().getPad (active)->getPadTree().setProperty (StateIds::PadColor, newColour.toString(), nullptr);
        gui->pump();
        for (int row = 0; row < 64; ++row)
        {
            // Compared as a yes or no for every row, so the test fails both when the active row
            // misses the new colour and when another row takes it.
            const bool mine = row == active;
            EXPECT_EQ (page->getGrid().getRow (row).getPadColour() == newColour, mine) << "page row " << row;
            EXPECT_EQ (page->getPadsColumn().getRow (row).getPadColour() == newColour, mine) << "pad row " << row;
        }
        auto* tab = gui->findByClass<PadSeqComp>();
        EXPECT_EQ (tab->getRow().getPadColour(), newColour);
        for (auto* rowEditor : gui->findAllByClass<SeqRowEditorComp>())
            EXPECT_EQ (rowEditor->getColourButton().getColour(), newColour);
    }

    void movePads (std::initializer_list<int> dragged, int target)
    {
        // The dragged pads as a bit set, bit i for pad i: { 3, 4 } sets bits 3 and 4.
        juce::BigInteger set;
        for (int i : dragged)
            set.setBit (i);
        app().setProperty (StateIds::isSwap, true, nullptr);
        ASSERT_TRUE (pads().swapPads (set, target, 64));
        app().setProperty (StateIds::isSwap, false, nullptr);
        // The move may still be under way when swapPads() returns. Messages are pumped until it is
        // over, or the comparison would read a half-finished state.
        ASSERT_TRUE (gui->pumpUntil ([&] { return ! pads().isMoveInFlight(); }));
    }

    // The lambdas capture the fixture, not the editor, so they use whichever gui exists when they
    // run. That matters because SetUp() replaces it after the table is built.
    struct Action { const char* name; std::function<void()> run; };

    // Actions that move pads or rewrite rows.
    std::vector<Action> actions()
    {
        return {
            { "move a pad onto the active number", [this] { movePads ({ 2 }, activePad); } },
            { "move the active pad away", [this] { movePads ({ activePad }, 9); } },
            { "move a block over the active pad", [this] { movePads ({ 3, 4 }, activePad - 1); } },
            { "Alt-copy the active pad onto another", [this]
                {
                    ASSERT_TRUE (pads().copyPads (false));
                    ASSERT_TRUE (pads().pastePads (11));
                } },
            { "paste onto the active pad", [this]
                {
                    // copyPads() is given no pad number and copies the active pad. Pad 2 is made
                    // active for the copy and pad 5 again before the paste, otherwise pad 5 would
                    // be pasted onto itself.
                    app().setProperty (StateIds::guiActivePad, 2, nullptr);
                    ASSERT_TRUE (pads().copyPads (false));
                    app().setProperty (StateIds::guiActivePad, activePad, nullptr);
                    ASSERT_TRUE (pads().pastePads (activePad));
                } },
            { "row Clear", [this] { sequencer().applyRowAction (2, activePad); } },
            { "row Paste", [this] { sequencer().applyRowAction (0, 6); sequencer().applyRowAction (1, activePad); } },
            { "row Random", [this] { sequencer().applyRowAction (3, activePad); } },
            { "row Move", [this] { sequencer().applyRowAction (7, activePad); } },
            { "Shift Pattern Up", [this]
                { gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage().getHeader()
                      .shiftPatternRows (sequencer().getCurrentPattern(), true); } },
            { "Shift Pattern Down", [this]
                { gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage().getHeader()
                      .shiftPatternRows (sequencer().getCurrentPattern(), false); } },
            { "kit load", [this]
                {
                    const auto kit = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getNonexistentChildFile ("bound-views", ".pulsekit");
                    // The kit is saved with the colours from SetUp(), then every pad is
                    // recoloured. Loading must bring the old ones back, so a view that misses the
                    // load stays on the reversed colour and is found.
                    ASSERT_TRUE (processor->loadSaveManager.saveKit (kit, false, nullptr));
                    for (int i = 0; i < 64; ++i)
                        pads().getPad (i)->getPadTree().setProperty (StateIds::PadColor, colourOf (63 - i).toString(), nullptr);
                    processor->loadSaveManager.loadKitFile (kit);
                    // Loading goes on after the call returns. The file is deleted only once the
                    // flag has cleared.
                    ASSERT_TRUE (gui->pumpUntil ([&] { return ! (bool) app()[StateIds::stateKitLoading]; }, 5000));
                    kit.deleteFile();
                } },
            { "state restore from a host thread", [this]
                {
                    // The saved state has other colours, play modes and row lengths than the present one.
                    auto& patterns = store();
                    const int pattern = sequencer().getCurrentPattern();
                    // The saved state gets length 4 for the active row. It is set back to 8 after
                    // saving, so the restore has a change to make and the wait at the end has
                    // something to look for.
                    patterns.setRowLength (pattern, activePad, 4);
                    sequencer().commitPatternEdit (false, activePad);
                    for (int i = 0; i < 64; ++i)
                    {
                        pads().getPad (i)->getPadTree().setProperty (StateIds::PadColor, colourOf (63 - i).toString(), nullptr);
                        pads().getPad (i)->getPadTree().setProperty (StateIds::PlayMode, 1 - i % 2, nullptr);
                    }
                    juce::MemoryBlock saved;
                    processor->getStateInformation (saved);
                    for (int i = 0; i < 64; ++i)
                        pads().getPad (i)->getPadTree().setProperty (StateIds::PadColor, colourOf (i).toString(), nullptr);
                    patterns.setRowLength (pattern, activePad, 8);
                    sequencer().commitPatternEdit (false, activePad);
                    // Shows the present colours and length in the live editor first, so that it
                    // has something to update when the restore comes.
                    gui->pump (40);
                    // Joined at once, which keeps the captured block alive for the whole call. The
                    // message thread stands still meanwhile, so what the restore leaves to it is
                    // done in the pumping below.
                    std::thread host ([&] { processor->setStateInformation (saved.getData(), (int) saved.getSize()); });
                    host.join();
                    // The flag alone is not enough, as it may not be set yet when pumping starts.
                    // A row length of 4 shows that the saved state has arrived.
                    ASSERT_TRUE (gui->pumpUntil ([&] { return ! (bool) app()[StateIds::stateKitLoading]
                                                               && store().getRowLength (pattern, activePad) == 4; }, 5000));
                } },
        };
    }

    std::unique_ptr<GuiDriver> gui;
};
}

TEST_F (BoundViewsAfterActionsTest, TheLiveEditorShowsAndEditsWhatAFreshOneDoes)
{
    for (const auto& c : actions())
    {
        SCOPED_TRACE (c.name);
        // The framework has already run SetUp() once and will run TearDown() after the body.
        // Taking down first and setting up again keeps these calls paired and gives each action a
        // new processor state and editor.
        TearDown();
        SetUp();
        c.run();
        // An ASSERT inside an action leaves only that function or lambda, so the test has to ask
        // for itself whether to stop.
        if (HasFatalFailure())
            return;
        // Compared first, because the edits that follow change gains and a colour.
        expectFreshEditorAgrees();
        expectEditsReachTheActivePad();
    }
}

TEST_F (BoundViewsAfterActionsTest, ATabHiddenDuringTheActionShowsWhatAFreshEditorDoesOnceOpen)
{
    // pageDuring is 0 for the page with the bottom tabs and 1 for the sequencer page. Tab 1 is PAD
    // SEQ and tab 2 the MIXER. tabAfter is the tab under test, hidden during the action either by
    // the page or by the other tab.
    struct Place { const char* name; int pageDuring, tabDuring, tabAfter; };
    const Place places[] = {
        { "PAD SEQ behind the sequencer page", 1, 1, 1 },
        { "PAD SEQ behind the MIXER tab", 0, 2, 1 },
        { "the MIXER tab behind PAD SEQ", 0, 1, 2 },
        { "the MIXER tab behind the sequencer page", 1, 2, 2 },
    };
    for (const auto& place : places)
    {
        // Four places with 13 actions each make 52 runs, each from a new set-up.
        for (const auto& c : actions())
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + place.name);
            TearDown();
            SetUp();
            // Switched after the editor was built and shown, so the change of tab or page happens
            // in a running editor, as it would for a user.
            app().setProperty (StateIds::guiActiveBottomTab, place.tabDuring, nullptr);
            app().setProperty (StateIds::guiActivePage, place.pageDuring, nullptr);
            gui->pump (40);
            c.run();
            if (HasFatalFailure())
                return;
            // Pumped while the tab is still hidden, so the action's notifications arrive then and
            // the tab has to be right when it opens later.
            gui->pump (40);
            // Both are set whatever the action did to them, and before the second editor is built,
            // so both editors have the same page and tab open when they are compared.
            app().setProperty (StateIds::guiActivePage, 0, nullptr);
            app().setProperty (StateIds::guiActiveBottomTab, place.tabAfter, nullptr);
            expectFreshEditorAgrees();
        }
    }
}
