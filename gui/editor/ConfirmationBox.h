// Asks the user to confirm a step that discards work (a new kit over unsaved changes, replacing a
// file, resetting the settings): a box in the frame of the editor's dialogs over the whole
// editor, with the question, a question-mark icon in the accent colour wholly inside the box, the
// confirming button and "Cancel". Everything scales with the editor. Return confirms, Escape and
// the close button cancel; the veil takes every other click and key while the box shows. The
// action runs only on the confirming answer, and only when the editor that asked still exists
// (the box is its child and goes with it). A second question replaces a first one, which counts
// as cancelled. Tests answer the box through a seam instead of showing it. Message thread only;
// no timers.
#pragma once

#include <functional>
#include <optional>

#include "gui/kit/TextButton.h"
#include "gui/editor/DialogCompBase.h"

class ConfirmationBox final : public DialogCompBase,
                              private juce::ComponentListener
{
public:
    // Shows the box over the editor that asker is (or lies in); nothing happens without one.
    static void ask (juce::Component& asker, const juce::String& title, const juce::String& message,
                     const juce::String& confirmText, std::function<void()> onConfirm);

    // The box showing over the editor, if any.
    static ConfirmationBox* findShowing (juce::Component& editor);

    // Tests: answer every following question at once (true OK, false Cancel); an empty optional
    // shows the box again. The questions asked meanwhile are collected.
    static void setAnswerForTesting (std::optional<bool> answer);
    static juce::StringArray& getQuestionsAskedForTesting();

    ~ConfirmationBox() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void closeDialog() override;

    // Hides the box, deletes it once the click that answered has returned, and runs the action
    // on a confirmation.
    void answer (bool confirmed);

    juce::Rectangle<int> getIconArea() const noexcept   { return iconArea; }
    juce::String getMessage() const                     { return messageLabel.getText(); }
    juce::Button& getConfirmButton() noexcept           { return confirmButton; }
    juce::Button& getCancelButton() noexcept            { return cancelButton; }

private:
    ConfirmationBox (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const juce::String& title,
                     const juce::String& message, const juce::String& confirmText, std::function<void()> onConfirm);

    void componentBeingDeleted (juce::Component& editor) override;
    void componentMovedOrResized (juce::Component& editor, bool moved, bool resized) override;

    juce::Label messageLabel;
    TextButton confirmButton, cancelButton;
    std::function<void()> onConfirm;
    juce::Component* editorWatched = nullptr;
    juce::Rectangle<int> iconArea;
    bool answered = false;
};
