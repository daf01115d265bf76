// The sequencer editor's views: the full page in its 16- and 32-row views with a busy pattern,
// the PAD SEQ tab, the row editor in each of its eight lanes, and the header's action choice
// closed on each of its items.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/FittedTextComboBox.h"
#include "gui/sequencer/SeqHeaderComp.h"
#include "gui/sequencer/SeqRowPresetMenuItem.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"

namespace
{
// A pattern that uses every field somewhere: kicks, snares, hats with rolls, accents, offsets,
// pans, pitches and filters, and two rows with their own length.
void fillBusyPattern (RimbaltoAudioProcessor& processor)
{
    // The sequencer pointer is dereferenced without a test, so it must exist before a view is
    // filled. The edits go to the pattern that is current now, and its index is passed with every
    // one of them.
    auto& sequencer = *processor.midiManager.getSequencer();
    auto& store = sequencer.getPatternStore();
    const int pattern = sequencer.getCurrentPattern();
    for (int row = 0; row < 64; ++row)
    {
        // The row is cleared before its new hits are written, so notes it held earlier don't mix
        // with these.
        store.clearRow (pattern, row);
        for (int step = 0; step < store.getPatternLength (pattern); ++step)
        {
            // The tests are tried in order and the first match decides the row's rhythm. Row 21
            // fits both the first (21 % 7 == 0) and the second (21 % 5 == 1) and gets a hit on
            // every fourth step. Row 1 hits on steps 4 and 12, row 2 on every second step. Row 3
            // falls through to the last formula and first hits on step 5, as 5 * 7 + 3 * 3 = 44 is
            // a multiple of 11.
            const bool hit = row % 7 == 0 ? step % 4 == 0
                           : row % 5 == 1 ? step % 8 == 4
                           : row % 3 == 2 ? step % 2 == 0
                           : (step * 7 + row * 3) % 11 == 0;
            if (! hit)
                continue;
            // The remainder is 0 to 96, so the velocity stays within 30 and 126. Row 0, step 4
            // gives 30 + 52 = 82.
            store.setVelocity (row, step, 30 + (step * 13 + row * 5) % 97, pattern);
            // These tests are independent, so one hit can carry several fields: step 8 of row 0
            // gets repeats, probability and offset together. Steps without a hit were skipped
            // above and get none.
            if (step % 6 == 2) store.setRepeats (row, step, -2, pattern);
            if (step % 5 == 3) store.setProbability (row, step, 60, pattern);
            if (step % 7 == 1) store.setOffset (row, step, -20, pattern);
            if (step % 9 == 5) store.setPan (row, step, 40, pattern);
            if (step % 10 == 6) store.setPitch (row, step, -5, pattern);
            if (step % 11 == 7) store.setFilter (row, step, 25, pattern);
        }
    }
    // Both shortened rows keep a hit inside their new length: row 3 on step 5 of 12, row 9 on step
    // 4, the last of its 5.
    store.setRowLength (pattern, 3, 12);
    store.setRowLength (pattern, 9, 5);
    // One commit closes the whole batch of store edits, instead of one for each step.
    sequencer.commitPatternEdit (true, -1);
}

// The callers below pass layout 0 for 16 rows and 4 for 32 rows, and lane 0 to 7 for the row
// editor. The pattern is filled before the page is switched to.
juce::Component* showPage (ScreenshotContext& context, int layout, int lane)
{
    auto& app = context.processor.getAppState();
    fillBusyPattern (context.processor);
    app.setProperty (StateIds::guiActivePadsLayout, layout, nullptr);
    app.setProperty (StateIds::guiActivePad, 3, nullptr);
    app.setProperty (StateIds::guiSeqEditorSlidersMode, lane, nullptr);
    app.setProperty (StateIds::guiActivePage, 1, nullptr);
    // showActionChoices measures a control as soon as this returns, so the updates set off by the
    // properties must get their time here and not just before drawing.
    ScreenshotContext::settle();
    return &context.editor;
}

// The 20 preset pictures as the menu lists them, the third one highlighted as under the mouse.
class PresetMenuSheet final : public juce::Component
{
public:
    explicit PresetMenuSheet (RimbaltoAudioProcessor& processor)
    {
        setLookAndFeel (&processor.lookAndFeel);
        const auto pictures = SeqRowPresetMenuItem::getRowPresetImages();
        for (auto& picture : pictures)
            addAndMakeVisible (items.add (new SeqRowPresetMenuItem (picture, processor.getAppState(), processor.skinManager)));
        // The first item's ideal size serves for the whole column, so the picture list must not be
        // empty. The 8 added to the sheet's size is the 4 pixel margin on both sides.
        int w = 0, h = 0;
        items[0]->getIdealSize (w, h);
        for (int i = 0; i < items.size(); ++i)
            items[i]->setBounds (4, 4 + i * h, w, h);
        setSize (w + 8, items.size() * h + 8);
    }
    // The look-and-feel belongs to the processor and is only referenced here, so it is detached
    // before the component goes.
    ~PresetMenuSheet() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::PopupMenu::backgroundColourId)); }

private:
    juce::OwnedArray<SeqRowPresetMenuItem> items;
};

// The header's action choice closed on each of its items, one under the other, each box of the
// size the header gives it at the editor's size, on the header's background.
class ActionChoiceSheet final : public juce::Component
{
public:
    ActionChoiceSheet (RimbaltoAudioProcessor& processor, juce::Rectangle<int> boxSize)
        : background (processor.lookAndFeel.getSkin().barBackground)
    {
        setLookAndFeel (&processor.lookAndFeel);
        // The gap scales with the box but never drops below 2: a box 24 high gets 12, and the
        // sheet becomes 6 * 36 + 12 = 228 high.
        const int gap = juce::jmax (2, boxSize.getHeight() / 2);
        // The count of 6 here and in the height below must match the items that fillActionComboBox
        // adds. An index past the last item would leave its box without a selection.
        for (int i = 0; i < 6; ++i)
        {
            auto* box = boxes.add (new FittedTextComboBox (processor.getAppState(), nullptr));
            SeqHeaderComp::fillActionComboBox (*box);
            box->setSelectedItemIndex (i, juce::dontSendNotification);
            addAndMakeVisible (box);
            box->setBounds (gap, gap + i * (boxSize.getHeight() + gap), boxSize.getWidth(), boxSize.getHeight());
        }
        setSize (boxSize.getWidth() + 2 * gap, 6 * (boxSize.getHeight() + gap) + gap);
    }
    ~ActionChoiceSheet() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (background); }

private:
    juce::Colour background;
    juce::OwnedArray<FittedTextComboBox> boxes;
};

// The page is shown first so that the header has been laid out when its box is measured. Only the
// size is taken over, which is how the sheet follows the editor at 50, 100 and 200 percent. An
// editor of another type yields no view.
juce::Component* showActionChoices (ScreenshotContext& context)
{
    showPage (context, 0, 0);
    auto* editor = dynamic_cast<RimbaltoAudioProcessorEditor*> (&context.editor);
    if (editor == nullptr)
        return nullptr;
    const auto boxSize = editor->getSequencerPage().getHeader().getActionBox().getLocalBounds();
    return &context.own (std::make_unique<ActionChoiceSheet> (context.processor, boxSize));
}

// Uses the same pattern and pad as showPage, but leaves the row layout and the editor lane as they
// are.
juce::Component* showPadSeqTab (ScreenshotContext& context)
{
    auto& app = context.processor.getAppState();
    fillBusyPattern (context.processor);
    app.setProperty (StateIds::guiActivePage, 0, nullptr);
    app.setProperty (StateIds::guiActivePad, 3, nullptr);
    app.setProperty (StateIds::guiActiveBottomTab, 1, nullptr);
    ScreenshotContext::settle();
    return &context.editor;
}
}

// Lane 0 has no entry of its own, as the two page views already show it.
static const ScreenshotRegistration sequencerViews {
    { "sequencer-page-16rows", [] (ScreenshotContext& c) { return showPage (c, 0, 0); }, { 50, 100, 200 } },
    { "sequencer-header-action-choices", showActionChoices, { 50, 100, 200 } },
    { "sequencer-page-32rows", [] (ScreenshotContext& c) { return showPage (c, 4, 0); } },
    { "sequencer-padseq-tab", showPadSeqTab },
    { "sequencer-preset-menu", [] (ScreenshotContext& c) -> juce::Component*
      {
          return &c.own (std::make_unique<PresetMenuSheet> (c.processor));
      } },
    { "sequencer-lane-1-probability", [] (ScreenshotContext& c) { return showPage (c, 0, 1); } },
    { "sequencer-lane-2-repeats", [] (ScreenshotContext& c) { return showPage (c, 0, 2); } },
    { "sequencer-lane-3-offset", [] (ScreenshotContext& c) { return showPage (c, 0, 3); } },
    { "sequencer-lane-4-pan", [] (ScreenshotContext& c) { return showPage (c, 0, 4); } },
    { "sequencer-lane-5-pitch", [] (ScreenshotContext& c) { return showPage (c, 0, 5); } },
    { "sequencer-lane-6-cents", [] (ScreenshotContext& c) { return showPage (c, 0, 6); } },
    { "sequencer-lane-7-cut", [] (ScreenshotContext& c) { return showPage (c, 0, 7); } },
};
