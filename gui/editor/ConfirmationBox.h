// Asks the user to confirm a step that discards work (a new kit over unsaved changes, replacing a
// file, resetting the settings): an asynchronous OK/Cancel box over the editor. The action runs
// only on OK, and only when the component that asked still exists. Tests answer the box through
// a seam instead of showing it. Message thread only.
#pragma once

#include <functional>
#include <optional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ConfirmationBox
{
    void ask (juce::Component& asker, const juce::String& title, const juce::String& message,
              const juce::String& confirmText, std::function<void()> onConfirm);

    // Tests: answer every following question at once (true OK, false Cancel); an empty optional
    // shows the box again. The questions asked meanwhile are collected.
    void setAnswerForTesting (std::optional<bool> answer);
    juce::StringArray& getQuestionsAskedForTesting();
}
