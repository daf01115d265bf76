// Random input over the whole editor while audio plays: thousands of clicks (with modifiers),
// right-clicks, double-clicks, drags, wheels, keys, menu choices, page, tab, pad and dialog
// switches and size changes, drawn from a fixed seed, against the real editor over a kit of
// generated samples. Audio blocks run on a thread of their own the whole time; every block must
// stay free of allocations and never wait on a lock, and every sample finite, each step must end in bounded time, and the
// editor must still show its pages afterwards.
//
// Components, menus and pages are found generically (every showing component of the editor,
// every popup menu window, every component class that exposes a menu's build and handle
// functions, the "AppState" view keys), so pages that land later are covered without changes.
//
// The run is short in the suite; `make monkey` runs it long. Environment:
//   RIMBALTO_MONKEY_STEPS (default 700; 250 in sanitizer builds, which run several times
//   slower), RIMBALTO_MONKEY_SEED (default 20261218), RIMBALTO_MONKEY_STEP_SECONDS (the least
//   step limit: 60, 600 in sanitizer builds; a run whose steps are slow gives each step
//   StepWatchdog::paceFactor times its slowest step so far, and under CTest no step runs into
//   the test's own time limit).
// A failure names the seed and the step; replay it with the same two values.
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>
#include <execinfo.h>
#include <unistd.h>

#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"
#include "support/StepWatchdog.h"
#include "core/StateIds.h"
#include "gui/editor/MainControlsComp.h"
#include "gui/editor/PreferencesMidiTab.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/ButtonExtra.h"
#include "gui/kit/CallOutPopup.h"
#include "gui/kit/SliderBase.h"
#include "gui/pads/MidiPadsComp.h"
#include "gui/sequencer/SeqRowEditorComp.h"

// A step that takes longer than the step limit is taken for a hang. Under ThreadSanitizer one
// frame of the pad page can outlast JUCE's timer period, and a message drain then runs on for
// minutes before a step gets its turn again; on a busy machine for longer still, which the
// watchdog's limit follows (it grows with the slowest step of the run).
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
constexpr int defaultSteps = 250;
constexpr int defaultStepSeconds = 600;
constexpr bool sanitized = true;    // the sanitizer's own crash report names the place
#else
constexpr int defaultSteps = 700;
constexpr int defaultStepSeconds = 60;
constexpr bool sanitized = false;
#endif

namespace
{
// A crash names the seed and the step too: the handler prints them and lets the signal end
// the process as it would have.
std::atomic<int> crashSeed { 0 }, crashStep { -1 };

void reportCrash (int signalNumber)
{
    char text[128];
    const int length = std::snprintf (text, sizeof (text), "Editor stress: signal %d at step %d: seed %d\n",
                                      signalNumber, crashStep.load(), crashSeed.load());
    if (length > 0)
        [[maybe_unused]] auto written = write (2, text, (size_t) length);
    void* frames[64];
    backtrace_symbols_fd (frames, backtrace (frames, 64), 2);   // addresses for addr2line
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

int environmentInt (const char* name, int fallback)
{
    if (const char* value = std::getenv (name); value != nullptr && *value != 0)
        return juce::String (value).getIntValue();
    return fallback;
}

// Plays blocks on its own thread, as a host's audio thread does, with notes on the kit's pads.
class AudioThread
{
public:
    AudioThread (RimbaltoAudioProcessor& p, int blockSize, int seed)
        : processor (p), buffer (p.getTotalNumOutputChannels(), blockSize), random (seed)
    {
        midi.ensureSize (8192);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        shouldStop = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> currentStep { -1 };
    std::atomic<long> blocks { 0 };
    std::atomic<int> firstAllocationStep { -1 }, firstLockStep { -1 }, firstNonFiniteStep { -1 };
    std::atomic<float> peak { 0.0f };

private:
    void run()
    {
        while (! shouldStop)
        {
            midi.clear();
            if (random.nextInt (6) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (12), (juce::uint8) (1 + random.nextInt (127))), 0);
            if (random.nextInt (9) == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + random.nextInt (12)), 1);
            buffer.clear();

            long allocations = 0, locks = 0;
            {
                RealtimeGuard guard;
                processor.processBlock (buffer, midi);
                allocations = guard.allocations();
                locks = guard.waitedLocks();
            }
            if (allocations > 0 && firstAllocationStep.load() < 0)
                firstAllocationStep = std::max (0, currentStep.load());
            if (locks > 0 && firstLockStep.load() < 0)
                firstLockStep = std::max (0, currentStep.load());

            float blockPeak = 0.0f;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float s = buffer.getSample (ch, i);
                    if (! std::isfinite (s))
                    {
                        if (firstNonFiniteStep.load() < 0)
                            firstNonFiniteStep = std::max (0, currentStep.load());
                    }
                    else
                        blockPeak = std::max (blockPeak, std::abs (s));
                }
            if (blockPeak > peak.load())
                peak = blockPeak;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    RimbaltoAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::Random random;
    std::atomic<bool> shouldStop { false };
    std::thread thread;
};

// Every enabled item id of a menu and its submenus.
void collectItemIds (const juce::PopupMenu& menu, juce::Array<int>& ids)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectItemIds (*item.subMenu, ids);
        else if (item.isEnabled && item.itemID != 0 && ! item.isSeparator && ! item.isSectionHeader)
            ids.add (item.itemID);
    }
}

int randomItemOf (const juce::PopupMenu& menu, juce::Random& random)
{
    juce::Array<int> ids;
    collectItemIds (menu, ids);
    return ids.isEmpty() ? 0 : ids[random.nextInt (ids.size())];
}

const juce::KeyPress& randomKey (juce::Random& random)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    static const K keys[] = {
        K (K::spaceKey), K (K::returnKey), K (K::escapeKey), K (K::deleteKey), K (K::backspaceKey),
        K (K::upKey), K (K::downKey), K (K::leftKey), K (K::rightKey), K (K::tabKey), K (K::homeKey),
        K (K::endKey), K (K::pageUpKey), K (K::pageDownKey),
        K ('z', M::ctrlModifier, 0), K ('z', M::ctrlModifier | M::shiftModifier, 0), K ('y', M::ctrlModifier, 0),
        K ('c', M::ctrlModifier, 0), K ('v', M::ctrlModifier, 0), K ('x', M::ctrlModifier, 0),
        K ('a', M::ctrlModifier, 0), K ('s', M::ctrlModifier, 0), K ('d', M::ctrlModifier, 0),
        K ('a', {}, 'a'), K ('1', {}, '1'), K ('-', {}, '-'), K ('.', {}, '.'), K ('m', {}, 'm'),
        K (K::upKey, M::shiftModifier, 0), K (K::rightKey, M::ctrlModifier, 0)
    };
    return keys[random.nextInt ((int) std::size (keys))];
}

juce::ModifierKeys randomModifiers (juce::Random& random)
{
    using M = juce::ModifierKeys;
    static const int choices[] = { 0, 0, 0, M::ctrlModifier, M::shiftModifier, M::altModifier,
                                   M::ctrlModifier | M::shiftModifier, M::ctrlModifier | M::altModifier };
    return M (choices[random.nextInt ((int) std::size (choices))]);
}

juce::Point<int> randomPointIn (juce::Component& c, juce::Random& random)
{
    return { random.nextInt (juce::jmax (1, c.getWidth())), random.nextInt (juce::jmax (1, c.getHeight())) };
}

template <typename ComponentType>
ComponentType* randomShowing (GuiDriver& gui, juce::Random& random)
{
    std::vector<ComponentType*> showing;
    for (auto* c : gui.findAll ([] (juce::Component& comp) { return comp.isShowing() && dynamic_cast<ComponentType*> (&comp) != nullptr; }))
        showing.push_back (dynamic_cast<ComponentType*> (c));
    return showing.empty() ? nullptr : showing[(size_t) random.nextInt ((int) showing.size())];
}

class EditorStressTest : public ProcessorFixture
{
protected:
    void loadKit()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("stress-kit");
        for (int pad = 0; pad < 12; ++pad)
        {
            const auto length = 2400 + 1200 * (pad % 5);
            auto sine = makeSine (110.0 * (pad + 1), 48000.0, length, 0.25f + 0.05f * (float) (pad % 4));
            std::vector<std::vector<float>> channels { sine };
            if (pad % 3 == 0)
                channels.push_back (makeSine (90.0 * (pad + 1), 48000.0, length, 0.3f));
            juce::Array<juce::File> files { writeTestWav (folder.getChildFile ("hit" + juce::String (pad) + ".wav"), channels, 48000.0, 24) };
            if (pad % 4 == 1)
                files.add (writeTestWav (folder.getChildFile ("soft" + juce::String (pad) + ".wav"), { makeSine (220.0, 48000.0, 1800, 0.1f) }, 44100.0, 16));
            processor->loadSaveManager.addLayersToPad (pad, files);
        }
        const auto loaded = [&]
        {
            for (int pad = 0; pad < 12; ++pad)
                if (processor->padsManager.getPad (pad)->getNumLayers() == 0 || processor->padsManager.getPad (pad)->isBusy (false))
                    return false;
            return true;
        };
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! loaded() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (10);
        ASSERT_TRUE (loaded());
    }

    // One menu the editor's components build and handle, chosen at random and answered with a
    // random enabled item, exactly as the popup's callback would.
    void chooseFromComponentMenu (GuiDriver& gui, juce::Random& random)
    {
        switch (random.nextInt (8))
        {
            case 0:
                if (auto* editor = gui.editorAs<RimbaltoAudioProcessorEditor>())
                    if (auto id = randomItemOf (editor->buildMainMenu (false), random); id != 0)
                        editor->handleMainMenuChoice (id);
                break;
            case 1:
                if (auto* editor = gui.editorAs<RimbaltoAudioProcessorEditor>())
                    if (auto id = randomItemOf (editor->buildMakerLogoMenu(), random); id != 0)
                        editor->handleMakerLogoMenuChoice (id);
                break;
            case 2:
                if (auto* grid = randomShowing<MidiPadsComp> (gui, random))
                {
                    const int pad = random.nextInt (64);
                    if (auto id = randomItemOf (grid->buildContextMenu (pad), random); id != 0)
                        grid->handleContextMenuChoice (pad, id);
                }
                break;
            case 3:
                if (auto* slider = randomShowing<SliderBase> (gui, random))
                    if (auto id = randomItemOf (slider->buildPopupMenu(), random); id != 0)
                        slider->handlePopupChoice (id);
                break;
            case 4:
                if (auto* button = randomShowing<ButtonExtra> (gui, random))
                    if (auto id = randomItemOf (button->buildMidiLearnMenu(), random); id != 0)
                        button->handleMidiLearnChoice (id);
                break;
            case 5:
                if (auto* group = randomShowing<PadsGroupButton> (gui, random))
                    if (auto id = randomItemOf (group->buildPopupMenu(), random); id != 0)
                        group->handlePopupMenuChoice (id);
                if (auto* controls = randomShowing<MainControlsComp> (gui, random))
                    if (auto id = randomItemOf (controls->buildTriggerMapsMenu(), random); id != 0)
                        controls->handleTriggerMapsChoice (id);
                break;
            case 6:
                if (auto* rowEditor = randomShowing<SeqRowEditorComp> (gui, random))
                    if (auto id = randomItemOf (rowEditor->buildMenu(), random); id != 0)
                        rowEditor->handleMenuChoice (id);
                break;
            default:
                if (auto* midiTab = randomShowing<PreferencesMidiTab> (gui, random))
                    if (auto id = randomItemOf (midiTab->buildMidiCcMapMenu(), random); id != 0)
                        midiTab->handleMidiCcMapChoice (id);
                break;
        }
    }

    // A popup menu that a click opened: walked with its own keys and chosen, or dismissed.
    static void answerOpenMenu (GuiDriver& gui, juce::Random& random)
    {
        auto menus = gui.openMenus();
        if (menus.empty())
            return;
        auto* menu = menus.back();
        const juce::Component::SafePointer<juce::Component> safe (menu);
        if (random.nextInt (4) == 0)
        {
            menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            return;
        }
        for (int i = random.nextInt (12); --i >= 0 && safe != nullptr;)
            safe->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        if (safe != nullptr)
            safe->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // The view keys of "AppState": pages, tabs, the browser, the active pad and layouts, dialogs.
    void switchView (juce::Random& random)
    {
        auto& app = processor->getAppState();
        switch (random.nextInt (9))
        {
            case 0:  app.setProperty (StateIds::guiActivePage, random.nextInt (2), nullptr); break;
            case 1:
            case 2:  app.setProperty (StateIds::guiActiveBottomTab, random.nextInt (5), nullptr); break;
            case 3:  app.setProperty (StateIds::guiBrowserActive, random.nextBool(), nullptr); break;
            case 4:  app.setProperty (StateIds::guiActivePad, random.nextInt (64), nullptr); break;
            case 5:  app.setProperty (StateIds::guiActivePadsLayout, random.nextInt (6), nullptr); break;
            case 6:  app.setProperty (StateIds::guiLoadkitDialogToggle, random.nextBool(), nullptr); break;
            case 7:  app.setProperty (StateIds::guiAboutPageToggle, false, nullptr); break;
            default: app.setProperty (StateIds::guiActiveBus, random.nextInt (4), nullptr); break;
        }
    }
};
} // namespace

TEST_F (EditorStressTest, RandomInputOverEveryPageTabAndDialogWhileAudioPlays)
{
    const int seed = environmentInt ("RIMBALTO_MONKEY_SEED", 20261218);
    const int steps = environmentInt ("RIMBALTO_MONKEY_STEPS", defaultSteps);
    SCOPED_TRACE ("seed " + std::to_string (seed));

    crashSeed = seed;
    if (! sanitized)
        for (const int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL })
            std::signal (signalNumber, reportCrash);

    loadKit();
    CallOutPopupCallback::setForegroundCheckForTesting ([] { return true; });
    processor->getAppState().setProperty (StateIds::guiSizeHeight, 750, nullptr);

    auto gui = std::make_unique<GuiDriver> (*processor);
    gui->cancelChoosers();

    juce::Random random (seed);
    auto audio = std::make_unique<AudioThread> (*processor, blockSize, seed + 1);
    StepWatchdog watchdog ("Editor stress, seed " + std::to_string (seed),
                           std::chrono::seconds (environmentInt ("RIMBALTO_MONKEY_STEP_SECONDS", defaultStepSeconds)),
                           StepWatchdog::testDeadline());

    static const char* const actionNames[] = { "click", "right-click", "double-click", "drag", "wheel",
                                               "key", "menu window", "component menu", "view switch",
                                               "hover", "reopen or resize", "chooser answer" };
    for (int step = 0; step < steps; ++step)
    {
        audio->currentStep = step;
        crashStep = step;
        const int roll = random.nextInt (100);
        const int action = roll < 28 ? 0 : roll < 36 ? 1 : roll < 41 ? 2 : roll < 51 ? 3 : roll < 58 ? 4
                         : roll < 68 ? 5 : roll < 76 ? 6 : roll < 84 ? 7 : roll < 94 ? 8 : roll < 97 ? 9
                         : roll < 99 ? 11 : 10;
        watchdog.stepStarted (step, actionNames[action]);

        auto showing = gui->findAll ([] (juce::Component& c) { return c.isShowing() && c.getWidth() > 0 && c.getHeight() > 0; });
        ASSERT_FALSE (showing.empty()) << "seed " << seed << " step " << step;
        auto& target = *showing[(size_t) random.nextInt ((int) showing.size())];
        const auto at = randomPointIn (target, random);

        switch (action)
        {
            case 0:  gui->click (target, randomModifiers (random), at); break;
            case 1:  gui->rightClick (target, randomModifiers (random), at); break;
            case 2:  gui->doubleClick (target, randomModifiers (random), at); break;
            case 3:  gui->dragTo (target, at, at + juce::Point<int> (random.nextInt ({ -300, 300 }), random.nextInt ({ -200, 200 })),
                                  randomModifiers (random), 2 + random.nextInt (8));
                     break;
            case 4:  gui->wheel (target, (random.nextFloat() - 0.5f) * 2.0f, randomModifiers (random), at); break;
            case 5:  if (random.nextBool()) gui->pressKeyOn (target, randomKey (random)); else gui->pressKey (randomKey (random)); break;
            case 6:  answerOpenMenu (*gui, random); break;
            case 7:  chooseFromComponentMenu (*gui, random); break;
            case 8:  switchView (random); break;
            case 9:  gui->moveTo (target, at); break;
            case 11: {
                // A chooser that a click opened gets a file of the kit next time, or a cancel.
                const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("stress-kit");
                if (random.nextBool())
                    gui->answerChoosersWith ({ folder.getChildFile ("hit" + juce::String (random.nextInt (12)) + ".wav") });
                else
                    gui->cancelChoosers();
                break;
            }
            default:
                if (random.nextBool())
                    gui->reopenEditor();
                else
                {
                    static const int heights[] = { 375, 750, 1125 };
                    processor->getAppState().setProperty (StateIds::guiSizeHeight, heights[random.nextInt (3)], nullptr);
                }
                break;
        }

        gui->pump (step % 40 == 0 ? 30 : 2);

        ASSERT_LT (audio->firstAllocationStep.load(), 0) << "the audio thread allocated: seed " << seed << " step " << audio->firstAllocationStep.load();
        ASSERT_LT (audio->firstLockStep.load(), 0) << "the audio thread waited on a lock: seed " << seed << " step " << audio->firstLockStep.load();
        ASSERT_LT (audio->firstNonFiniteStep.load(), 0) << "a non-finite sample: seed " << seed << " step " << audio->firstNonFiniteStep.load();
    }

    juce::PopupMenu::dismissAllActiveMenus();
    gui->pump (30);
    const auto blocksBefore = audio->blocks.load();
    gui->pump (60);
    EXPECT_GT (audio->blocks.load(), blocksBefore) << "audio stopped flowing: seed " << seed;
    EXPECT_GT (audio->peak.load(), 0.01f) << "the kit never sounded: seed " << seed;
    audio->stop();
    EXPECT_LT (audio->firstAllocationStep.load(), 0) << "seed " << seed;
    EXPECT_LT (audio->firstLockStep.load(), 0) << "seed " << seed;
    EXPECT_LT (audio->firstNonFiniteStep.load(), 0) << "seed " << seed;

    // The editor still answers: both pages show again.
    auto& app = processor->getAppState();
    app.setProperty (StateIds::guiAlertPopupText, juce::String(), nullptr);
    app.setProperty (StateIds::guiActivePage, 0, nullptr);
    gui->pump (30);
    auto* grid = gui->findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    EXPECT_TRUE (grid->isShowing()) << "seed " << seed;

    gui.reset();
    CallOutPopupCallback::setForegroundCheckForTesting (nullptr);
    if (! sanitized)
        for (const int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL })
            std::signal (signalNumber, SIG_DFL);
}
