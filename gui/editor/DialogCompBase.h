// The frame of the editor's dialogs (about, save-as, audio/MIDI devices): a child of the editor
// that covers the page area below the header, veils it, and draws a centred box with a title bar
// and an optional close button. Its close button calls closeDialog, which by default writes
// the dialog's close request into "AppState", and the editor deletes it (a dialog that answers
// a question of its own, the confirmation box, deletes itself instead). Message thread only; no timers.
#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/SvgButton.h"

class RimbaltoAudioProcessor;
class SkinManager;
class InfoLabel;

class DialogCompBase : public juce::Component
{
public:
    // The box is widthFraction × heightFraction of the dialog's own size, centred.
    DialogCompBase (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, double widthFraction,
                    double heightFraction, const juce::String& title, bool hasCloseButton);
    ~DialogCompBase() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Writes the dialog's close request; the editor answers by deleting the dialog.
    virtual void closeDialog() = 0;

    juce::Rectangle<int> getBodyArea() const noexcept    { return bodyArea; }
    juce::Rectangle<int> getTitleArea() const noexcept   { return titleArea; }
    juce::Button* getCloseButton() const noexcept        { return closeButton.get(); }

protected:
    RimbaltoAudioProcessor& processor;
    SkinManager* skins;
    InfoLabel& infoLabel;
    juce::Label titleLabel;
    std::unique_ptr<SvgButton> closeButton;
    juce::Rectangle<int> bodyArea, titleArea;
    double widthFraction, heightFraction;
};
