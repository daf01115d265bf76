#include "gui/editor/ConfirmationBox.h"

namespace ConfirmationBox
{
namespace
{
    std::optional<bool> testAnswer;
    juce::StringArray questionsAsked;
}

void ask (juce::Component& asker, const juce::String& title, const juce::String& message,
          const juce::String& confirmText, std::function<void()> onConfirm)
{
    if (testAnswer.has_value())
    {
        questionsAsked.add (message);
        if (*testAnswer && onConfirm)
            onConfirm();
        return;
    }

    juce::Component::SafePointer<juce::Component> safeAsker (&asker);
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton (confirmText)
                       .withButton ("Cancel")
                       .withAssociatedComponent (&asker);

    juce::AlertWindow::showAsync (options, [safeAsker, onConfirm] (int result)
    {
        if (result == 1 && safeAsker != nullptr && onConfirm)
            onConfirm();
    });
}

void setAnswerForTesting (std::optional<bool> answer)
{
    testAnswer = answer;
    questionsAsked.clear();
}

juce::StringArray& getQuestionsAskedForTesting()
{
    return questionsAsked;
}
}
