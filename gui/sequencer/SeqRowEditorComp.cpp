/*
 * Binds one set of controls to whichever pad is active and keeps it in step with the app state. A
 * change of pad number arrives in the tree listener, which re-attaches the knobs and moves the
 * pad-tree listener before it recolours the controls, since the colour may be read from that tree.
 * Lane tabs write only the app state, and the same listener sets the tab that shows as on. Menu
 * and button operations go straight to the sliders component. The muted state is polled by the
 * timer, while resizing rebuilds its banner.
 */
#include "gui/sequencer/SeqRowEditorComp.h"
#include "BinaryData.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ColorSelector.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"
#include "midi/SequencerProcessor.h"

SeqRowEditorComp::SeqRowEditorComp (RimbaltoAudioProcessor& p, InfoLabel& info, juce::ValueTree& temp, bool sequencerPage)
    : processor (p), infoLabel (info), appState (p.getAppState()), prefTree (p.getPrefTree()), tempValues (temp),
      onSequencerPage (sequencerPage),
      volume (p, &info, "Volume", ParamKeys::Volume, ControlType::Pad, false),
      pan (p, &info, "Pan", ParamKeys::Pan, ControlType::Pad, false),
      colourButton (p, &info, ""),
      sliders (p, info, temp),
      increaseButton (p, &info, "", ControlType::Sequencer, BinaryData::MoveUpIcon_svg, BinaryData::MoveUpIcon_svgSize),
      decreaseButton (p, &info, "", ControlType::Sequencer, BinaryData::MoveDownIcon_svg, BinaryData::MoveDownIcon_svgSize),
      randomButton (p, &info, "", ControlType::Sequencer, BinaryData::RandomIcon_svg, BinaryData::RandomIcon_svgSize),
      menuButton (p, &info, "", ControlType::Sequencer, BinaryData::MenuIcon_svg, BinaryData::MenuIcon_svgSize)
{
    // The stored number is clamped to the 64 pads: -1 gives pad 0 and 70 gives pad 63.
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    setLookAndFeel (&processor.lookAndFeel);

    pan.getKnob().getProperties().set ("bidirectSlider", true);
    for (auto* knob : { &volume, &pan })
    {
        const auto name = knob == &volume ? "Volume" : "Pan";
        knob->getKnob().getProperties().set ("controlInfoObject", "PAD");
        knob->getKnob().getProperties().set ("controlInfoFunc", name);
        knob->setKnobSizeFactor (0.8f);
        // A turn shows on the info line; a re-bind moving the knob does not.
        knob->getKnob().onValueChange = [this, knob]
        {
            if (! rebinding)
                infoLabel.showInfo (knob->getKnob().getControlInfo());
        };
        // Off the sequencer page the knobs are still attached to the pad's parameters, but they
        // are never added as children, so they do not show.
        if (onSequencerPage)
            addAndMakeVisible (*knob);
    }

    setControlInfo (colourButton, "PAD", "Color");
    colourButton.onClick = [this] { showColourSelector(); };
    if (onSequencerPage)
        addAndMakeVisible (colourButton);
    addAndMakeVisible (sliders);

    const int current = appState.getProperty (StateIds::guiSeqEditorSlidersMode, 0);
    for (int lane = 0; lane < SeqLanes::numLanes; ++lane)
    {
        const juce::String infoText = SeqLanes::get (lane).infoText;
        auto* tab = laneTabs.add (new FakeTabButton (processor, &infoLabel, infoText.substring (0, 3)));
        tab->getProperties().set ("hideBackground", true);
        // In a radio group, switching one tab on switches its siblings off, so the tree listener
        // has to set only the newly chosen tab.
        tab->setRadioGroupId (onSequencerPage ? 1010 : 1011);
        tab->setClickingTogglesState (true);
        tab->setToggleState (lane == current, juce::dontSendNotification);
        // The click changes the app state rather than the sliders directly, so whatever listens to
        // this key sees the same lane.
        tab->onClick = [this, lane] { appState.setProperty (StateIds::guiSeqEditorSlidersMode, lane, nullptr); };
        setControlInfo (*tab, "SEQUENCER", infoText);
        addAndMakeVisible (tab);
    }

    const std::pair<SvgButton*, const char*> buttons[] = { { &increaseButton, "Increase Values" },
                                                           { &decreaseButton, "Decrease Values" },
                                                           { &randomButton, "Add Random to Values" },
                                                           { &menuButton, "Menu" } };
    for (auto [button, text] : buttons)
    {
        setControlInfo (*button, "SEQUENCER", text);
        button->getProperties().set ("hideBackground", true);
        addAndMakeVisible (*button);
    }
    increaseButton.onClick = [this] { sliders.stepValues (true); };
    decreaseButton.onClick = [this] { sliders.stepValues (false); };
    randomButton.onClick = [this] { sliders.randomiseValues(); };
    menuButton.onClick = [this] { menuButtonClicked(); };

    // The pad must be attached first: applyControlColour may read the pad's colour from padTree,
    // which is not set before this call.
    attachPadKnobs();
    applyControlColour (false);
    appState.addListener (this);
    tempValues.addListener (this);
    startTimer (100);
}

SeqRowEditorComp::~SeqRowEditorComp()
{
    stopTimer();
    appState.removeListener (this);
    padTree.removeListener (this);
    tempValues.removeListener (this);
    // The knobs let go of their parameters while the processor and all members are still alive.
    volume.detachFromParameter();
    pan.detachFromParameter();
    // JUCE wants no component to point at a look-and-feel longer than needed, so the pointer is
    // cleared before the base class is torn down.
    setLookAndFeel (nullptr);
}

//==============================================================================
void SeqRowEditorComp::resized()
{
    // The width is handed out from left to right. With W 1000 and a font height of 20 on the
    // sequencer page, m is 10 and V 990; the pad block takes 119, the tabs 59, the sliders 788
    // from x = 178, and the button column the last 24, ending at 990.
    const int W = getWidth(), H = getHeight();
    const int m = onSequencerPage ? juce::roundToInt (0.5f * processor.lookAndFeel.getFontHeight()) : 0;
    const int V = juce::jmax (0, W - m);
    int x = 0;

    if (onSequencerPage)
    {
        const int L = juce::jmin (V, juce::roundToInt (0.12f * (float) V));
        auto block = juce::Rectangle<int> (0, 0, L, H);
        // The weights add up to 4 units: margin, knobs, gap, colour button, margin. With H = 80 a
        // unit is 20, so the knobs span y 5 to 50 and the colour button y 55 to 75.
        const float unit = (float) H / (0.25f + 2.25f + 0.25f + 1.0f + 0.25f);
        auto knobRow = juce::Rectangle<int> (0, juce::roundToInt (0.25f * unit), L, juce::roundToInt (2.25f * unit));
        auto colourRow = juce::Rectangle<int> (0, juce::roundToInt (2.75f * unit), L, juce::roundToInt (unit));

        juce::FlexBox knobs;
        knobs.items.add (juce::FlexItem().withFlex (1.25f), juce::FlexItem (volume).withFlex (3.0f),
                         juce::FlexItem().withFlex (0.25f), juce::FlexItem (pan).withFlex (3.0f),
                         juce::FlexItem().withFlex (1.25f));
        knobs.performLayout (knobRow);
        juce::FlexBox colour;
        colour.items.add (juce::FlexItem().withFlex (1.75f), juce::FlexItem (colourButton).withFlex (2.0f),
                          juce::FlexItem().withFlex (1.25f), juce::FlexItem().withFlex (2.0f),
                          juce::FlexItem().withFlex (1.75f));
        colour.performLayout (colourRow);
        juce::ignoreUnused (block);
        x = L;
    }

    // The smaller of the rest and 6% of V is taken, so a very narrow strip cannot push the tabs
    // past its right edge.
    const int T = juce::jmin (V - x, juce::roundToInt (0.06f * (float) V));
    const auto tabArea = juce::Rectangle<int> (x + 1, 1, juce::jmax (0, T - 2), juce::jmax (0, H - 2));
    for (int lane = 0; lane < SeqLanes::numLanes; ++lane)
    {
        // Lanes fill the left column first, then the right: lane 6 lands in column 1, row 2.
        const int column = lane / 4, rowInColumn = lane % 4;
        const int tabW = tabArea.getWidth() / 2;
        // Both edges come from the same formula, so each tab ends where the next begins and
        // rounding leaves no gaps. A height of 78 gives offsets 0, 19, 39, 58 and 78, thus heights
        // of 19, 20, 19 and 20.
        const int y0 = tabArea.getY() + tabArea.getHeight() * rowInColumn / 4;
        const int y1 = tabArea.getY() + tabArea.getHeight() * (rowInColumn + 1) / 4;
        laneTabs[lane]->setBounds (tabArea.getX() + column * tabW, y0, tabW, y1 - y0);
    }
    x += T;

    const int afterTabs = juce::jmax (0, V - x);
    // The button column is 3% of what remains after the tabs, not of the whole width, and the
    // sliders get the rest.
    const int C = juce::jmin (afterTabs, juce::roundToInt (0.03f * (float) afterTabs));
    sliders.setBounds (x, 0, juce::jmax (0, afterTabs - C), H);

    auto column = juce::Rectangle<int> (x + afterTabs - C, 0, C, H).reduced (juce::roundToInt (0.05f * (float) C));
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::column;
    buttons.items.add (juce::FlexItem (increaseButton).withFlex (3.0f), juce::FlexItem (decreaseButton).withFlex (3.0f),
                       juce::FlexItem (randomButton).withFlex (3.0f), juce::FlexItem().withFlex (0.5f),
                       juce::FlexItem (menuButton).withFlex (2.5f));
    buttons.performLayout (column);

    // Forced, because an existing banner still has the old slider bounds and the timer would leave
    // it as it is. It must come after sliders.setBounds, whose result it copies.
    showMutedInfo (true);
}

void SeqRowEditorComp::paint (juce::Graphics& g)
{
    g.fillAll (processor.lookAndFeel.getSkin().tabBackground);
}

void SeqRowEditorComp::lookAndFeelChanged()
{
    // The icons take the look-and-feel's button-on colour, not the pad colour, whatever the
    // preference says.
    const auto colour = processor.lookAndFeel.findColour (juce::TextButton::buttonOnColourId);
    for (auto* button : { &increaseButton, &decreaseButton, &randomButton, &menuButton })
        button->setIconColour (colour);
    // Forced, because the skin's main colour may have changed while skinColourApplied still says
    // it is in place.
    applyControlColour (true);
}

//==============================================================================
void SeqRowEditorComp::attachPadKnobs()
{
    auto* pad = processor.padsManager.getPad (activePad);
    // Without a pad the previous binding stays whole: knobs, tree and colour are left unchanged.
    if (pad == nullptr)
        return;
    // A ValueTree handle carries its listeners with it, so this one is taken off before the handle
    // is pointed at another pad's tree and put back afterwards. On the first call the tree is
    // still invalid, and removing does nothing.
    padTree.removeListener (this);
    padTree = pad->getPadTree();
    padTree.addListener (this);
    padColour = pad->getColour();
    colourButton.setAccentColour (padColour);
    // True during the two attachments below and put back on leaving the function; the knobs'
    // onValueChange handlers test it to keep off the info line.
    const juce::ScopedValueSetter<bool> bindingNow (rebinding, true);
    volume.attachToParameter (pad->getParamId (ParamKeys::Volume), 0.0f);
    pan.attachToParameter (pad->getParamId (ParamKeys::Pan), 0.0f);
}

void SeqRowEditorComp::applyControlColour (bool force)
{
    juce::Colour colour;
    // Pad colours are set again on every call, as they differ from pad to pad. The skin colour is
    // the same for all pads, so without force it is set once and later calls return early. Using a
    // pad colour clears the flag, so the next call in skin mode sets the skin colour again.
    if ((bool) prefTree.getProperty (StateIds::ApplyPadColorToControls, false))
    {
        colour = SeqLanes::readPadColour (padTree);
        skinColourApplied = false;
    }
    else
    {
        if (skinColourApplied && ! force)
            return;
        colour = processor.lookAndFeel.getSkin().mainColor;
        skinColourApplied = true;
    }
    sliders.setBarColour (colour);
    for (auto* tab : laneTabs)
        tab->setColour (juce::TextButton::buttonOnColourId, colour);
    for (auto* knob : { &volume, &pan })
        knob->getKnob().setColour (juce::Slider::rotarySliderFillColourId, colour);
}

void SeqRowEditorComp::showMutedInfo (bool force)
{
    // Three outcomes: not muted removes the banner, muted with a banner keeps it unless forced,
    // and otherwise a new one is built over the sliders. The reset comes first, so even a forced
    // call shows nothing while unmuted.
    if (! processor.midiManager.getSequencer()->isMuted())
    {
        mutedInfo.reset();
        return;
    }
    if (mutedInfo != nullptr && ! force)
        return;
    // Assigning the new banner deletes the old one, and a JUCE component leaves its parent when it
    // is deleted.
    mutedInfo = std::make_unique<SeqMutedInfoComp> (processor.lookAndFeel);
    mutedInfo->setBounds (sliders.getBounds());
    // Added after the sliders, so it lies in front of them.
    addAndMakeVisible (*mutedInfo);
}

void SeqRowEditorComp::timerCallback()
{
    // Not forced, so a banner that is already up is not rebuilt on every tick.
    showMutedInfo (false);
}

//==============================================================================
void SeqRowEditorComp::showColourSelector()
{
    // The area handed to the selector is 15% wider on each side: a button 40 pixels wide gives 6
    // more left and right, 52 in all.
    const int widen = juce::roundToInt (0.15f * (float) colourButton.getWidth());
    ColorSelector::launch (processor.settings.padPalette, padColour, this, *this, colourButton.getBounds().expanded (widen, 0),
                           (int) appState.getProperty (StateIds::guiSizeHeight, 0));
}

void SeqRowEditorComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only a colour selector is a valid source; the cast gives null for any other broadcaster.
    auto* selector = dynamic_cast<ColorSelector*> (source);
    if (selector == nullptr || ! juce::isPositiveAndBelow (activePad, 64))
        return;
    // Alpha is forced to full, so a pad colour chosen here is stored opaque.
    padColour = selector->getCurrentColour().withAlpha ((juce::uint8) 0xff);
    // A changed value calls this object's own tree listener before the next line runs, which
    // already updates the button and the controls. Setting an equal value sends nothing.
    padTree.setProperty (StateIds::PadColor, padColour.toString(), nullptr);
    colourButton.setAccentColour (padColour);
    // These messages notify the app state's listeners without changing a value. The second also
    // comes back to this object, where it runs applyControlColour.
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
    appState.sendPropertyChangeMessage (StateIds::guiPadColorChanged);
}

juce::PopupMenu SeqRowEditorComp::buildMenu() const
{
    // The preference holds the item id, not the percentage: id 3 is shown as "30%". Without a
    // stored value, id 1 (10%) is ticked.
    const int amount = prefTree.getProperty (StateIds::SeqRowEditorRandom, 1);
    juce::PopupMenu amounts;
    for (int k = 1; k <= 5; ++k)
        amounts.addItem (k, juce::String (k * 10) + "%", true, k == amount);
    juce::PopupMenu menu;
    menu.addSubMenu ("Rand", amounts, true);
    // A popup reports a single id for the menu and its submenus together, so the actions start at
    // 10, clear of the amounts 1 to 5.
    menu.addItem (rampItemId, "Ramp");
    menu.addItem (invertItemId, "Invert");
    menu.addItem (resetItemId, "Reset");
    return menu;
}

void SeqRowEditorComp::handleMenuChoice (int itemId)
{
    // Choosing an amount only stores it; the slider values stay as they are. Unknown ids do
    // nothing.
    if (itemId >= 1 && itemId <= 5)
        prefTree.setProperty (StateIds::SeqRowEditorRandom, itemId, nullptr);
    else if (itemId == rampItemId)
        sliders.rampValues();
    else if (itemId == invertItemId)
        sliders.invertValues();
    else if (itemId == resetItemId)
        sliders.resetValues();
}

void SeqRowEditorComp::menuButtonClicked()
{
    auto options = juce::PopupMenu::Options().withTargetComponent (&menuButton);
    // With an open editor the menu becomes its child; otherwise it opens as a window of its own.
    if (auto* editor = processor.getActiveEditor())
        options = options.withParentComponent (editor);
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The call returns at once and the choice arrives later, when this component may be gone; the
    // SafePointer is then null. An id of 0 means the menu was dismissed.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<SeqRowEditorComp> (this)] (int chosen)
    {
        if (safe != nullptr && chosen != 0)
            safe->handleMenuChoice (chosen);
    });
}

//==============================================================================
void SeqRowEditorComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // One callback serves several trees, so the tree is compared before the key; a key of the same
    // name in another tree is then not mistaken for this one.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad || key == StateIds::guiReconnectToPadControllers)
        {
            // The order matters: the number selects the pad, the attachment sets padTree, and the
            // colour may be read from it.
            activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
            attachPadKnobs();
            applyControlColour (false);
        }
        else if (key == StateIds::guiSeqEditorSlidersMode)
        {
            const int lane = appState.getProperty (key, 0);
            // A lane out of range yields null and leaves the tabs as they were. The toggle is set
            // without notification, so onClick does not run and write the state again.
            if (auto* tab = laneTabs[lane])
                tab->setToggleState (true, juce::dontSendNotification);
        }
        else if (key == StateIds::guiPadColorChanged)
            applyControlColour (false);
    }
    else if (tree == padTree && key == StateIds::PadColor)
    {
        // Recoloured from anywhere (pad strip, paste, load): the colour button shows it too.
        padColour = SeqLanes::readPadColour (padTree);
        // The button follows the pad in either mode, while the call below changes the other
        // controls only if they use pad colours or the skin colour is not yet in place.
        colourButton.setAccentColour (padColour);
        applyControlColour (false);
    }
}
