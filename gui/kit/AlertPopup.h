// The editor's alert box: one line of text in the alert colour over the background, shown by
// the editor when "guiAlertPopupText" changes. A click anywhere hides it; an update notice
// (mode 1) first opens the product page in the browser, once. Alerts that hide by themselves
// run a 3000 ms one-shot timer. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class SkinManager;

class AlertPopup : public juce::Component,
                   private juce::Timer
{
public:
    static constexpr int autoHideMs = 3000;

    explicit AlertPopup (RimbaltoAudioProcessor& processor);
    ~AlertPopup() override;

    // Shows a text; mode 0 a plain message, 1 an update notice whose click opens the product page.
    void showAlert (const juce::String& text, int mode, bool autoHide);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The auto-hide timer's tick (public so tests step it).
    void timerCallback() override;

    juce::String getText() const { return alertLabel.getText(); }
    int getMode() const noexcept { return mode; }

private:
    RimbaltoAudioProcessor& processor;
    SkinManager& skinManager;
    juce::ValueTree appState;
    juce::Label alertLabel;
    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertPopup)
};
