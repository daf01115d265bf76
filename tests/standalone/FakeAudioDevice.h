// An audio device the test drives by hand: it announces a buffer size and channel counts, and
// deliver() makes one device callback of any length on the calling thread. FakeDeviceType
// offers one such device (or none) to an audio device manager.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// A non-null callback is what makes the device play: start() sets it, stop() clears it, and
// deliver() reaches nobody without it. There is no thread or lock, so calls on one device belong
// on one thread.
class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    FakeAudioDevice (int bufferSizeToAnnounce, int numInputs, int numOutputs)
        : juce::AudioIODevice ("Fake Device", "Fake"), bufferSize (bufferSizeToAnnounce),
          inputCount (numInputs), outputCount (numOutputs)
    {
        // The channels are active from the start, so a test can hand the device to a callback
        // without calling open() first.
        activeInputs.setRange (0, numInputs, true);
        activeOutputs.setRange (0, numOutputs, true);
    }

    // A callback still attached is told of the stop here, so it must outlive the device or be
    // detached before.
    ~FakeAudioDevice() override   { stop(); }

    juce::StringArray getOutputChannelNames() override          { return names ("out", outputCount); }
    juce::StringArray getInputChannelNames() override           { return names ("in", inputCount); }
    juce::Array<double> getAvailableSampleRates() override      { return { 48000.0 }; }
    // The one size on offer is the announced one, so the list changes with reconfigure().
    juce::Array<int> getAvailableBufferSizes() override         { return { bufferSize }; }
    int getDefaultBufferSize() override                         { return bufferSize; }

    // The requested rate and buffer size are ignored; the empty string returned means success to
    // JUCE.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        // Drops requested channels the device does not have. With two channels and bits 0 to 255
        // set, 254 bits from bit 2 up are cleared. An empty mask has highest bit -1, and jmax
        // turns the negative count into 0.
        activeInputs.setRange (inputCount, juce::jmax (0, activeInputs.getHighestBit() + 1 - inputCount), false);
        activeOutputs = outputs;
        activeOutputs.setRange (outputCount, juce::jmax (0, activeOutputs.getHighestBit() + 1 - outputCount), false);
        opened = true;
        return {};
    }

    void close() override                                       { stop(); opened = false; }
    bool isOpen() override                                      { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // The old callback hears of its stop before the new one hears of the start, even when both
        // are the same object. Passing null just stops.
        stop();
        // Set before the notification, so isPlaying() is already true inside
        // audioDeviceAboutToStart.
        callback = newCallback;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }

    void stop() override
    {
        // The pointer is cleared before the call, so a second stop(), even one made from inside
        // audioDeviceStopped, finds null: one notification per start.
        if (auto* previous = std::exchange (callback, nullptr))
            previous->audioDeviceStopped();
    }

    bool isPlaying() override                                   { return callback != nullptr; }
    juce::String getLastError() override                        { return {}; }
    int getCurrentBufferSizeSamples() override                  { return bufferSize; }
    double getCurrentSampleRate() override                      { return 48000.0; }
    int getCurrentBitDepth() override                           { return 32; }
    juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override    { return activeInputs; }
    int getOutputLatencyInSamples() override                    { return 0; }
    int getInputLatencyInSamples() override                     { return 0; }

    // Changes what the device announces the next time it starts.
    void reconfigure (int newBufferSize, int numInputs, int numOutputs)
    {
        // A running callback is not told; it keeps the old values until its next
        // audioDeviceAboutToStart.
        bufferSize = newBufferSize;
        inputCount = numInputs;
        outputCount = numOutputs;
        // setRange only adds bits here, so without the clear a change from four inputs to two
        // would leave bits 2 and 3 active.
        activeInputs.clear();
        activeInputs.setRange (0, numInputs, true);
        activeOutputs.clear();
        activeOutputs.setRange (0, numOutputs, true);
    }

    // One device callback of numSamples on the given channels (outputs filled with 1.0 first,
    // so a channel nobody writes is seen).
    void deliver (juce::AudioBuffer<float>& inputs, juce::AudioBuffer<float>& outputs, int numSamples)
    {
        // Fills the whole buffer, not just numSamples, and does so even with no callback attached;
        // samples past the block should still read 1.0 afterwards.
        for (int channel = 0; channel < outputs.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (outputs.getWritePointer (channel), 1.0f, outputs.getNumSamples());

        // The channel counts come from the buffers, not from what was announced, so a test can
        // deliver a mismatch. numSamples must not exceed the length of either buffer.
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), inputs.getNumChannels(),
                                                        outputs.getArrayOfWritePointers(), outputs.getNumChannels(),
                                                        numSamples, {});
    }

private:
    // Numbers from 1, as in "out 1" and "out 2"; a count of zero gives an empty list.
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;
        for (int i = 1; i <= count; ++i)
            result.add (prefix + " " + juce::String (i));
        return result;
    }

    int bufferSize, inputCount, outputCount;
    juce::BigInteger activeInputs, activeOutputs;
    // Not owned.
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
};

class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    // With hasDevice false the type lists nothing, like a machine without a sound card.
    explicit FakeDeviceType (bool hasDevice) : juce::AudioIODeviceType ("Fake"), offersDevice (hasDevice) {}

    // Nothing to look for: the constructor has already settled what is listed.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        return offersDevice ? juce::StringArray { "Fake Device" } : juce::StringArray {};
    }
    int getDefaultDeviceIndex (bool) const override                 { return 0; }
    // Any existing device counts as the single entry at index 0; null gives -1, JUCE's value for
    // no device.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override   { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override               { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // One matching name is enough, so a request for output alone works with an empty input
        // name.
        if (! offersDevice || (outputName != "Fake Device" && inputName != "Fake Device"))
            return nullptr;

        auto* device = new FakeAudioDevice (256, 0, 2);
        // The caller takes ownership; this is only a side door for the test, to be used while the
        // manager still holds the device.
        lastCreated() = device;
        return device;
    }

    // The device most recently created by any FakeDeviceType (owned by its manager).
    static FakeAudioDevice*& lastCreated()
    {
        // One pointer shared by all instances, overwritten by each new device. Returning it by
        // reference is what lets createDevice assign it.
        static FakeAudioDevice* device = nullptr;
        return device;
    }

private:
    bool offersDevice;
};
