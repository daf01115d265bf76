#include "gui/pads/NumberEditorBase.h"

#include "core/RimbaltoAudioProcessor.h"

NumberEditorBase::NumberEditorBase (RimbaltoAudioProcessor& p, InfoLabel& info)
    : infoLabel (info), skinManager (p.skinManager)
{
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    setLookAndFeel (&p.lookAndFeel);
    value.addListener (this);
    showValueText();
}

NumberEditorBase::~NumberEditorBase()
{
    value.removeListener (this);
    setLookAndFeel (nullptr);
}

ControlInfo* NumberEditorBase::getControlInfo()
{
    const auto info = readControlInfo (*this);
    controlInfo.object = info.object;
    controlInfo.function = info.function;
    controlInfo.value = label.getText();
    return &controlInfo;
}

void NumberEditorBase::showValueText()
{
    label.setText (juce::String ((double) value.getValue(), 2), juce::dontSendNotification);
}

void NumberEditorBase::valueChanged (juce::Value& changed)
{
    if (! changed.refersToSameSourceAs (value))
        return;

    // The label's setText closes its editor, so a new value of the source being edited (a layer
    // recounting its beats once a stretch finishes, a slicer tempo following the host) would
    // take the field away from the user as it was clicked or typed in; the editor's closing
    // shows the value then. A field bound to another source (another layer) does close it: the
    // typing was meant for the old one.
    if (! (label.isBeingEdited() && &value.getValueSource() == editedSource))
        showValueText();
    const double newValue = value.getValue();
    for (auto* listener : listeners)
        if (listener != nullptr)
            listener->numberEditorValueChanged (newValue);
}

void NumberEditorBase::enablementChanged()
{
    showValueText();
}

void NumberEditorBase::setUpEditing (std::function<void (const juce::String&)> onTextTyped)
{
    label.onEditorShow = [this]
    {
        editStartText = label.getText();
        editedSource = &value.getValueSource();
    };
    label.onEditorHide = [this, onTextTyped]
    {
        editedSource = nullptr;
        const auto typed = label.getText();
        if (typed != editStartText && onTextTyped != nullptr)
            onTextTyped (typed);
        showValueText();
    };
}

void NumberEditorBase::setTypingColour (juce::Colour colour)
{
    label.setColour (juce::TextEditor::textColourId, colour);
    label.setColour (juce::Label::textWhenEditingColourId, colour);
}
