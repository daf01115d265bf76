#include "gui/kit/FittedTextComboBox.h"
#include "core/StateIds.h"

FittedTextComboBox::FittedTextComboBox (juce::ValueTree treeToKeep, InfoLabel* infoLine)
    : ComboBoxNormal (std::move (treeToKeep), infoLine)
{
}

juce::Label* FittedTextComboBox::findLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void FittedTextComboBox::resized()
{
    ComboBoxNormal::resized();   // the look-and-feel places the label

    auto* label = findLabel();
    if (label == nullptr)
        return;

    // The label's usual side margins (5 pixels) would leave a box this narrow almost no room at
    // the smaller sizes; margins that follow the font keep the text off the edges at every size.
    const int side = juce::jmax (1, juce::roundToInt (getLookAndFeel().getComboBoxFont (*this).getHeight() * 0.15f));
    const auto border = label->getBorderSize();
    label->setBorderSize ({ border.getTop(), side, border.getBottom(), side });
    label->setMinimumHorizontalScale (minimumHorizontalScale);
    fitFontToText (*label);
}

// The box sets its label's text without telling anyone, and repaints on every change of choice;
// its own paint comes right before the label's, so the font is chosen there for the text about to
// be drawn. Only a property changes: nothing is laid out or repainted again.
void FittedTextComboBox::paint (juce::Graphics& g)
{
    if (auto* label = findLabel())
        fitFontToText (*label);
    ComboBoxNormal::paint (g);
}

void FittedTextComboBox::fitFontToText (juce::Label& label)
{
    const auto editorFont = getLookAndFeel().getComboBoxFont (*this);
    const float width = editorFont.getStringWidthFloat (label.getText());
    const float room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();

    // Text widths grow with the font height, so one division finds the font. JUCE squeezes a line
    // only while its squeezed width stays below the room (else it elides): hence a little air.
    float factor = 1.0f;
    if (width > 0.0f && width * minimumHorizontalScale >= room * 0.98f)
        factor = juce::jmax (smallestFontFactor, room * 0.97f / (width * minimumHorizontalScale));

    // The look-and-feel draws a label in the font its "fontSizeMod" asks for.
    label.getProperties().set (StateIds::fontSizeMod, factor);
}
