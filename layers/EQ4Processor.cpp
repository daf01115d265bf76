/*
 * Runs a four-band equaliser and keeps its parameters, its audio filters, its display curves and
 * its saved state in step. A parameter change goes through parameterValueChanged() into the band's
 * fields, then marks that band's filter dirty and its curve stale. The audio side collects the
 * marks at the start of processIfActive() and sends the block through the filters in series; the
 * display side recomputes stale curves when they are read. Without a sample rate no marks are
 * made, so prepareToPlay() has to come before processing, and it marks every band itself.
 */
#include "layers/EQ4Processor.h"
#include "core/ParamIdTexts.h"

#include "core/DataManager.h"
#include "core/ParamKeys.h"
#include "core/ParameterTexts.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

namespace
{
    const char* const activeKey = ParamKeys::EqActive;
    const char* const frequencyKey = ParamKeys::EqFreq;
    const char* const gainKey = ParamKeys::EqGain;
    const char* const widthKey = ParamKeys::EqWidth;

    constexpr float minGainFactor = 0.063095726f;   // -24 dB
    constexpr float maxGainFactor = 15.848933f;     // +24 dB

    // The gain is held as a linear factor; it reads in decibels.
    juce::AudioParameterFloatAttributes gainAttributes()
    {
        // The -100 dB floor gives a factor of 0 a finite reading, and a typed value of -100 dB or
        // less becomes a factor of 0. A factor of 1.0 reads as 0 dB and 2.0 as about 6 dB.
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float factor, int)
            {
                return ParameterTexts::valueToText (AttFuncType::Decibels, juce::Decibels::gainToDecibels (factor, -100.0f));
            })
            .withValueFromStringFunction ([] (const juce::String& text)
            {
                return juce::Decibels::decibelsToGain (ParameterTexts::textToValue (AttFuncType::Decibels, text), -100.0f);
            });
    }
}

//==============================================================================
EQ4Processor::Band::Band (int bandIndex, int bandType, float bandFrequency)
    : index (bandIndex), type (bandType), frequency (bandFrequency)
{
    initialiseIds();
}

void EQ4Processor::Band::initialiseIds()
{
    paramIdMap = ParamIdTexts::mapOf (ParamKeys::eqBandKeys, juce::String (index));
}

// Written by hand because std::atomic cannot be copied, while the vector that holds the bands
// needs copyable elements. A new field has to be added here and in operator=, or copies lose it.
EQ4Processor::Band::Band (const Band& other)
    : IDCarrier (other), index (other.index), type (other.type), frequency (other.frequency), width (other.width),
      gain (other.gain), active (other.active.load()), magnitudes (other.magnitudes)
{
}

EQ4Processor::Band& EQ4Processor::Band::operator= (const Band& other)
{
    paramIdMap = other.paramIdMap;
    index = other.index;
    type = other.type;
    frequency = other.frequency;
    width = other.width;
    gain = other.gain;
    active.store (other.active.load());
    magnitudes = other.magnitudes;
    return *this;
}

//==============================================================================
EQ4Processor::EQ4Processor (RimbaltoAudioProcessor& processor)
    : EQ4Processor (processor.getAppState())
{
}

EQ4Processor::EQ4Processor (juce::ValueTree appStateTree)
    : appState (std::move (appStateTree))
{
    // Making the parameters notifies nobody, so the bands can follow. Both must exist before a
    // parameter is set from outside, because parameterValueChanged() indexes the bands.
    addBandParameters();
    createBands();

    for (int i = 0; i < numBands; ++i)
        bandFilters.push_back (std::make_unique<EQ4BandFilter>());

    // Bands 1 and 2 keep the filter's own default, peak. These types must match
    // makeDefaultBands(), or the drawn curve would have another shape than the sound.
    bandFilters[0]->setType (EQ4BandFilter::lowShelf);
    bandFilters[3]->setType (EQ4BandFilter::highShelf);
}

EQ4Processor::~EQ4Processor()
{
    // The AudioProcessor base owns the parameters and deletes them after this class's members are
    // gone, so the listener is taken off while the object is still whole.
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void EQ4Processor::addBandParameters()
{
    const auto frequencyText = DataManager::getAttributes (AttFuncType::Frequency);
    const auto gainText = gainAttributes();
    const auto widthText = DataManager::getAttributes (AttFuncType::Number);

    // In band order, each band's in BandParameter order: the index a parameter tells its
    // listener is its place here.
    for (int i = 0; i < numBands; ++i)
    {
        const juce::String suffix (i);
        std::unique_ptr<juce::RangedAudioParameter> bandParameters[] =
        {
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIdTexts::idOf (activeKey, suffix), 1 }, juce::String(), false),
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIdTexts::idOf (frequencyKey, suffix), 1 }, juce::String(),
                                                         juce::NormalisableRange<float> (20.0f, 20000.0f, 1.0f, 0.22990455f),
                                                         defaultFrequencies[(size_t) i], frequencyText),
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIdTexts::idOf (gainKey, suffix), 1 }, juce::String(),
                                                         juce::NormalisableRange<float> (minGainFactor, maxGainFactor, 0.001f, 0.24542373f),
                                                         defaultGain, gainText),
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIdTexts::idOf (widthKey, suffix), 1 }, juce::String(),
                                                         juce::NormalisableRange<float> (0.2f, 5.0f, 0.001f, 0.28906482f),
                                                         defaultWidth, widthText),
        };

        for (auto& parameter : bandParameters)
        {
            // The size before adding is the position the new parameter is about to get, so this
            // array and the processor's own list share one index.
            const auto index = (size_t) getParameters().size();
            parameters[index] = parameter.get();

            // Where the default is off the parameter's grid (a gain of 1.0), the parameter starts
            // on the grid value and the bands keep the default they show and save.
            const auto onGrid = parameter->convertFrom0to1 (parameter->getDefaultValue());
            // The gain grid starts at 0.063095726 and steps by 0.001, so a default of 1.0 lies
            // 936.9 steps up and snaps to step 937, about 1.0000957. The parameter then holds that
            // value while the band keeps 1.0.
            const bool snapped = onGrid != parameter->getNormalisableRange().convertFrom0to1 (parameter->getDefaultValue());
            if (snapped)
                parameter->setValue (parameter->convertTo0to1 (onGrid));

            plainValues[index].store (onGrid);
            // A snapped parameter counts as already told: a later notice that only repeats the
            // grid value is dropped, and the band keeps its exact default. For the others the
            // first notice gets through even if the value is the same.
            told[index].store (snapped);
            parameter->addListener (this);
            // The base takes ownership here; the raw pointer kept in the array stays usable as
            // long as the processor lives.
            addParameter (parameter.release());
        }
    }

    jassert (getParameters().size() == numParameters);
}

const std::vector<double>& EQ4Processor::responseFrequencies()
{
    static const std::vector<double> frequencies = []
    {
        std::vector<double> result ((size_t) numResponsePoints);
        // Thirty points to the octave from 20 Hz: point 30 is 40 Hz and point 60 is 80 Hz. The
        // table is built on the first call and shared by every equaliser.
        for (int i = 0; i < numResponsePoints; ++i)
            result[(size_t) i] = 20.0 * std::pow (2.0, i / 30.0);
        return result;
    }();
    return frequencies;
}

juce::RangedAudioParameter* EQ4Processor::getBandParameter (const juce::String& parameterId) const noexcept
{
    for (auto* parameter : parameters)
        if (parameter->paramID == parameterId)
            return parameter;

    return nullptr;
}

// One source for both a fresh equaliser and writeDefaultStateToTree(), so the default state that
// is written is the one a new object would write.
std::vector<EQ4Processor::Band> EQ4Processor::makeDefaultBands()
{
    std::vector<Band> result;
    result.reserve ((size_t) numBands);
    result.emplace_back (0, EQ4BandFilter::lowShelf, defaultFrequencies[0]);
    result.emplace_back (1, EQ4BandFilter::peak, defaultFrequencies[1]);
    result.emplace_back (2, EQ4BandFilter::peak, defaultFrequencies[2]);
    result.emplace_back (3, EQ4BandFilter::highShelf, defaultFrequencies[3]);
    return result;
}

void EQ4Processor::createBands()
{
    bands = makeDefaultBands();
}

//==============================================================================
void EQ4Processor::parameterValueChanged (int parameterIndex, float)
{
    if (! juce::isPositiveAndBelow (parameterIndex, numParameters))
        return;

    const auto index = (size_t) parameterIndex;
    auto& parameter = *parameters[index];
    // The value is read back from the parameter and snapped to its grid, so the comparison below
    // is between two values of the same grid and can be exact.
    const auto newValue = parameter.convertFrom0to1 (parameter.getValue());

    // A repeated notice stops here, before it can mark the filter, redraw the panel or flag the
    // state as changed.
    if (told[index].load() && plainValues[index].load() == newValue)
        return;

    plainValues[index].store (newValue);
    told[index].store (true);

    // With four parameters to a band, index 6 is band 1 (6 / 4) and its gain (6 % 4 = 2).
    const int bandIndex = parameterIndex / parametersPerBand;
    auto& band = bands[(size_t) bandIndex];

    switch ((BandParameter) (parameterIndex % parametersPerBand))
    {
        case activeParameter:    band.active.store (newValue >= 0.5f); break;
        case frequencyParameter: band.frequency = newValue; break;
        case gainParameter:      band.gain = newValue; break;
        case widthParameter:     band.width = newValue; break;
    }

    // The band's fields are written before this raises the dirty flags, because
    // pullParameterChanges() reads the active flag once it has taken them.
    updateBandResponse (bandIndex);

    // Values set by a loading kit are not edits, so they leave the changed mark alone. A missing
    // property counts as not loading.
    if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
}

void EQ4Processor::updateBandResponse (int bandIndex)
{
    if (sampleRate <= 0.0)
        return;

    // The band's flag goes up before the shared one. The other way round, the audio thread could
    // take the shared flag, find no band marked, and leave this change waiting for the next one.
    bandFilters[(size_t) bandIndex]->markDirty();
    anyBandDirty.store (true);

    // The curves are drawn far less often than parameters change (a kit load sets every band
    // of every pad): they are computed when they are next read.
    responseStale[(size_t) bandIndex] = true;
    updateTotalResponse();
}

void EQ4Processor::updateTotalResponse()
{
    totalStale = true;

    // A whole state read tells the panel once, at its end.
    if (readingState)
        return;

    // Sends the notice without changing a property; the panel gets the curve by calling
    // getTotalResponse(), which does the work.
    appState.sendPropertyChangeMessage (StateIds::guiEqUpdatePlot);
}

void EQ4Processor::refreshResponses() const
{
    // The curves are only ever read by the equaliser panel: a pad gets them when they are first
    // read, not when it is made (most of a kit's pads never show them).
    if (totalResponse.empty())
    {
        totalResponse.assign ((size_t) numResponsePoints, 0.0);
        for (auto& band : bands)
            band.magnitudes.assign ((size_t) numResponsePoints, 1.0);
    }

    for (int i = 0; i < numBands; ++i)
    {
        if (! responseStale[(size_t) i])
            continue;

        // Bands that are not stale keep their magnitudes, so moving one band costs one curve and
        // one new total. The coefficients come from the same function the audio filters use, so
        // the picture follows the sound.
        responseStale[(size_t) i] = false;
        auto& band = bands[(size_t) i];

        // The display's own coefficient object: the audio thread's set is never touched here.
        const juce::dsp::IIR::Coefficients<float> coefficients (EQ4BandFilter::makeCoefficients (band.type, sampleRate, band.frequency,
                                                                                                band.width, band.gain));
        coefficients.getMagnitudeForFrequencyArray (responseFrequencies().data(), band.magnitudes.data(),
                                                    (size_t) numResponsePoints, sampleRate);
    }

    if (! totalStale)
        return;

    totalStale = false;
    // The filters run in series, so their linear magnitudes multiply, starting from 1.0 (0 dB):
    // 2.0 from one band and 0.5 from another cancel to 1.0. An inactive band keeps its own curve
    // but is left out of the total.
    std::fill (totalResponse.begin(), totalResponse.end(), 1.0);

    for (const auto& band : bands)
        if (band.active.load())
            for (size_t i = 0; i < totalResponse.size(); ++i)
                totalResponse[i] *= band.magnitudes[i];
}

const std::vector<double>& EQ4Processor::getTotalResponse() const
{
    refreshResponses();
    return totalResponse;
}

//==============================================================================
void EQ4Processor::prepareToPlay (double newSampleRate, int)
{
    prepareDisplay (newSampleRate);
    prepareFilters (newSampleRate);
}

void EQ4Processor::prepareDisplay (double newSampleRate)
{
    // The rate goes in first, since updateBandResponse() does nothing without one.
    sampleRate = newSampleRate;

    // The panel hears of the new curves once.
    {
        // Borrows the state-reading flag to hold back the notice of each band. It is restored at
        // the end of this scope, before the single notice below.
        const juce::ScopedValueSetter<bool> oneNotice (readingState, true);
        for (int i = 0; i < numBands; ++i)
            updateBandResponse (i);
    }

    updateTotalResponse();
}

void EQ4Processor::prepareFilters (double newSampleRate)
{
    // Every band then takes its settings at the next block, those set before any preparation too
    // (with no rate yet, a change marks no band).
    for (int i = 0; i < numBands; ++i)
    {
        // prime() puts the ramps straight on the current values, so playback starts without a
        // glide. It does not set the active flag; the dirty mark brings that over through
        // setTargets().
        bandFilters[(size_t) i]->prime (newSampleRate, rawValue (i, frequencyParameter), rawValue (i, widthParameter), rawValue (i, gainParameter));
        bandFilters[(size_t) i]->markDirty();
    }
    anyBandDirty.store (true);
}

void EQ4Processor::pullParameterChanges() noexcept
{
    // The band flags are raised before this one: taking this one first never misses a band.
    if (! anyBandDirty.load() || ! anyBandDirty.exchange (false))
        return;

    for (int i = 0; i < numBands; ++i)
    {
        auto& filter = *bandFilters[(size_t) i];

        if (! filter.takeDirty())
            continue;

        filter.setTargets (bands[(size_t) i].active.load(), rawValue (i, frequencyParameter), rawValue (i, widthParameter), rawValue (i, gainParameter));
        // Stays set until processIfActive() finds that no filter is ramping, which saves asking
        // the filters in the blocks after that.
        mayGlide = true;
    }
}

bool EQ4Processor::processIfActive (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool silent) noexcept
{
    pullParameterChanges();

    bool anyGlide = false;

    if (mayGlide)
    {
        for (const auto& filter : bandFilters)
            anyGlide = anyGlide || filter->isRamping();

        mayGlide = anyGlide;
    }

    // A pending glide gets the block processed even when the caller reports silence, so the ramps
    // of an active band go on moving. Otherwise silence, or having no active band, leaves the
    // buffer untouched, and the result tells the caller which it was.
    if (anyGlide || (! silent && isAnyBandActive()))
    {
        processBlock (buffer, midi);
        return true;
    }

    return false;
}

void EQ4Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    // At most the first two channels are filtered; further ones pass unchanged, and a mono buffer
    // uses the left filter alone.
    auto stereo = block.getSubsetChannelBlock (0, (size_t) juce::jmin (2, buffer.getNumChannels()));
    const juce::dsp::ProcessContextReplacing<float> context (stereo);

    for (auto& filter : bandFilters)
        filter->process (context);
}

//==============================================================================
EQ4Processor::Band* EQ4Processor::getBand (int index)
{
    // Brings the curves up to date first, so the magnitudes of the returned band can be drawn at
    // once. The pointer leads into the bands vector and is null for an index outside 0 to 3.
    refreshResponses();

    return juce::isPositiveAndBelow (index, numBands) ? &bands[(size_t) index] : nullptr;
}

bool EQ4Processor::isAnyBandActive() const noexcept
{
    for (const auto& band : bands)
        if (band.active.load())
            return true;

    return false;
}

void EQ4Processor::resetBand (int index, bool deactivate)
{
    if (! juce::isPositiveAndBelow (index, numBands))
        return;

    setPlainParameterValue (parameterOf (index, frequencyParameter), defaultFrequencies[(size_t) index]);
    setPlainParameterValue (parameterOf (index, gainParameter), defaultGain);
    setPlainParameterValue (parameterOf (index, widthParameter), defaultWidth);

    if (deactivate)
        setPlainParameterValue (parameterOf (index, activeParameter), 0.0f);

    // Called even if the values were at their defaults already, so the filter and the curve are
    // marked in either case.
    updateBandResponse (index);
}

void EQ4Processor::resetAllBands()
{
    for (int i = 0; i < numBands; ++i)
        resetBand (i, true);
}

void EQ4Processor::buildResponsePath (juce::Path& path, const std::vector<double>& response,
                                      juce::Rectangle<int> bounds, float pixelsPerDoubling)
{
    const int numPoints = numResponsePoints;

    // A response that is too short adds nothing to the path.
    if ((int) response.size() < numPoints)
        return;

    // A magnitude of 1.0 lies on the middle line and a doubling moves up by pixelsPerDoubling. In
    // bounds from 0 to 100 with 20 pixels per doubling, 4.0 gives y = 10 and 0.5 gives y = 70.
    // Zero has no logarithm and goes to the bottom edge.
    auto yOf = [&] (double magnitude)
    {
        if (magnitude > 0.0)
            return (float) (bounds.getY() + bounds.getHeight() / 2) - (float) std::log2 (magnitude) * pixelsPerDoubling;

        return (float) (bounds.getY() + bounds.getHeight());
    };

    path.startNewSubPath ((float) bounds.getX(), yOf (response[0]));

    // Dividing by the number of points, not by one less, puts the last point one step short of the
    // right edge.
    for (int i = 1; i < numPoints; ++i)
        path.lineTo ((float) bounds.getX() + (float) i * (float) bounds.getWidth() / (float) numPoints, yOf (response[(size_t) i]));
}

//==============================================================================
void EQ4Processor::writeStateToTree (juce::ValueTree& padTree) const
{
    // Saves the bands' own values and not the parameters', so an untouched gain is stored as
    // exactly 1.0 and not as its grid neighbour. holdsDefaultState() compares exactly and depends
    // on that.
    writeBandsToTree (padTree, bands);
}

void EQ4Processor::writeDefaultStateToTree (juce::ValueTree& padTree)
{
    static const std::vector<Band> defaults = makeDefaultBands();
    writeBandsToTree (padTree, defaults);
}

// The properties go in key by key, so a new tree holds the four active flags before the first
// frequency. Floats widen to double without loss, and the cast in readStoredValues() gives the
// same float back.
void EQ4Processor::writeBandsToTree (juce::ValueTree& padTree, const std::vector<Band>& source)
{
    for (const auto& band : source)
        padTree.setProperty (propertyName (band, activeKey), band.active.load(), nullptr);

    for (const auto& band : source)
        padTree.setProperty (propertyName (band, frequencyKey), (double) band.frequency, nullptr);

    for (const auto& band : source)
        padTree.setProperty (propertyName (band, gainKey), (double) band.gain, nullptr);

    for (const auto& band : source)
        padTree.setProperty (propertyName (band, widthKey), (double) band.width, nullptr);
}

juce::Identifier EQ4Processor::propertyName (const Band& band, const char* key)
{
    // Made once for the process: an Identifier made from text looks it up in JUCE's shared
    // pool, and every pad writes the same sixteen names into every state.
    static const auto names = []
    {
        std::array<std::array<juce::Identifier, std::size (ParamKeys::eqBandKeys)>, numBands> all;
        for (int b = 0; b < numBands; ++b)
            for (size_t k = 0; k < std::size (ParamKeys::eqBandKeys); ++k)
                all[(size_t) b][k] = ParamIdTexts::idOf (ParamKeys::eqBandKeys[k], juce::String (b));
        return all;
    }();

    // A band's ids are its keys followed by its index (initialiseIds).
    for (size_t k = 0; k < std::size (ParamKeys::eqBandKeys); ++k)
        if (ParamKeys::eqBandKeys[k] == key && juce::isPositiveAndBelow (band.index, numBands))
            return names[(size_t) band.index][k];

    // Reached for a key that is not in eqBandKeys or a band index outside the table.
    return band.getParamId (key);
}

std::array<float, EQ4Processor::numParameters> EQ4Processor::readStoredValues (const juce::ValueTree& padTree)
{
    auto readNumber = [&padTree] (const juce::String& id, double fallback)
    {
        // A missing property takes the fallback, and so does an infinite or NaN value, which must
        // not reach the filters. The range is not checked here.
        const auto value = (double) padTree.getProperty (juce::Identifier (id), fallback);
        return std::isfinite (value) ? (float) value : (float) fallback;
    };

    std::array<float, numParameters> values {};
    for (int i = 0; i < numBands; ++i)
    {
        const juce::String suffix (i);
        // The values lie flat in the same order as the parameters: the width of band 2 is at 2 * 4
        // + 3 = 11.
        auto* band = values.data() + i * parametersPerBand;
        band[activeParameter] = readNumber (ParamIdTexts::idOf (activeKey, suffix), 0.0);
        band[frequencyParameter] = readNumber (ParamIdTexts::idOf (frequencyKey, suffix), defaultFrequencies[(size_t) i]);
        band[gainParameter] = readNumber (ParamIdTexts::idOf (gainKey, suffix), defaultGain);
        band[widthParameter] = readNumber (ParamIdTexts::idOf (widthKey, suffix), (double) defaultWidth);
    }
    return values;
}

bool EQ4Processor::holdsDefaultState (const juce::ValueTree& padTree)
{
    // Exactly the values a fresh equaliser reads as its own: anything else, even a band that is
    // off at another frequency, is kept by a real equaliser.
    const auto values = readStoredValues (padTree);
    // A tree with no equaliser properties at all counts as default too, because readStoredValues()
    // fills in these same values.
    for (int i = 0; i < numBands; ++i)
    {
        const auto* band = values.data() + i * parametersPerBand;
        if (band[activeParameter] != 0.0f || band[frequencyParameter] != defaultFrequencies[(size_t) i]
            || band[gainParameter] != defaultGain || band[widthParameter] != defaultWidth)
            return false;
    }
    return true;
}

void EQ4Processor::readStateFromTree (const juce::ValueTree& padTree)
{
    const auto values = readStoredValues (padTree);

    // Holds back the panel's notice while up to sixteen values change; the curves are still marked
    // stale.
    readingState = true;

    for (int i = 0; i < numBands; ++i)
    {
        const auto* band = values.data() + i * parametersPerBand;
        for (auto which : { activeParameter, frequencyParameter, gainParameter, widthParameter })
            setPlainParameterValue (parameterOf (i, which), band[which]);
        // Marks the band even when the stored values equal the current ones and the parameters
        // report no change.
        updateBandResponse (i);
    }

    readingState = false;

    // With no sample rate there is no curve to draw yet, so no notice goes out; prepareDisplay()
    // sends one once the rate is known.
    if (sampleRate > 0.0)
        updateTotalResponse();
}
