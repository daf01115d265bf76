// The editor frame with each of its dialogs open (about, save-as, the kit-loading dialog in its
// three views, the confirmation box), an alert, the browser panel and the overlay shown while the
// window is resized.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/editor/LoadKitDialogComp.h"
#include "gui/editor/SaveAsDialogComp.h"
#include "gui/editor/ResizeOverlayComp.h"
#include "gui/editor/ConfirmationBox.h"

namespace
{
// A reference cast throws std::bad_cast when the editor is of another type, so the functions below
// need no null check on it.
RimbaltoAudioProcessorEditor& frameOf (ScreenshotContext& context)
{
    return dynamic_cast<RimbaltoAudioProcessorEditor&> (context.editor);
}

// The pattern of most views here: bring the editor into a state, let it settle, then return the
// component to picture.
juce::Component* showAbout (ScreenshotContext& context)
{
    frameOf (context).showAboutDialog (true);
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showSaveAs (ScreenshotContext& context)
{
    auto& editor = frameOf (context);
    editor.showSaveAsDialog (true);
    // Fetched only after the dialog has been asked for; with no dialog the text is skipped and the
    // editor is still returned.
    if (auto* dialog = editor.getSaveAsDialog())
        dialog->getKitInfo().setInfoText ("Dry studio kit, close mics, two velocity layers per pad.");
    ScreenshotContext::settle();
    return &context.editor;
}

// The kit-loading dialog in one of its views: 0 missing files, 1 searching, 2 loading.
juce::Component* showLoadKit (ScreenshotContext& context, int view)
{
    auto& editor = frameOf (context);
    editor.showLoadKitDialog (true);
    if (auto* dialog = editor.getLoadKitDialog())
    {
        // Any view other than 0 and 1 shows the loading state.
        if (view == 0)       dialog->showMissingFiles (true);
        else if (view == 1)  dialog->showSearching();
        else                 dialog->showLoading();
    }
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showConfirmation (ScreenshotContext& context)
{
    ConfirmationBox::ask (context.editor, "Rimbalto2", "The current drumkit has unsaved changes. Discard them?", "Discard", {});
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showAlert (ScreenshotContext& context)
{
    context.processor.settings.showAlert ("Another action already in progress", false);
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showBrowserPanel (ScreenshotContext& context)
{
    // The panel is opened through a state property, not a call on the editor; the nullptr means
    // the change is not recorded for undo.
    context.processor.getAppState().setProperty (StateIds::guiBrowserActive, true, nullptr);
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showSequencerPage (ScreenshotContext& context)
{
    context.processor.getAppState().setProperty (StateIds::guiActivePage, 1, nullptr);
    ScreenshotContext::settle();
    return &context.editor;
}

juce::Component* showResizeOverlay (ScreenshotContext& context)
{
    // The overlay stands alone: the context owns it, and with no parent to inherit from it must be
    // given its look and feel and its size by hand. Only it is returned, so the editor is not in
    // the picture.
    auto& overlay = context.own (std::make_unique<ResizeOverlayComp> (context.processor.getAppState()));
    overlay.setLookAndFeel (&context.processor.lookAndFeel);
    overlay.setSize (context.width, context.height);
    return &overlay;
}
}

// Views that take an extra argument are wrapped in a lambda that fixes it. The last three entries
// leave out the list of numbers and so keep that field's default.
static const ScreenshotRegistration editorFrameViews {
    { "frame-about", showAbout, { 50, 100, 200 } },
    { "frame-saveas", showSaveAs, { 50, 100, 200 } },
    { "frame-loadkit-missing", [] (ScreenshotContext& c) { return showLoadKit (c, 0); }, { 50, 100, 200 } },
    { "frame-loadkit-searching", [] (ScreenshotContext& c) { return showLoadKit (c, 1); }, { 50, 100, 200 } },
    { "frame-loadkit-loading", [] (ScreenshotContext& c) { return showLoadKit (c, 2); }, { 50, 100, 200 } },
    { "frame-alert", showAlert, { 50, 100, 200 } },
    { "frame-confirmation", showConfirmation, { 50, 100, 200 } },
    { "frame-browser-panel", showBrowserPanel },
    { "frame-sequencer-page", showSequencerPage },
    { "frame-resize-overlay", showResizeOverlay },
};
