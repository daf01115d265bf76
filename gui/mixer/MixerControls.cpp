/*
 * Keeps four toggle buttons and the state trees behind them in step. The constructor reads the
 * stored values into the buttons, then attaches the click handlers and finally the listeners.
 * Clicks write to the app state or the preferences, and valueTreePropertyChanged() carries changes
 * back to the buttons without notification, so no update loops round.
 */
#include "gui/mixer/MixerControls.h"
#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"

MixerControls::MixerControls (RimbaltoAudioProcessor& p, InfoLabel& info)
    : appState (p.getAppState()), prefTree (p.getPrefTree()), background (p.skinManager),
      wide (p, &info, "", 0, BinaryData::MixerWideViewIcon_svg, BinaryData::MixerWideViewIcon_svgSize),
      narrow (p, &info, "", 0, BinaryData::MixerNarrowViewIcon_svg, BinaryData::MixerNarrowViewIcon_svgSize),
      sync (p, &info, "", 0, BinaryData::MixerSyncToPadsViewIcon_svg, BinaryData::MixerSyncToPadsViewIcon_svgSize),
      buses (p, &info, "", 0, BinaryData::MixerBusesViewIcon_svg, BinaryData::MixerBusesViewIcon_svgSize)
{
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);

    const int layout = (int) appState.getProperty (StateIds::guiActiveMixerLayout, 0);
    const std::initializer_list<std::pair<SvgButton*, const char*>> buttons {
        { &wide, "Wide Layout" }, { &narrow, "Narrow Layout" }, { &sync, "Sync to Pads Group View" }, { &buses, "View Buses" } };
    for (auto [button, function] : buttons)
    {
        // Each button flips its own state before onClick runs, which is why the handlers below can
        // read getToggleState() as the new value.
        button->setClickingTogglesState (true);
        button->getProperties().set (StateIds::controlInfoObject, "MIXER");
        button->getProperties().set (StateIds::controlInfoFunc, function);
        button->setTooltip (function);
        addAndMakeVisible (button);
    }
    // Sharing one group id among buttons of the same parent makes wide and narrow exclude each
    // other, so a click on the one already on leaves it on.
    wide.setRadioGroupId (1006, juce::sendNotification);
    narrow.setRadioGroupId (1006, juce::sendNotification);
    // A stored layout other than 0 or 1 leaves both buttons off.
    wide.setToggleState (layout == 0, juce::dontSendNotification);
    narrow.setToggleState (layout == 1, juce::dontSendNotification);
    sync.setToggleState ((bool) prefTree.getProperty (StateIds::guiMixerSyncPadsView, false), juce::dontSendNotification);
    buses.setToggleState ((bool) prefTree.getProperty (StateIds::guiMixerViewBuses, false), juce::dontSendNotification);

    // The layout is written without excluding this listener. The callback then sets both buttons
    // again to the states they already have, which is harmless because it sends no notification.
    wide.onClick = [this] { appState.setProperty (StateIds::guiActiveMixerLayout, 0, nullptr); };
    narrow.onClick = [this] { appState.setProperty (StateIds::guiActiveMixerLayout, 1, nullptr); };
    sync.onClick = [this] { prefTree.setPropertyExcludingListener (this, StateIds::guiMixerSyncPadsView, sync.getToggleState(), nullptr); };
    buses.onClick = [this] { prefTree.setPropertyExcludingListener (this, StateIds::guiMixerViewBuses, buses.getToggleState(), nullptr); };

    prefTree.addListener (this);
    appState.addListener (this);
}

MixerControls::~MixerControls()
{
    // Both trees can outlive this component, so it must stop listening before its buttons are
    // destroyed.
    appState.removeListener (this);
    prefTree.removeListener (this);
}

void MixerControls::resized()
{
    background.setBounds (getLocalBounds());
    using Item = juce::FlexItem;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The weights add up to 11, and the empty items hold space between and below the buttons. With
    // 330 pixels of inner height each button gets 30, and the sync button starts 97.5 down. Adding
    // a button in place of an empty item of weight 1 leaves the others where they are.
    column.items = { Item().withFlex (0.25f), Item (wide).withFlex (1.0f), Item (narrow).withFlex (1.0f), Item().withFlex (1.0f),
                     Item (sync).withFlex (1.0f), Item().withFlex (0.25f), Item (buses).withFlex (1.0f), Item().withFlex (0.25f),
                     Item().withFlex (1.0f), Item().withFlex (0.25f), Item().withFlex (1.0f), Item().withFlex (3.0f) };
    // The inset comes from the width but is taken off all four sides: a bar of 40 by 334 has an
    // inset of 2 and a column of 36 by 330.
    const int inset = juce::roundToInt (0.05f * (float) getWidth());
    auto area = getLocalBounds();
    area = area.withSizeKeepingCentre (juce::jmax (0, area.getWidth() - 2 * inset), juce::jmax (0, area.getHeight() - 2 * inset));
    column.performLayout (area);
}

void MixerControls::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiActiveMixerLayout)
    {
        // Both buttons are set explicitly, so a value that is neither 0 nor 1 clears the pair here
        // just as it does in the constructor.
        const int layout = (int) appState.getProperty (property, 0);
        wide.setToggleState (layout == 0, juce::dontSendNotification);
        narrow.setToggleState (layout == 1, juce::dontSendNotification);
        return;
    }
    // Changes in the app state's other properties, or in child trees, end here.
    if (tree != prefTree)
        return;
    if (property == StateIds::guiMixerViewBuses)
        buses.setToggleState ((bool) prefTree.getProperty (property, false), juce::dontSendNotification);
    else if (property == StateIds::guiMixerSyncPadsView)
        sync.setToggleState ((bool) prefTree.getProperty (property, false), juce::dontSendNotification);
}
