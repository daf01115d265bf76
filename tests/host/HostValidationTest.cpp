// The built plug-ins, loaded the way a DAW loads them: the VST3 bundle and the VST2 library go
// through JUCE's plug-in hosting, and every test runs for both formats. The test never links
// the instrument's code; it only sees what a host sees.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "../support/StepWatchdog.h"

void installForgivingXErrorHandler();   // WindowManagerAtoms.cpp
bool xClickAt (int screenX, int screenY);   // XInput.cpp
bool xMoveTo (int screenX, int screenY);
bool xScreenSize (int& width, int& height);
long xPixelAt (int screenX, int screenY);
unsigned long xTopLevelWindowAt (int screenX, int screenY);
std::string xWindowName (unsigned long window);

// The VST2 interface as the test's own host is built with (tests/host/CMakeLists.txt), for
// reading the plug-in's pins directly.
namespace Vst2
{
#include "pluginterfaces/vst2.x/aeffectx.h"
}

namespace
{
constexpr int numInstrumentParameters = 3406;
constexpr int numOutputBuses = 16;

enum class Format { vst3, vst2 };

std::string formatName (Format format) { return format == Format::vst3 ? "VST3" : "VST2"; }
void PrintTo (Format format, std::ostream* out) { *out << formatName (format); }

juce::String pluginPath (Format format)
{
    if (format == Format::vst2)
        return RIMBALTO_VST2_BINARY;
    // The library sits in <bundle>/Contents/<architecture>/; hosts are given the bundle.
    return juce::File (RIMBALTO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::VSTPluginFormat>();
}

// The hosted editor checks' hang watch: every turn of the host's loop is a step of a
// StepWatchdog, so a loop that the plug-in keeps from returning (its editor's frames holding the
// message thread) is reported with the check's phase and how long the plug-in had held the loop
// before, instead of being left to CTest's limit.
class HostLoopWatch
{
public:
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    static constexpr int floorSeconds = 240;
   #else
    static constexpr int floorSeconds = 60;
   #endif

    explicit HostLoopWatch (const std::string& check)
        : watchdog (check, std::chrono::seconds (floorSeconds), StepWatchdog::testDeadline())
    {
        current = this;
    }

    ~HostLoopWatch()   { current = nullptr; }

    // What the check does now (the scale, the page, the size), for the report.
    void setPhase (juce::String newPhase)   { phase = std::move (newPhase); }

    static void loopStarted (int milliseconds)
    {
        if (current == nullptr)
            return;
        current->watchdog.stepStarted (current->turns++, (current->phase + ", a turn of the host's loop of " + juce::String (milliseconds)
                                                          + " ms; the longest the plug-in held the loop past a turn so far: "
                                                          + juce::String (juce::roundToInt (current->longestHoldMs)) + " ms").toStdString());
    }

    static void loopReturned (double heldMs)
    {
        if (current != nullptr)
            current->longestHoldMs = std::max (current->longestHoldMs, heldMs);
    }

    double getLongestHoldMs() const   { return longestHoldMs; }

private:
    static inline HostLoopWatch* current = nullptr;
    StepWatchdog watchdog;
    juce::String phase { "start" };
    int turns = 0;
    double longestHoldMs = 0.0;
};

// Where two states differ, as the first path into their trees whose properties or children
// differ (states are value trees as the plug-in writes them; a block that is none is named so).
juce::String firstDifference (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    const auto a = juce::ValueTree::readFromData (expected.getData(), expected.getSize());
    const auto b = juce::ValueTree::readFromData (actual.getData(), actual.getSize());
    if (! a.isValid() || ! b.isValid())
        return "the states are " + juce::String (expected.getSize()) + " and " + juce::String (actual.getSize()) + " bytes, not both value trees";

    std::function<juce::String (const juce::ValueTree&, const juce::ValueTree&, const juce::String&)> compare;
    compare = [&compare] (const juce::ValueTree& x, const juce::ValueTree& y, const juce::String& path) -> juce::String
    {
        const auto here = path + "/" + x.getType().toString();
        if (x.getType() != y.getType())
            return here + ": the other state has " + y.getType().toString();
        const auto kind = [] (const juce::var& v) { return v.isInt() ? "int" : v.isInt64() ? "int64" : v.isBool() ? "bool" : v.isDouble() ? "double"
                                                          : v.isString() ? "string" : v.isBinaryData() ? "binary" : "other"; };
        for (int i = 0; i < juce::jmax (x.getNumProperties(), y.getNumProperties()); ++i)
        {
            const auto name = i < x.getNumProperties() ? x.getPropertyName (i) : y.getPropertyName (i);
            if (! x.hasProperty (name) || ! y.hasProperty (name) || x[name] != y[name])
                return here + "." + name.toString() + ": \"" + x[name].toString().substring (0, 80) + "\" then \""
                       + y[name].toString().substring (0, 80) + "\"";
            if (i >= y.getNumProperties() || y.getPropertyName (i) != name)
                return here + ": property " + juce::String (i) + " is " + name.toString() + " then "
                       + (i < y.getNumProperties() ? y.getPropertyName (i).toString() : juce::String ("none"));
            // Exactly: a var finds doubles within an epsilon equal, and -0 equal to 0.
            const double dx = x[name], dy = y[name];
            if (x[name].isDouble() && y[name].isDouble() && std::memcmp (&dx, &dy, sizeof (double)) != 0)
                return here + "." + name.toString() + ": " + juce::String (dx, 17) + " then " + juce::String (dy, 17);
            if (juce::String (kind (x[name])) != kind (y[name]))
                return here + "." + name.toString() + ": " + kind (x[name]) + " " + x[name].toString().substring (0, 40)
                       + " then " + kind (y[name]) + " " + y[name].toString().substring (0, 40);
        }
        if (x.getNumChildren() != y.getNumChildren())
            return here + ": " + juce::String (x.getNumChildren()) + " children then " + juce::String (y.getNumChildren());
        for (int i = 0; i < x.getNumChildren(); ++i)
            if (auto found = compare (x.getChild (i), y.getChild (i), here + "[" + juce::String (i) + "]"); found.isNotEmpty())
                return found;
        return {};
    };
    const auto found = compare (a, b, {});
    if (found.isNotEmpty())
        return found;
    size_t at = 0;
    while (at < expected.getSize() && at < actual.getSize() && expected[at] == actual[at])
        ++at;
    return "the trees hold the same; the " + juce::String (expected.getSize()) + " and " + juce::String (actual.getSize())
           + " bytes differ from byte " + juce::String ((juce::int64) at) + ": "
           + juce::String::toHexString ((const char*) expected.getData() + (at > 48 ? at - 48 : 0), 64) + " then "
           + juce::String::toHexString ((const char*) actual.getData() + (at > 48 ? at - 48 : 0), 64);
}

void pumpMessages (int milliseconds)
{
    HostLoopWatch::loopStarted (milliseconds);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    HostLoopWatch::loopReturned (juce::Time::getMillisecondCounterHiRes() - start - milliseconds);
}

// Pumps messages until the condition holds; false when it still does not after the time given.
// A loaded machine may take long to paint or answer: waits are for effects, not fixed times.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages (10);
    }
    return true;
}

// Runs every message posted so far.
void drainMessages()
{
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    pumpUntil ([reached] { return reached->load(); }, 20000);
}

void collectEmbeddings (juce::Component& parent, std::vector<juce::XEmbedComponent*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
            found.push_back (embedding);
        collectEmbeddings (*child, found);
    }
}

// Closes a plug-in window as a host built on JUCE's X11 embedding must: the embedding posts a
// deferred call holding a bare pointer to itself for every ConfigureNotify of the plug-in's
// window (each resize), and a call still queued when the window is deleted runs on freed memory.
// So the plug-in's window is detached first (no further calls are posted), the calls already
// posted run, and only then does the window go.
void closeHostedEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    std::vector<juce::XEmbedComponent*> embeddings;
    collectEmbeddings (*editor, embeddings);
    for (auto* embedding : embeddings)
        embedding->removeClient();
    drainMessages();
    editor.reset();
}

// Counts samples a host must never receive: NaN, infinity and subnormal values.
struct OutputCheck
{
    long notFinite = 0;
    long subnormal = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* data = buffer.getReadPointer (ch);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = data[i];
                if (! std::isfinite (x))
                    ++notFinite;
                else if (x != 0.0f && std::fabs (x) < FLT_MIN)
                    ++subnormal;
                else
                    peak = std::max (peak, std::fabs (x));
            }
        }
    }

    bool clean() const { return notFinite == 0 && subnormal == 0; }
};

std::ostream& operator<< (std::ostream& out, const OutputCheck& check)
{
    return out << check.notFinite << " non-finite and " << check.subnormal << " subnormal samples";
}

// Notes on and off on the pad notes, spread over the block, from a seeded generator.
void addNotes (juce::MidiBuffer& midi, int numSamples, std::mt19937& random)
{
    std::uniform_int_distribution<int> note (24, 99), velocity (1, 127), position (0, juce::jmax (0, numSamples - 1));
    for (int i = 0; i < 4; ++i)
    {
        const int n = note (random);
        midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) velocity (random)), position (random));
        midi.addEvent (juce::MidiMessage::noteOff (1, note (random)), position (random));
    }
}

// Parameters JUCE's VST3 wrapper adds on its own: the bypass switch, and 130 controllers per
// MIDI channel (CC 0-127, aftertouch, pitch bend) through which VST3 hosts pass MIDI controllers.
bool isAddedByFormat (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter)
{
    return &parameter == instance.getBypassParameter() || parameter.getName (64).startsWith ("MIDI CC ");
}

// A host thread that sets every parameter of the instrument near one end of its range or the
// other, takes and restores states (a VST3 on the message thread, which the host waits for, as
// JUCE's VST3 hosting requires) and reads the values back, noting the first read of each
// parameter that is not what the host set. run() pumps the message thread meanwhile.
struct HostThreadStates
{
    HostThreadStates (juce::AudioPluginInstance& instanceToUse, Format format)
        : instance (instanceToUse), onMessageThread (format == Format::vst3)
    {
        for (auto* parameter : instance.getParameters())
            if (! isAddedByFormat (instance, *parameter))
                own.push_back (parameter);
        departures.resize (own.size());
    }

    // A value near the end of the range away from the default, or (other) near the end nearest
    // it. Between the steps of a switch, as automation curves and validators set them: the
    // host reads back what it set.
    float valueOf (size_t i, bool other) const
    {
        const float away = own[i]->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
        return other ? 1.0f - away : away;
    }

    void setAll (bool other)
    {
        for (size_t i = 0; i < own.size(); ++i)
            own[i]->setValue (valueOf (i, other));
    }

    void onStateThread (const std::function<void()>& call)
    {
        if (! onMessageThread)
            return call();
        // Held by the message as well, which runs the call only if the wait has not given up on
        // it: one that comes later finds the event and a call it leaves alone, and one that had
        // begun is waited for, since it works on the caller's locals.
        struct Pending
        {
            std::function<void()> call;
            std::atomic<bool> taken { false };
            juce::WaitableEvent done;
        };
        auto pending = std::make_shared<Pending>();
        pending->call = call;
        juce::MessageManager::callAsync ([pending]
        {
            if (! pending->taken.exchange (true))
            {
                pending->call();
                pending->done.signal();
            }
        });
        if (! pending->done.wait (60000))
        {
            unanswered = true;
            if (pending->taken.exchange (true))
                pending->done.wait();
        }
    }

    juce::MemoryBlock getState()
    {
        juce::MemoryBlock state;
        onStateThread ([&] { instance.getStateInformation (state); });
        return state;
    }

    void setState (const juce::MemoryBlock& state)
    {
        onStateThread ([&] { instance.setStateInformation (state.getData(), (int) state.getSize()); });
    }

    void expectAll (bool other, const char* when)
    {
        for (size_t i = 0; i < own.size(); ++i)
        {
            const float value = own[i]->getValue();
            if (std::abs (value - valueOf (i, other)) > 1.0e-3f && ! departures[i].has_value())
                departures[i] = Departure { own[i]->getName (64), value, valueOf (i, other), when };
        }
        ++reads;
    }

    void expectAllFor (int milliseconds, bool other, const char* when)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            expectAll (other, when);
    }

    void run (const std::function<void()>& steps)
    {
        std::atomic<bool> finished { false };
        std::thread host ([&] { steps(); finished = true; });
        const bool done = pumpUntil ([&] { return finished.load(); }, 120000);
        host.join();
        EXPECT_TRUE (done);
    }

    void report() const
    {
        EXPECT_FALSE (unanswered) << "the message thread did not answer a state call";
        EXPECT_GT (reads, 1);
        int departed = 0;
        for (size_t i = 0; i < own.size(); ++i)
            if (departures[i].has_value() && ++departed <= 10)
                ADD_FAILURE() << "parameter " << i << " \"" << departures[i]->name << "\" read "
                              << departures[i]->value << " instead of " << departures[i]->wanted << " " << departures[i]->when;
        EXPECT_EQ (departed, 0);
    }

    struct Departure { juce::String name; float value, wanted; const char* when; };

    juce::AudioPluginInstance& instance;
    const bool onMessageThread;
    std::vector<juce::AudioProcessorParameter*> own;
    std::vector<std::optional<Departure>> departures;
    bool unanswered = false;
    long reads = 0;
};

class HostValidation : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = makeFormat (GetParam());
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, pluginPath (GetParam()));
        ASSERT_EQ (found.size(), 1) << "no plug-in found in " << pluginPath (GetParam());
        description = *found[0];
        plugin = load (sampleRate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
        pumpMessages (20);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int block)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, block);
        }
        return instance;
    }

    // Runs blocks of the given size with notes, checking every output sample.
    void runBlocks (juce::AudioPluginInstance& instance, int numBlocks, int numSamples, std::mt19937& random, OutputCheck& check)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), numSamples);
        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            midi.clear();
            addNotes (midi, numSamples, random);
            instance.processBlock (buffer, midi);
            check.add (buffer);
        }
    }

    void setRandomValues (juce::AudioPluginInstance& instance, std::mt19937& random)
    {
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        for (auto* parameter : instance.getParameters())
            if (! isAddedByFormat (instance, *parameter))
                parameter->setValue (value (random));
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    double sampleRate = 48000.0;
    int blockSize = 512;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// For a failing comparison of states: the instrument's own state sits in the VST2 program-bank
// chunk (or the VST3 component state) as a value tree starting with its type name; this lists
// the properties that differ.
juce::ValueTree findInstrumentTree (const juce::MemoryBlock& chunk)
{
    const juce::String typeName ("FullStateTree");
    const auto* bytes = static_cast<const char*> (chunk.getData());
    for (size_t i = 0; i + (size_t) typeName.length() < chunk.getSize(); ++i)
        if (std::memcmp (bytes + i, typeName.toRawUTF8(), (size_t) typeName.length() + 1) == 0)
            return juce::ValueTree::readFromData (bytes + i, chunk.getSize() - i);
    return {};
}

void listDifferences (const juce::ValueTree& a, const juce::ValueTree& b, juce::String& report, int& shown)
{
    for (int i = 0; i < a.getNumProperties() && shown < 10; ++i)
    {
        const auto name = a.getPropertyName (i);
        if (a[name] != b[name])
        {
            report << "\n  " << a.getType().toString() << " " << a.getProperty ("id").toString() << " " << name.toString()
                   << ": " << juce::String ((double) a[name], 9) << " became " << juce::String ((double) b[name], 9);
            ++shown;
        }
    }
    for (int i = 0; i < juce::jmin (a.getNumChildren(), b.getNumChildren()); ++i)
        listDifferences (a.getChild (i), b.getChild (i), report, shown);
}

// JUCE's VST3 host keeps the component's state base64-encoded inside an XML block.
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

juce::String describeDifference (Format format, const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    auto treeA = findInstrumentTree (format == Format::vst3 ? vst3ComponentState (a) : a);
    auto treeB = findInstrumentTree (format == Format::vst3 ? vst3ComponentState (b) : b);
    if (! treeA.isValid() || ! treeB.isValid())
        return " (no instrument state found)";
    juce::String report;
    int shown = 0;
    listDifferences (treeA, treeB, report, shown);
    return report;
}


TEST_P (HostValidation, IdentityBusesAndParameters)
{
    EXPECT_EQ (description.name, "Rimbalto2");
    EXPECT_EQ (description.manufacturerName, "Tavimora");
    // VST2 has only a version number, which JUCE's host shows with four parts.
    EXPECT_TRUE (description.version == "2.2.0" || description.version == "2.2.0.0") << description.version;
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "Rimbalto2");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    // Sixteen stereo outputs "Output 01" to "Output 16" and no audio input. VST2 has no buses:
    // a host pairs the pins by their stereo flag and speaker arrangement, and names each pair
    // after its first pin ("Output 01 L").
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2 * numOutputBuses);
    ASSERT_EQ (plugin->getBusCount (false), numOutputBuses);
    for (int bus = 0; bus < numOutputBuses; ++bus)
    {
        auto* output = plugin->getBus (false, bus);
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo()) << "output bus " << bus;
        EXPECT_TRUE (output->getName().startsWith ("Output " + juce::String (bus + 1).paddedLeft ('0', 2)))
            << output->getName();
    }

    int own = 0;
    for (auto* parameter : plugin->getParameters())
        if (! isAddedByFormat (*plugin, *parameter))
            ++own;

    EXPECT_EQ (own, numInstrumentParameters);
}

// What a VST2 host reads of each output pin, straight from the plug-in: active, in a stereo
// pair (the left pin carries the stereo flag) with a stereo speaker arrangement, the pair's
// name, and a short label that ends inside its 8-byte field.
TEST_P (HostValidation, Vst2OutputPinsAreStereoPairs)
{
    if (GetParam() != Format::vst2)
        GTEST_SKIP() << "pin properties are a VST2 matter";

    auto* effect = static_cast<Vst2::AEffect*> (plugin->getPlatformSpecificData());
    ASSERT_NE (effect, nullptr);
    ASSERT_EQ (effect->numOutputs, 2 * numOutputBuses);

    for (int pin = 0; pin < effect->numOutputs; ++pin)
    {
        SCOPED_TRACE ("output pin " + std::to_string (pin));
        Vst2::VstPinProperties properties;
        std::memset (&properties, 0x5a, sizeof (properties));
        ASSERT_EQ (effect->dispatcher (effect, Vst2::effGetOutputProperties, pin, 0, &properties, 0.0f), 1);

        const bool left = pin % 2 == 0;
        const int expectedFlags = Vst2::kVstPinIsActive | Vst2::kVstPinUseSpeaker | (left ? Vst2::kVstPinIsStereo : 0);
        EXPECT_EQ (properties.flags, expectedFlags);
        EXPECT_EQ (properties.arrangementType, Vst2::kSpeakerArrStereo);
        const auto name = "Output " + juce::String (pin / 2 + 1).paddedLeft ('0', 2) + (left ? " L" : " R");
        EXPECT_EQ (juce::String (properties.label), name);

        const auto* end = static_cast<const char*> (std::memchr (properties.shortLabel, 0, sizeof (properties.shortLabel)));
        ASSERT_NE (end, nullptr) << "the short label runs past its field";
        EXPECT_TRUE (name.startsWith (juce::String (properties.shortLabel))) << properties.shortLabel;
        EXPECT_EQ (properties.future[0], (char) 0x5a) << "written past the short label's field";
    }

    // Past the last pin there is nothing.
    Vst2::VstPinProperties properties {};
    EXPECT_EQ (effect->dispatcher (effect, Vst2::effGetOutputProperties, effect->numOutputs, 0, &properties, 0.0f), 0);
}

TEST_P (HostValidation, StateRoundTripGivesIdenticalBytes)
{
    std::mt19937 random (7);
    setRandomValues (*plugin, random);
    OutputCheck check;
    runBlocks (*plugin, 8, blockSize, random, check);
    // Past the instrument's 250 ms poll for hidden changes, so that the state settles.
    pumpMessages (600);

    const auto saved = stateOf (*plugin);
    ASSERT_GT (saved.getSize(), 1000u);

    // Into the same instance.
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (600);
    const auto again = stateOf (*plugin);
    EXPECT_TRUE (again == saved) << "restoring its own state changed the state" << describeDifference (GetParam(), saved, again);

    // Into a fresh instance, as when a host reopens a project.
    auto reopened = load (sampleRate, blockSize);
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    // Past the instrument's 250 ms poll for hidden changes: a restore must not count as one.
    pumpMessages (600);
    const auto restored = stateOf (*reopened);
    // RIMBALTO_HOST_DUMP=<path prefix> keeps both states for a closer look.
    if (auto* dump = std::getenv ("RIMBALTO_HOST_DUMP"))
    {
        juce::File (juce::String (dump) + "-saved.bin").replaceWithData (saved.getData(), saved.getSize());
        juce::File (juce::String (dump) + "-restored.bin").replaceWithData (restored.getData(), restored.getSize());
    }
    EXPECT_EQ (restored.getSize(), saved.getSize());
    EXPECT_TRUE (restored == saved) << "a fresh instance gives other bytes for the same state"
                                    << describeDifference (GetParam(), saved, restored);

    // The parameters the host sees follow the state.
    const auto& before = plugin->getParameters();
    const auto& after = reopened->getParameters();
    ASSERT_EQ (before.size(), after.size());
    int differing = 0;
    for (int i = 0; i < before.size(); ++i)
        if (! isAddedByFormat (*plugin, *before[i]) && before[i]->getCurrentValueAsText() != after[i]->getCurrentValueAsText())
        {
            if (++differing <= 8)
                ADD_FAILURE() << before[i]->getName (64) << ": " << before[i]->getCurrentValueAsText()
                              << " became " << after[i]->getCurrentValueAsText();
        }
    EXPECT_EQ (differing, 0);

    runBlocks (*reopened, 8, blockSize, random, check);
    EXPECT_TRUE (check.clean()) << check;
    reopened->releaseResources();
}

// A host saves its state right after automation moved every parameter (a project saved or an
// undo point taken mid-session), moves them all on, and restores what it saved, all from a
// thread of its own (VST3 state calls go to the message thread, which the host waits for, as
// JUCE's VST3 hosting requires). Every value it reads back, at once and for as long as the rest
// of the restore runs on the message thread, is the saved one: no default, no later value, in
// between. Each saved value lies near the end of the range away from the parameter's default,
// the later one near the other end, so a default or a later value shows in any parameter it
// reaches; a switch's value between its steps comes back as the host set it.
TEST_P (HostValidation, StateSavedRightAfterAutomationHoldsThroughItsRestore)
{
    HostThreadStates host (*plugin, GetParam());
    ASSERT_EQ ((int) host.own.size(), numInstrumentParameters);

    host.run ([&]
    {
        host.setAll (false);
        const auto state = host.getState();
        host.setAll (true);
        host.setState (state);
        host.expectAll (false, "right after the restore");
        host.expectAllFor (2000, false, "while the restore went on");
    });
    host.report();
}

// The host moves every parameter right after a restore returned (automation playing on from
// the restored project): the rest of the restore on the message thread never brings the
// restored values back over the moves. Read for 2 s as that goes on, then in a state the host
// takes and restores (which a VST3 host reads from the plug-in itself).
TEST_P (HostValidation, MovesRightAfterARestoreStay)
{
    HostThreadStates host (*plugin, GetParam());
    ASSERT_EQ ((int) host.own.size(), numInstrumentParameters);

    host.run ([&]
    {
        host.setAll (true);
        const auto state = host.getState();
        host.setState (state);
        host.setAll (false);
        host.expectAllFor (2000, false, "while the restore went on");
        host.setState (host.getState());
        host.expectAll (false, "in the state taken after the restore");
    });
    host.report();
}

TEST_P (HostValidation, BrokenStatesAreRefusedWithoutHarm)
{
    const auto saved = stateOf (*plugin);
    std::mt19937 random (11);
    std::vector<juce::MemoryBlock> broken;
    broken.emplace_back (saved.getData(), saved.getSize() / 2);               // truncated
    broken.emplace_back (saved.getData(), (size_t) 16);                       // only a header
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) (random() & 0xff);
    broken.push_back (noise);
    juce::MemoryBlock flipped (saved);
    for (size_t i = 0; i < flipped.getSize(); i += 97)
        flipped[i] = (char) (flipped[i] ^ 0x5a);
    broken.push_back (flipped);

    OutputCheck check;
    for (auto& block : broken)
    {
        plugin->setStateInformation (block.getData(), (int) block.getSize());
        pumpMessages (20);
        runBlocks (*plugin, 4, blockSize, random, check);
    }
    EXPECT_TRUE (check.clean()) << check;

    // A good state still restores afterwards. The blocks' random notes chose pads, which the
    // host parameters do not hold, so the instrument tells the host of it by nudging its hidden
    // "NotifyDAW" parameter at its next 250 ms poll: that nudge lands first (the state stands
    // still over a poll), and what is read back is the restore alone.
    {
        auto before = stateOf (*plugin);
        for (int i = 0; i < 30; ++i)
        {
            pumpMessages (300);
            auto now = stateOf (*plugin);
            if (now == before)
                break;
            before = std::move (now);
        }
    }
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (50);
    const auto restored = stateOf (*plugin);
    EXPECT_TRUE (restored == saved) << firstDifference (saved, restored);
}

TEST_P (HostValidation, RandomValuesOnEveryParameterWhileBlocksRun)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    OutputCheck check;

    const auto& parameters = plugin->getParameters();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < parameters.size(); ++i)
        {
            parameters[i]->setValue (value (random));
            if (i % 64 == 63)
            {
                buffer.clear();
                midi.clear();
                addNotes (midi, blockSize, random);
                plugin->processBlock (buffer, midi);
                check.add (buffer);
            }
        }
        pumpMessages (10);
    }
    // The extremes as well: every parameter at 0, then at 1.
    for (float edge : { 0.0f, 1.0f })
    {
        for (auto* parameter : parameters)
            parameter->setValue (edge);
        runBlocks (*plugin, 16, blockSize, random, check);
        pumpMessages (10);
    }
    EXPECT_TRUE (check.clean()) << check;
}

TEST_P (HostValidation, ParameterChangesFromAnotherThreadWhileBlocksRun)
{
    std::atomic<bool> stop { false };
    std::atomic<long> changes { 0 };
    auto& parameters = plugin->getParameters();

    std::thread automation ([&]
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        std::uniform_int_distribution<int> which (0, parameters.size() - 1);
        while (! stop.load())
        {
            parameters[which (random)]->setValue (value (random));
            changes.fetch_add (1);
        }
    });

    std::atomic<bool> audioDone { false };
    OutputCheck check;
    std::thread audio ([&]
    {
        std::mt19937 random (6);
        runBlocks (*plugin, 400, 256, random, check);
        audioDone.store (true);
    });

    while (! audioDone.load())
        pumpMessages (10);
    stop.store (true);
    audio.join();
    automation.join();
    pumpMessages (20);

    EXPECT_GT (changes.load(), 0);
    EXPECT_TRUE (check.clean()) << check;
}

TEST_P (HostValidation, EverySampleRateAndBlockSize)
{
    std::mt19937 random (9);
    OutputCheck check;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 64, 100, 128, 256, 480, 512, 1000, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block) + " samples");
            plugin->releaseResources();
            plugin->prepareToPlay (rate, block);
            runBlocks (*plugin, 12, block, random, check);
            // Hosts also send shorter blocks than prepared.
            runBlocks (*plugin, 4, juce::jmax (1, block / 3), random, check);
            runBlocks (*plugin, 2, 1, random, check);
            EXPECT_TRUE (check.clean()) << check;
        }
    }
}

// A VST2 program bank whose chunk is the instrument's state, with that state replaced by the
// given tree (the chunk is the tree itself, at the end of the bank).
juce::MemoryBlock withInstrumentTree (const juce::MemoryBlock& bank, const juce::ValueTree& tree)
{
    const juce::String typeName ("FullStateTree");
    const auto* bytes = static_cast<const char*> (bank.getData());
    size_t offset = 0;
    while (offset + (size_t) typeName.length() < bank.getSize()
           && std::memcmp (bytes + offset, typeName.toRawUTF8(), (size_t) typeName.length() + 1) != 0)
        ++offset;

    auto readBigEndian = [&] (size_t at) { return (size_t) juce::ByteOrder::bigEndianInt (bytes + at); };
    if (offset < 8 || readBigEndian (offset - 4) != bank.getSize() - offset)
        return {};
    const bool hasTotalSize = readBigEndian (4) != 0;   // JUCE's host leaves it at 0

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    juce::MemoryBlock result (bank.getData(), offset);
    result.append (out.getData(), out.getDataSize());
    auto* header = static_cast<char*> (result.getData());
    auto writeBigEndian = [&] (size_t at, size_t value)
    {
        const auto word = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) value);
        std::memcpy (header + at, &word, 4);
    };
    writeBigEndian (offset - 4, out.getDataSize());
    if (hasTotalSize)
        writeBigEndian (4, result.getSize() - 8);
    return result;
}

TEST_P (HostValidation, BlockLargerThanPrepared)
{
    // VST3 makes the prepared size a hard limit for the host, and JUCE's VST3 wrapper copies
    // the outputs into scratch buffers of that size, so a larger block would overrun the
    // wrapper's own buffers before the instrument sees it. VST2 hosts do send larger blocks.
    if (GetParam() == Format::vst3)
        GTEST_SKIP() << "VST3 hosts may not exceed the prepared block size";

    // A kit of one pad playing a two-second tone, brought in through the host state.
    auto folder = juce::File::createTempFile ("rimbalto-long-blocks");
    ASSERT_TRUE (folder.createDirectory());
    const auto wav = folder.getChildFile ("tone.wav");
    {
        // 16-bit mono PCM at 48 kHz, written field by field (the test links no audio formats).
        constexpr int frames = 96000;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt (36 + frames * 2);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);          // PCM
        out.writeShort (1);          // mono
        out.writeInt (48000);
        out.writeInt (48000 * 2);
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (frames * 2);
        for (int i = 0; i < frames; ++i)
            out.writeShort ((short) std::lround (16000.0 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 48000.0)));
        ASSERT_TRUE (wav.replaceWithData (out.getData(), out.getDataSize()));
    }

    auto tree = findInstrumentTree (stateOf (*plugin));
    auto firstPad = tree.getChildWithName ("Pads").getChild (0);
    ASSERT_TRUE (firstPad.hasType ("Pad"));
    juce::ValueTree layer ("Layer");
    layer.setProperty ("SampleFileAbsolute", wav.getFullPathName(), nullptr);
    firstPad.appendChild (layer, nullptr);
    const auto kit = withInstrumentTree (stateOf (*plugin), tree);
    ASSERT_GT (kit.getSize(), 0u) << "the program bank is not laid out as expected";

    // Notes on pad 1 at these samples, several beyond the prepared size of a block.
    const std::pair<int, int> notes[] = { { 300, 127 }, { 1500, 90 }, { 2047, 110 }, { 9000, 70 }, { 20000, 120 } };
    constexpr int prepared = 256, total = 32768;

    auto render = [&] (int hostBlock)
    {
        auto instance = load (48000.0, prepared);
        juce::AudioBuffer<float> result (instance->getTotalNumOutputChannels(), total);
        if (instance == nullptr)
            return result;
        instance->setStateInformation (kit.getData(), (int) kit.getSize());
        pumpMessages (1500);   // the samples load on their own threads

        juce::AudioBuffer<float> buffer (result.getNumChannels(), hostBlock);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += hostBlock)
        {
            buffer.clear();
            midi.clear();
            for (auto [time, velocity] : notes)
                if (time >= start && time < start + hostBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) velocity), time - start);
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < result.getNumChannels(); ++ch)
                result.copyFrom (ch, start, buffer, ch, 0, hostBlock);
        }
        instance->releaseResources();
        return result;
    };

    const auto reference = render (prepared);
    OutputCheck check;
    check.add (reference);
    ASSERT_GT (check.peak, 0.1f) << "the kit did not load";

    for (int hostBlock : { 1024, 2048, 4096 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (hostBlock));
        const auto longBlocks = render (hostBlock);
        check.add (longBlocks);
        int differing = 0, first = -1;
        for (int ch = 0; ch < reference.getNumChannels(); ++ch)
            for (int i = 0; i < total; ++i)
                if (reference.getSample (ch, i) != longBlocks.getSample (ch, i) && differing++ == 0)
                    first = i;
        EXPECT_EQ (differing, 0) << "first difference at sample " << first;
    }
    EXPECT_TRUE (check.clean()) << check;
    folder.deleteRecursively();
}

TEST_P (HostValidation, NotesOnAndOffWithAllNotesOff)
{
    std::mt19937 random (12);
    OutputCheck check;
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int note = 0; note < 128; ++note)
    {
        buffer.clear();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, note, (juce::uint8) (1 + note % 127)), note % blockSize);
        midi.addEvent (juce::MidiMessage::noteOff (1 + note % 16, note), (note * 7) % blockSize);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, note, 127 - note), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (note * 128) & 0x3fff), blockSize / 2);
        plugin->processBlock (buffer, midi);
        check.add (buffer);
    }
    buffer.clear();
    midi.clear();
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
    plugin->processBlock (buffer, midi);
    check.add (buffer);
    runBlocks (*plugin, 100, blockSize, random, check);
    EXPECT_TRUE (check.clean()) << check;
}

TEST_P (HostValidation, EditorOpensAndClosesWhileAudioRuns)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (run under xvfb-run)";

    HostLoopWatch watch ("Hosted " + formatName (GetParam()) + " editor opened and closed");
    std::atomic<bool> stop { false };
    OutputCheck check;
    std::thread audio ([&]
    {
        std::mt19937 random (13);
        while (! stop.load())
            runBlocks (*plugin, 1, 256, random, check);
    });

    for (int i = 0; i < 3; ++i)
    {
        watch.setPhase ("opening " + juce::String (i + 1));
        installForgivingXErrorHandler();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        editor->setVisible (true);
        editor->addToDesktop (0);   // no title bar: xvfb runs no window manager
        pumpMessages (300);
        closeHostedEditor (editor);
        installForgivingXErrorHandler();
        pumpMessages (50);
    }

    stop.store (true);
    audio.join();
    EXPECT_TRUE (check.clean()) << check;
}

// The editor as a musician uses it inside a host: at 50, 100 and 200 %, every page and bottom tab
// chosen by real clicks (XTest) while audio runs, the window resized by the host, closed and
// opened again. A tab's button changes colour when its tab is shown: that is what the host
// can see of the switch. Every step waits for its effect on the screen (a loaded machine paints
// late); clicks go only where the editor lies on the screen, so a scale larger than the screen is
// opened, resized and closed without clicks.
TEST_P (HostValidation, EditorScalesPagesTabsAndResizesWhileAudioRuns)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE (xScreenSize (screenWidth, screenHeight));
    const juce::Rectangle<int> screen (screenWidth, screenHeight);

    HostLoopWatch watch ("Hosted " + formatName (GetParam()) + " editor at every scale");
    std::atomic<bool> stop { false };
    OutputCheck check;
    std::thread audio ([&]
    {
        std::mt19937 random (14);
        while (! stop.load())
            runBlocks (*plugin, 1, 256, random, check);
    });

    // Points as shares of the editor's size (the layout scales as a whole): the page buttons,
    // the browser and preferences buttons in the header, and the five bottom tabs.
    struct Share { float x, y; };
    const Share padPage { 0.19f, 0.03f }, seqPage { 0.229f, 0.03f }, browser { 0.939f, 0.03f }, preferences { 0.979f, 0.03f };
    // The pointer rests on the product logo between clicks, away from every colour read here.
    const Share rest { 0.1f, 0.03f };
    // Points of the panels the browser and preferences buttons open over the page.
    const Share browserPanel { 0.88f, 0.1f }, preferencesPanel { 0.88f, 0.5f };
    const float tabY = 0.98f;
    // The tab's colour is read a little above its text, where the button is a plain fill.
    const float tabColourY = 0.968f;
    const auto tabPoint = [&] (int tab) { return Share { 0.1f + 0.2f * (float) tab, tabY }; };
    const auto tabColour = [&] (int tab) { return Share { 0.1f + 0.2f * (float) tab, tabColourY }; };

    int tabSwitchesNeeded = 0, tabSwitchesSeen = 0, scalesClicked = 0;
    juce::StringArray missed, covered;
    std::vector<int> widths;
    for (const double scale : { 0.5, 1.0, 2.0 })
    {
        const auto atScale = "scale " + juce::String (scale);
        watch.setPhase (atScale + ", opening");
        installForgivingXErrorHandler();
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setScaleFactor ((float) scale);
        editor->setVisible (true);
        editor->addToDesktop (0);   // no title bar: xvfb runs no window manager
        editor->setTopLeftPosition (0, 0);
        const int expectedWidth = juce::roundToInt (1200 * scale);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (editor->getScreenBounds().getWidth() - expectedWidth) <= 2; }, 20000))
            << "the window never took the scale " << scale << ": " << editor->getScreenBounds().getWidth() << " px wide";

        const auto area = editor->getScreenBounds();
        ASSERT_GT (area.getWidth(), 0);
        widths.push_back (area.getWidth());
        const auto at = [&] (Share s) { return juce::Point<int> (area.getX() + juce::roundToInt (s.x * (float) area.getWidth()),
                                                                 area.getY() + juce::roundToInt (s.y * (float) area.getHeight())); };
        const auto pixel = [&] (Share s) { const auto p = at (s); return xPixelAt (p.x, p.y); };
        const auto restPointer = [&] { const auto p = at (rest); xMoveTo (p.x, p.y); };

        // A click goes to whichever window shows at its point. Should another window cover the
        // editor there (another program's, or a test's that runs beside this one), the editor is
        // raised as a user would bring it forward; a point that stays covered is reported with
        // the covering window instead of being clicked.
        const auto editorWindow = [&]
        {
            auto* peer = editor->getPeer();
            return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0ul;
        };
        const auto uncovered = [&] (juce::Point<int> p)
        {
            if (xTopLevelWindowAt (p.x, p.y) == editorWindow())
                return true;
            editor->toFront (false);
            if (pumpUntil ([&] { return xTopLevelWindowAt (p.x, p.y) == editorWindow(); }, 5000))
                return true;
            const auto cover = xTopLevelWindowAt (p.x, p.y);
            covered.add (juce::String::toHexString ((juce::int64) cover) + " \"" + juce::String (xWindowName (cover))
                         + "\" at " + p.toString() + " (scale " + juce::String (scale) + ")");
            return false;
        };

        // Clicks a point with the pointer coming to rest afterwards, and waits until the colour at
        // the probe differs from what it was before for the given number of reads in a row (a
        // tab's hover colour comes and goes; a page's playing rows flicker, so a page change is
        // seen at its first read). False when no such change shows within the time.
        // What the last wait saw, for the report of a switch that did not show.
        juce::String lastWait;
        const auto clickAndWaitForChange = [&] (Share target, Share probe, int readsNeeded, int timeoutMs)
        {
            lastWait = "not clicked (covered)";
            restPointer();
            pumpMessages (20);
            const auto p = at (target);
            if (! uncovered (p) || ! uncovered (at (probe)))
                return false;
            const auto before = pixel (probe);
            xClickAt (p.x, p.y);
            restPointer();
            int steadyReads = 0, reads = 0, changedReads = 0;
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto holdBefore = watch.getLongestHoldMs();
            const bool changed = pumpUntil ([&]
            {
                ++reads;
                const bool differs = pixel (probe) != before;
                changedReads += differs ? 1 : 0;
                steadyReads = differs ? steadyReads + 1 : 0;
                return steadyReads >= readsNeeded;
            }, timeoutMs);
            lastWait = juce::String (reads) + " reads in " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started))
                     + " ms, " + juce::String (changedReads) + " of them changed"
                     + (watch.getLongestHoldMs() > holdBefore ? ", the plug-in held the host's loop up to "
                                                                 + juce::String (juce::roundToInt (watch.getLongestHoldMs())) + " ms" : juce::String());
            return changed;
        };

        // The window is painted once its tab row has stood still for a while.
        restPointer();
        {
            long last = -2;
            int steadyReads = 0;
            pumpUntil ([&]
            {
                const auto now = pixel (tabColour (2)) ^ (pixel (tabColour (3)) << 1);
                steadyReads = now == last ? steadyReads + 1 : 0;
                last = now;
                return steadyReads >= 20;
            }, 20000);
        }

        const bool fitsOnScreen = screen.contains (area);
        if (fitsOnScreen)
        {
            ++scalesClicked;
            int shownTab = -1;   // unknown until a click has shown one
            for (int round = 0; round < 2; ++round)
            {
                watch.setPhase (atScale + ", round " + juce::String (round) + ", the page buttons");
                clickAndWaitForChange (seqPage, tabColour (2), 1, 10000);
                clickAndWaitForChange (padPage, tabColour (2), 1, 10000);
                for (int tab = 4; tab >= 0; --tab)
                {
                    watch.setPhase (atScale + ", round " + juce::String (round) + ", a click on tab " + juce::String (tab));
                    const bool switched = clickAndWaitForChange (tabPoint (tab), tabColour (tab), 10, tab == shownTab ? 300 : 10000);
                    if (tab != shownTab && shownTab >= 0)
                    {
                        ++tabSwitchesNeeded;
                        if (switched)
                            ++tabSwitchesSeen;
                        else
                            missed.add ("tab " + juce::String (tab) + " at " + juce::String (scale) + " round " + juce::String (round)
                                        + " (" + lastWait + ")");
                    }
                    if (switched)
                        shownTab = tab;
                }
                // Open and close the browser, then the preferences, each over the page.
                watch.setPhase (atScale + ", round " + juce::String (round) + ", the browser and preferences");
                for (int i = 0; i < 2; ++i)
                    clickAndWaitForChange (browser, browserPanel, 1, 10000);
                for (int i = 0; i < 2; ++i)
                    clickAndWaitForChange (preferences, preferencesPanel, 1, 10000);
            }
        }

        // The host resizes the window: larger, smaller, and back.
        for (const auto size : { juce::Point<int> (2400, 1500), juce::Point<int> (600, 375), juce::Point<int> (1200, 750) })
        {
            editor->setSize (juce::roundToInt (size.x * scale), juce::roundToInt (size.y * scale));
            watch.setPhase (atScale + ", the host resized the window to " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));
            pumpMessages (150);
            EXPECT_GT (editor->getWidth(), 0);
        }

        watch.setPhase (atScale + ", closing");
        closeHostedEditor (editor);
        installForgivingXErrorHandler();
        pumpMessages (80);
    }

    // Reopened once more after all of that, at the default scale.
    watch.setPhase ("reopened at the default scale");
    installForgivingXErrorHandler();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    pumpMessages (200);
    closeHostedEditor (editor);
    installForgivingXErrorHandler();
    pumpMessages (50);

    stop.store (true);
    audio.join();
    std::cout << "The plug-in held the host's loop at most " << juce::roundToInt (watch.getLongestHoldMs())
              << " ms past a turn" << std::endl;
    EXPECT_TRUE (check.clean()) << check;
    // Every tab clicked while another one showed must switch visibly: the 50 % editor fits any
    // screen, so at least its rounds are checked (4 switches in the first, 5 in the second).
    EXPECT_GE (scalesClicked, 1) << "the editor never fitted on the " << screenWidth << " x " << screenHeight << " screen";
    EXPECT_GE (tabSwitchesNeeded, 9 * scalesClicked);
    EXPECT_TRUE (covered.isEmpty()) << "other windows covered the editor where it was to be clicked: " << covered.joinIntoString (", ");
    EXPECT_EQ (tabSwitchesSeen, tabSwitchesNeeded) << "bottom tabs that did not switch on a click: " << missed.joinIntoString (", ");
    // The host's scale reaches the editor: the window at 200 % is four times as wide as at 50 %.
    ASSERT_EQ (widths.size(), 3u);
    EXPECT_NEAR (widths[2], 4 * widths[0], 8) << widths[0] << " " << widths[1] << " " << widths[2];
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, HostValidation, ::testing::Values (Format::vst3, Format::vst2),
                          [] (const auto& info) { return formatName (info.param); });
} // namespace
