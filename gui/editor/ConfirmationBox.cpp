/*
 * Puts a question over the plugin editor and runs the caller's action at most once, on a
 * confirming answer. The static ask finds the asker's editor, cancels a box already showing there
 * and adds the new one as a child. Buttons, keys, closeDialog and replacement all end in answer,
 * which hides the box, posts its deletion and then runs the action. The box owns itself: that
 * posted message deletes it, or the editor's deletion does if it comes first. With a test answer
 * set, no box is made.
 */
#include "gui/editor/ConfirmationBox.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
    std::optional<bool> testAnswer;
    juce::StringArray questionsAsked;

    // The box's share of the editor: room for a question of two or three lines at every size.
    constexpr double boxWidthShare = 0.4, boxHeightShare = 0.3;

    RimbaltoAudioProcessorEditor* editorOf (juce::Component& asker)
    {
        // The parent search starts above the asker, so an asker that is the editor itself has to
        // be checked first.
        if (auto* editor = dynamic_cast<RimbaltoAudioProcessorEditor*> (&asker))
            return editor;

        return asker.findParentComponentOfClass<RimbaltoAudioProcessorEditor>();
    }
}

void ConfirmationBox::ask (juce::Component& asker, const juce::String& title, const juce::String& message,
                           const juce::String& confirmText, std::function<void()> onConfirm)
{
    // Comes before the editor lookup, so a test may ask from a component outside an editor. The
    // action then runs before ask returns, while a shown box lets ask return at once.
    if (testAnswer.has_value())
    {
        questionsAsked.add (message);
        if (*testAnswer && onConfirm)
            onConfirm();
        return;
    }

    auto* editor = editorOf (asker);
    auto* processor = editor != nullptr ? dynamic_cast<RimbaltoAudioProcessor*> (editor->getAudioProcessor()) : nullptr;

    if (processor == nullptr)
    {
        jassertfalse;   // only this instrument's editor asks
        return;
    }

    if (auto* previous = findShowing (*editor))
        previous->answer (false);

    auto* box = new ConfirmationBox (*processor, editor->getInfoLabel(), title, message, confirmText, std::move (onConfirm));
    box->editorWatched = editor;
    // A component does not delete its children, so this registration is what ties the box's life
    // and size to the editor's.
    editor->addComponentListener (box);
    editor->addAndMakeVisible (box);
    box->setBounds (editor->getLocalBounds());
    box->toFront (true);
    // Focus comes last because a component can take it only once it is showing.
    box->grabKeyboardFocus();
}

ConfirmationBox* ConfirmationBox::findShowing (juce::Component& editor)
{
    // An answered box stays a child until its posted deletion runs, so it must not count as
    // showing.
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<ConfirmationBox*> (child); box != nullptr && ! box->answered)
            return box;

    return nullptr;
}

void ConfirmationBox::setAnswerForTesting (std::optional<bool> answer)
{
    testAnswer = answer;
    // Each call starts a new list, so read the questions before changing the answer.
    questionsAsked.clear();
}

juce::StringArray& ConfirmationBox::getQuestionsAskedForTesting()
{
    return questionsAsked;
}

//==============================================================================
ConfirmationBox::ConfirmationBox (RimbaltoAudioProcessor& p, InfoLabel& info, const juce::String& title,
                                  const juce::String& message, const juce::String& confirmText, std::function<void()> action)
    : DialogCompBase (p, info, boxWidthShare, boxHeightShare, title, true),
      confirmButton (p, &info, confirmText), cancelButton (p, &info, "Cancel"),
      onConfirm (std::move (action))
{
    messageLabel.setText (message, juce::dontSendNotification);
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    // A scale of 1 keeps the label from squeezing the text sideways to make it fit.
    messageLabel.setMinimumHorizontalScale (1.0f);
    messageLabel.getProperties().set (StateIds::fontSizeMod, 1.1);
    addAndMakeVisible (messageLabel);

    confirmButton.onClick = [this] { answer (true); };
    cancelButton.onClick = [this] { answer (false); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    setWantsKeyboardFocus (true);
    lookAndFeelChanged();
}

ConfirmationBox::~ConfirmationBox()
{
    if (editorWatched != nullptr)
        editorWatched->removeComponentListener (this);
}

void ConfirmationBox::lookAndFeelChanged()
{
    DialogCompBase::lookAndFeelChanged();
    messageLabel.setColour (juce::Label::textColourId, skins->getCurrentSkin().mainText);
}

void ConfirmationBox::resized()
{
    DialogCompBase::resized();

    // Inside the body: a margin all round, the buttons along the bottom on the right, the icon
    // square on the left of the question, all in proportion to the body.
    const int pad = juce::roundToInt (bodyArea.getHeight() * 0.1);
    // For a body of 400 by 200 the margin is 20, the button strip 44 high and the gap above it 10.
    // That leaves 360 by 106, so the icon is 90 square, a quarter of the width, and the question
    // gets 250.
    auto inner = bodyArea.reduced (pad);
    auto buttons = inner.removeFromBottom (juce::roundToInt (bodyArea.getHeight() * 0.22));
    inner.removeFromBottom (pad / 2);

    // When no room is left the side is 0, and paint then skips the icon.
    const int side = juce::jmax (0, juce::jmin (inner.getHeight(), inner.getWidth() / 4));
    iconArea = inner.removeFromLeft (side).withSizeKeepingCentre (side, side);
    inner.removeFromLeft (pad);
    messageLabel.setBounds (inner);

    const int buttonWidth = juce::roundToInt (bodyArea.getWidth() * 0.24);
    cancelButton.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (pad / 2);
    confirmButton.setBounds (buttons.removeFromRight (buttonWidth));
}

void ConfirmationBox::paint (juce::Graphics& g)
{
    DialogCompBase::paint (g);

    if (iconArea.isEmpty())
        return;

    // A disc in the accent colour with the question mark cut out in the body's colour.
    const auto& skin = skins->getCurrentSkin();
    const auto disc = iconArea.toFloat();
    g.setColour (skin.mainColor);
    g.fillEllipse (disc);
    g.setColour (skin.tabBackground);
    g.setFont (getLookAndFeel().getAlertWindowTitleFont().withHeight (disc.getHeight() * 0.72f).boldened());
    g.drawText ("?", disc, juce::Justification::centred, false);
}

bool ConfirmationBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        answer (true);
    else if (key == juce::KeyPress::escapeKey)
        answer (false);

    // While the box shows no key reaches the editor behind it.
    return true;
}

void ConfirmationBox::closeDialog()
{
    answer (false);
}

void ConfirmationBox::answer (bool confirmed)
{
    // The box outlives its answer until the message loop turns, so a second click or key in that
    // time must not run the action again.
    if (answered)
        return;

    answered = true;
    // The action moves into a local because it has to stay valid whatever happens to the box while
    // it runs.
    auto action = confirmed ? std::move (onConfirm) : std::function<void()>();
    onConfirm = nullptr;
    setVisible (false);

    // Deletion waits because a button of this box may still be on the call stack. If the editor
    // has taken the box with it by then, the pointer is null and the delete does nothing.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ConfirmationBox> (this)]
    {
        delete safeThis.getComponent();
    });

    // Runs last, with the box already hidden and marked as answered, so the action may itself ask
    // a new question.
    if (action)
        action();
}

void ConfirmationBox::componentBeingDeleted (juce::Component& editor)
{
    // The editor goes: the box goes with it, its question unanswered.
    editor.removeComponentListener (this);
    // Cleared so that the destructor does not unregister a second time; after the delete no member
    // may be used.
    editorWatched = nullptr;
    delete this;
}

void ConfirmationBox::componentMovedOrResized (juce::Component& editor, bool, bool wasResized)
{
    // Moves are ignored, since the box's bounds are relative to the editor and only a new size
    // changes them.
    if (wasResized)
        setBounds (editor.getLocalBounds());
}
