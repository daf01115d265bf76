/*
 * Builds and lays out the sends and master page and ties two of its parts to the state trees. The
 * graph box writes its choice into the sends tree, and valueTreePropertyChanged() brings outside
 * changes back into the box. A change of the active bus moves the arrow through placeArrow(),
 * which relies on bounds that resized() has worked out. updatePolling() switches the bus meters'
 * poll according to whether the page is showing.
 */
#include "gui/mixer/MasterSendsComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "gui/kit/InfoLabel.h"

MasterSendsComp::MasterSendsComp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : appState (p.getAppState()), sendsTree (p.masterSendsManager.getSendsTree()), background (p, false),
      arrow (p.skinManager), busesMixer (p, info, true),
      distortion (p, info, ControlType::Bus), filter (p, info, ControlType::Bus),
      compressor (p, info, ControlType::Bus), transient (p, info, ControlType::Bus),
      graphBox (p.getAppState(), &info)
{
    setName ("Sends / Master");
    setLookAndFeel (&p.lookAndFeel);
    sendsTree.addListener (this);
    // The strips and dividers are held by pointer and must exist before the addAndMakeVisible
    // calls and resized() dereference them.
    for (int i = 0; i < 2; ++i)
        sends[(size_t) i] = std::make_unique<SendComp> (p, info, i);
    for (auto& line : dividers)
        line = std::make_unique<DividerLine> (0.7f, 1);

    sendsTitle.setText ("SENDS", juce::dontSendNotification);
    busFxTitle.setText ("BUS FX", juce::dontSendNotification);

    addAndMakeVisible (background);
    addAndMakeVisible (arrow);
    for (auto& line : dividers)
        addAndMakeVisible (*line);
    for (auto& send : sends)
        addAndMakeVisible (*send);
    addAndMakeVisible (sendsTitle);
    addAndMakeVisible (busFxTitle);
    addAndMakeVisible (busesMixer);
    addAndMakeVisible (distortion);
    addAndMakeVisible (filter);
    addAndMakeVisible (compressor);
    addAndMakeVisible (transient);

    graphBox.getProperties().set (StateIds::controlInfoFunc, "Processing Graph Type");
    graphBox.addItem ("Parallel", 1);
    graphBox.addItem ("Serial", 2);
    graphBox.onChange = [this, &info]
    {
        // The tree stores the item index, not the item id: 0 for Parallel and 1 for Serial. An
        // index of -1 means nothing is selected and must not be written.
        const int choice = graphBox.getSelectedItemIndex();
        if (choice < 0)
            return;
        // Leaves this component's own listener out, since the box already shows the choice.
        sendsTree.setPropertyExcludingListener (this, StateIds::Graph, choice, nullptr);
        info.showInfo (graphBox.getControlInfo());
    };
    graphBox.getProperties().set (StateIds::controlInfoObject, "SENDS");
    addAndMakeVisible (graphBox);
    // onChange is already attached, so the stored choice is set without notification; otherwise
    // opening the page would write to the tree and show the info text. The clamp keeps a stray
    // stored number on one of the two items.
    graphBox.setSelectedItemIndex (juce::jlimit (0, 1, (int) sendsTree.getProperty (StateIds::Graph, 0)), juce::dontSendNotification);
    appState.addListener (this);
}

MasterSendsComp::~MasterSendsComp()
{
    appState.removeListener (this);
    sendsTree.removeListener (this);
    busesMixer.setPolling (false);
    // Drops the pointer to the processor's look and feel before the component goes away.
    setLookAndFeel (nullptr);
}

void MasterSendsComp::updatePolling()
{
    busesMixer.setPolling (isShowing());
}

void MasterSendsComp::resized()
{
    const float H = (float) getHeight();
    background.setBounds (getLocalBounds());
    auto area = getLocalBounds();
    auto band = area.removeFromTop (juce::roundToInt (0.125f * H));
    // With a height of 400 the band is 50 high and the inset 9, which leaves a centred title row
    // of 32.
    const int inset = juce::roundToInt (0.175f * (float) band.getHeight());
    band = band.withSizeKeepingCentre (band.getWidth(), juce::jmax (0, band.getHeight() - 2 * inset));

    using Item = juce::FlexItem;
    // These two are never shown. They only stand in the flex rows so that their resulting bounds
    // can be read back afterwards.
    juce::Component arrowSlot, effectsArea;
    juce::FlexBox top;
    // The weights add up to 66, so the arrow slot starts at 18.25 / 66, about 27.7% of the width.
    // In the row below, the bus strips start at 25.3 / 101, about 25%, and take about 5% each,
    // which puts the slot's left edge near the middle of the first strip. Changing weights in one
    // row shifts this match.
    top.items = { Item().withFlex (0.25f), Item (sendsTitle).withFlex (3.0f), Item (graphBox).withFlex (3.5f), Item().withFlex (11.5f),
                  Item (arrowSlot).withFlex (16.0f), Item (busFxTitle).withFlex (31.75f) };
    top.performLayout (band);

    juce::FlexBox row;
    row.items = { Item (*sends[0]).withFlex (12.6f), Item (*dividers[0]).withFlex (0.1f), Item (*sends[1]).withFlex (12.6f),
                  Item (busesMixer).withFlex (25.25f), Item().withFlex (0.15f), Item (effectsArea).withFlex (50.3f) };
    row.performLayout (area);

    const auto effects = effectsArea.getBounds();
    const int effectsHeight = juce::roundToInt (0.98f * (float) effects.getHeight());
    juce::FlexBox fx;
    fx.items = { Item (distortion).withFlex (11.5f), Item (*dividers[1]).withFlex (0.1f), Item (filter).withFlex (15.5f),
                 Item (*dividers[2]).withFlex (0.1f), Item (compressor).withFlex (11.5f), Item (*dividers[3]).withFlex (0.1f),
                 Item (transient).withFlex (11.5f) };
    // The panels take the lower 98% of their area: with 350 available they are 343 high and leave
    // 7 free above.
    fx.performLayout (effects.withTop (effects.getBottom() - effectsHeight));

    arrowArea = arrowSlot.getBounds().toFloat();
    // Comes last because it needs both arrowArea and the width the row layout gave busesMixer.
    placeArrow();
}

// The strips stand bus 1, bus 2, bus 3, bus 4, master: the line starts above the active one.
void MasterSendsComp::placeArrow()
{
    const int active = (int) appState.getProperty (StateIds::guiActiveBus, 0);
    // Anything outside 1 to 4, including the default 0, counts as the master in the fifth place.
    // Bus 3 gives slot 2, so with a mixer 250 wide the line starts 100 pixels further right.
    const int slot = active >= 1 && active <= 4 ? active - 1 : 4;
    const float step = 0.2f * (float) busesMixer.getWidth();
    const float x = arrowArea.getX() + (float) slot * step;
    // The right end stays fixed and only the left end moves, so the line gets shorter for later
    // strips.
    const int left = juce::roundToInt (x), right = juce::roundToInt (arrowArea.getRight());
    arrow.setBounds (left, juce::roundToInt (arrowArea.getY()), juce::jmax (0, right - left), juce::roundToInt (arrowArea.getHeight()));
}

void MasterSendsComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Listeners also hear changes in a tree's children, so the tree is compared as well as the
    // property.
    if (tree == appState && property == StateIds::guiActiveBus)
        placeArrow();
    else if (tree == sendsTree && property == StateIds::Graph)
        graphBox.setSelectedItemIndex (juce::jlimit (0, 1, (int) sendsTree.getProperty (StateIds::Graph, 0)), juce::dontSendNotification);
}
