/*
 * Composes a plain text report about the product, the host and the machine and shows it above a
 * centred web link. The constructor fills the text box once from the static composeText, so later
 * calls change fonts and bounds but not the words. Layout starts in the base class and then splits
 * bodyArea between text and link.
 */
#include "gui/editor/AboutDialogComp.h"
#include "gui/editor/WebLinks.h"
#include "core/RimbaltoAudioProcessor.h"

AboutDialogComp::AboutDialogComp (RimbaltoAudioProcessor& p, InfoLabel& info, double widthShare,
                                  double heightShare, const juce::String& title)
    : DialogCompBase (p, info, widthShare, heightShare, title, true),
      appState (p.appState),
      hostType ((int) juce::PluginHostType().type)
{
    // The link opens the page through the launcher, never through JUCE's own URL opener: the
    // button keeps the empty URL it is made with (assigning an empty URL again makes JUCE copy
    // from a null block).
    link.setButtonText (WebLinks::getHomePageText());
    // Without a known address the link still shows its text but can't be clicked.
    link.setEnabled (WebLinks::getUrl (WebLinks::homePage).isNotEmpty());
    link.onClick = [] { WebLinks::open (WebLinks::homePage); };
    addAndMakeVisible (link);

    textBox.setReadOnly (true);
    textBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    textBox.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textBox.setMultiLine (true, true);
    textBox.setJustification (juce::Justification::centredTop);
    textBox.setText (composeText (processor.wrapperType, RimbaltoAudioProcessor::isStandalone(),
                                  juce::PluginHostType().getHostDescription()), false);
    addAndMakeVisible (textBox);
}

juce::String AboutDialogComp::getWrapperName (juce::AudioProcessor::WrapperType type)
{
    using P = juce::AudioProcessor;
    if (type == P::wrapperType_VST)          return "VST";
    if (type == P::wrapperType_VST3)         return "VST3";
    if (type == P::wrapperType_AudioUnit)    return "AudioUnit";
    if (type == P::wrapperType_AudioUnitv3)  return "AudioUnit3";
    if (type == P::wrapperType_Standalone)   return "App";
    return {};
}

// Depends on its arguments and the system queries alone, so it needs no dialog; hostDescription is
// ignored when standalone is true.
juce::String AboutDialogComp::composeText (juce::AudioProcessor::WrapperType type, bool standalone,
                                           const juce::String& hostDescription)
{
    using juce::SystemStats;

    juce::StringArray lines;
    lines.add ("Rimbalto2 " + getWrapperName (type) + " 64bit - v" + Settings::installedVersion);
    lines.add (standalone ? juce::String ("Standalone App") : "Host: " + hostDescription);
    // An empty entry becomes a blank line once the lines are joined.
    lines.add ({});
    lines.add (WebLinks::getNoticeLine());
    lines.add ({});
    lines.add (SystemStats::getOperatingSystemName() + (SystemStats::isOperatingSystem64Bit() ? " 64bit" : " 32bit"));
    lines.add (SystemStats::getCpuModel());
    lines.add (juce::String (SystemStats::getMemorySizeInMegabytes()) + "Mb of memory");
    lines.add ({});
    lines.add ({});
    lines.add ("This product uses the Rubber Band Library audio timestretcher from Breakfast Quay");
    lines.add ("VST is a registered trademark of Steinberg Media Technologies GmbH");
    lines.add ({});
    lines.add ("Thanks to all beta testers!");

    return lines.joinIntoString ("\r\n");
}

void AboutDialogComp::resized()
{
    DialogCompBase::resized();

    // The border is 5 % of the dialog height, but at most half the body on each axis, so the inner
    // area can't turn negative: 400 high gives 20, and a body 30 high takes 15.
    const int b = juce::roundToInt (getHeight() * 0.05);
    auto inner = bodyArea.reduced (juce::jmin (b, bodyArea.getWidth() / 2), juce::jmin (b, bodyArea.getHeight() / 2));

    const auto font = getLookAndFeel().getPopupMenuFont();
    const auto linkFont = font.withHeight (font.getHeight() * 1.3f);
    link.setFont (linkFont, false, juce::Justification::centred);

    const int k = juce::jmin (inner.getHeight(), juce::roundToInt (bodyArea.getHeight() * 0.1));
    // These first bounds give the strip's centre line and let the width be fitted to the text; the
    // link is then centred across the whole dialog. With the centre at 300 and a font 20 high, it
    // becomes 22 high and starts at 289.
    link.setBounds (inner.getX(), inner.getBottom() - k, inner.getWidth(), k);
    link.changeWidthToFitText();
    const int centreY = link.getBounds().getCentreY();
    const int linkHeight = juce::roundToInt (linkFont.getHeight() * 1.1f);
    link.setBounds (getWidth() / 2 - link.getWidth() / 2, centreY - linkHeight / 2, link.getWidth(), linkHeight);

    // Setting the editor's font would affect later text only, so the font is applied to the text
    // already there.
    textBox.applyFontToAllText (font);
    textBox.setBounds (inner.getX(), inner.getY(), inner.getWidth(), juce::jmax (0, inner.getHeight() - k));
}

void AboutDialogComp::closeDialog()
{
    // A ValueTree tells its listeners about changes only, so the property must have left true
    // before this write is noticed again.
    appState.setProperty (StateIds::guiAboutPageToggle, true, nullptr);
}
