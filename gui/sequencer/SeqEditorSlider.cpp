/*
 * Sets up a vertical bar slider without text box or thumb and paints it as a plain column. The
 * value and the "bidirectSlider" property come from the owner, and the property decides whether
 * the fill grows from the bottom or from the middle.
 */
#include "gui/sequencer/SeqEditorSlider.h"
#include "core/RimbaltoAudioProcessor.h"

SeqEditorSlider::SeqEditorSlider (RimbaltoAudioProcessor& p, InfoLabel* infoLine)
    : SliderBase (p, infoLine, "", 0)
{
    setSliderStyle (juce::Slider::LinearBarVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    getProperties().set ("noThumbSlider", true);
    setTooltip (StateIds::tipSeqStepSlider);
    // The owner's mouse handlers compare this name to pick out events that come from a bar; change
    // it in both places.
    setName ("SqS");
}

void SeqEditorSlider::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        juce::Slider::mouseUp (e);
}

void SeqEditorSlider::setFillColour (juce::Colour colour)
{
    setColour (juce::Slider::rotarySliderFillColourId, colour);
    repaint();
}

void SeqEditorSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float p, float, float,
                                        juce::Slider::SliderStyle, juce::Slider&)
{
    const auto fill = findColour (juce::Slider::rotarySliderFillColourId);
    const auto contrast = processor.lookAndFeel.getSkin().lightTheme ? juce::Colours::black : juce::Colours::white;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (fill.withAlpha (0.1f));
    g.fillRect (fx + 1.0f, fy, fw - 2.0f, fh);

    g.setColour (contrast.withAlpha (0.05f));
    // Three pixels wider on both sides, so the vertical edges fall outside the bar and just the
    // lines at a quarter and three quarters of the height remain.
    g.drawRect (fx - 3.0f, fh / 4.0f, fw + 6.0f, fh / 2.0f, 1.0f);
    g.drawRect (fx - 3.0f, fh / 2.0f, fw + 6.0f, 1.0f, 1.0f);

    g.setColour (fill);
    if (! (bool) getProperties()["bidirectSlider"])
    {
        // p is the y of the value, measured downwards: with y 0, height 100 and p 30 the fill is
        // 70 pixels tall.
        g.fillRect (fx + 1.0f, p, fw - 2.0f, juce::jmax (0.0f, fy + fh - p));
        return;
    }
    // With height 100 the centre is 50: p 30 fills upwards from the centre, p 70 downwards. A
    // value next to the centre still gets one pixel, and the centre itself a half-pixel line.
    const float c = fh / 2.0f;
    if (p < c)
        g.fillRect (fx + 1.0f, p, fw - 2.0f, juce::jmax (1.0f, c + 0.25f - p));
    else if (p > c)
        g.fillRect (fx + 1.0f, c - 0.25f, fw - 2.0f, juce::jmax (1.0f, p - c));
    else
        g.fillRect (fx + 1.0f, c - 0.25f, fw - 2.0f, 0.5f);
}
