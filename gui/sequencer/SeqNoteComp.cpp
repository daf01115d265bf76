/*
 * Paints one step cell in layers: shaded background, beat line, the note's marks, then the playing
 * tint. The step is read from the pattern store on each paint, so a changed value shows only once
 * the cell is repainted. The public fields steer the drawing, and the temporary value replaces one
 * lane of what was read. Entering the cell with the mouse publishes its row in the app state.
 */
#include "gui/sequencer/SeqNoteComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"

SeqNoteComp::SeqNoteComp (RimbaltoAudioProcessor& p, int rowIndex, int stepIndex)
    : row (rowIndex), step (stepIndex), processor (p), sequencer (*p.midiManager.getSequencer()),
      appState (p.getAppState())
{
    setName ("SqN");
    padColour = processor.lookAndFeel.findColour (juce::TextButton::buttonOnColourId);
}

void SeqNoteComp::mouseEnter (const juce::MouseEvent&)
{
    appState.setProperty (StateIds::guiSeqRowUnderMousePointer, row, nullptr);
}

void SeqNoteComp::paint (juce::Graphics& g)
{
    const bool light = processor.lookAndFeel.getSkin().lightTheme;
    // Straight from the look-and-feel: nobody sets colours on a cell, and a component's own
    // colour lookup builds a property name on every call (hundreds of cells per repaint).
    auto& lookAndFeel = getLookAndFeel();
    const auto background = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    const auto lines = lookAndFeel.findColour (juce::Label::textColourId);
    const float w = (float) getWidth(), h = (float) getHeight();

    // Shading swaps two darkening amounts: 0 and 0.2 on a dark skin, 0.075 and 0.125 on a light
    // one.
    float k = light ? 0.075f : 0.0f;
    if (shaded)
        k = 0.2f - k;
    g.setColour (background.darker (k));
    g.fillRect (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    // Steps 0, 16, 32 get the strong line, the other multiples of four a faint one.
    if (step % 16 == 0 || step % 4 == 0)
    {
        g.setColour (lines.withAlpha (step % 16 == 0 ? 0.7f : 0.3f));
        g.drawVerticalLine (0, 0.0f, h);
    }

    paintStepContent (g);

    if (playing)
        g.fillAll (lines.withAlpha (0.1f));
}

void SeqNoteComp::paintStepContent (juce::Graphics& g)
{
    // Row and step are public and go to the store as indices, so they are checked before any read.
    if (! juce::isPositiveAndBelow (row, PatternStore::numRows) || ! juce::isPositiveAndBelow (step, PatternStore::maxSteps))
        return;

    const auto& store = sequencer.getPatternStore();
    const int pattern = sequencer.getCurrentPattern();

    int values[SeqLanes::numLanes];
    for (int lane = 0; lane < SeqLanes::numLanes; ++lane)
        values[lane] = SeqLanes::read (store, lane, row, step, pattern);

    if (tempValue != SeqLanes::noTempValue)
    {
        // Source 0 means the gesture edits velocity whatever lane the sliders show; other sources
        // edit the sliders' lane. The clamp keeps the index inside values.
        const int source = appState.getProperty (StateIds::guiSeqNoteEditSource, 0);
        const int lane = source == 0 ? 0 : juce::jlimit (0, 7, (int) appState.getProperty (StateIds::guiSeqEditorSlidersMode, 0));
        values[lane] = tempValue;
    }

    const int velocity = values[0], probability = values[1], repeats = values[2];
    // Velocity 0 means an empty step, so its other fields are not drawn either. A temporary
    // velocity of 0 blanks the cell in the same way.
    if (velocity < 1)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // A 40 pixel high cell has a margin of 4, halved to 2 while playing, so the block grows as the
    // step sounds.
    float m = (float) juce::jmax (2, juce::roundToInt (0.1f * h));
    if (playing)
        m *= 0.5f;
    const auto inner = juce::Rectangle<float> (m, m, juce::jmax (0.0f, w - 2 * m), juce::jmax (0.0f, h - 2 * m));

    // Velocity 127 gives full opacity and velocity 1 about 0.11, so the quietest note can still be
    // seen.
    const float alpha = (float) velocity * 0.9f / 127.0f + 0.1f;
    const auto noteColour = padColour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    g.setColour (noteColour);
    if (repeats < 2)
    {
        g.fillRoundedRectangle (inner, 2.0f);
    }
    else
    {
        // The 3 pixel floor also guarantees that the loop ends. In a narrow cell it limits the
        // split: 12 pixels with 8 repeats gives four blocks, not eight.
        const float segment = juce::jmax (3.0f, inner.getWidth() / (float) repeats);
        const float gap = juce::jmax (0.5f, 0.03f * inner.getHeight());
        float x = inner.getX(), remaining = inner.getWidth();
        while (remaining > 0.0f)
        {
            const float blockWidth = juce::jmin (segment, remaining);
            g.fillRoundedRectangle (x + gap, inner.getY(), juce::jmax (0.0f, blockWidth - 2 * gap), inner.getHeight(), 2.0f);
            x += blockWidth;
            remaining -= blockWidth;
        }
    }

    // From here the marks use the background colour, so they look cut out of the note block.
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    g.setColour (background);
    if (probability < 100)
        g.fillRect (inner.withSizeKeepingCentre (0.5f * inner.getWidth(), 0.4f * inner.getHeight()));

    if (const int offset = values[3]; offset != 0)
    {
        juce::Path triangle;
        if (offset < 0)
            triangle.addTriangle (w, h / 2, w, h, 0.65f * w, h);
        else
            triangle.addTriangle (0.0f, h / 2, 0.0f, h, 0.35f * w, h);
        g.fillPath (triangle);
    }

    if (const int pan = values[4]; pan != 0)
    {
        const float cx = pan < 0 ? w : 0.0f;
        g.fillEllipse (juce::Rectangle<float> (0.5f * w, 0.75f * h).withCentre ({ cx, 0.0f }));
    }

    // Pitch and cents share one mark and pitch wins when both are set; the mark sits at the bottom
    // for negative values and at the top for positive ones.
    const int pitchOrCents = values[5] != 0 ? values[5] : values[6];
    if (pitchOrCents != 0)
    {
        const float bw = 0.4f * inner.getWidth(), bh = 0.3f * inner.getHeight();
        g.fillRect (inner.getCentreX() - bw / 2, pitchOrCents < 0 ? h - bh : 0.0f, bw, bh);
    }

    if (values[7] != 0)
    {
        // Below 100 the probability cut-out already fills the centre with background, so the
        // filter dot switches to the note colour to stand out.
        if (probability < 100)
            g.setColour (noteColour);
        const float d = 0.25f * juce::jmin (inner.getWidth(), inner.getHeight());
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (inner.getCentre()));
    }
}
