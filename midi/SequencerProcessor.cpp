/*
 * Plays a bank of 64-row step patterns as MIDI, following the host's transport or an own
 * sample-counting clock, and records, edits, stores, imports and exports those patterns. For each
 * block process() settles the transport, passes queued and incoming notes through, and lets
 * runScheduler() turn due steps into noteTable entries, which are then drained into the output.
 * Edits go to the store's edit copy and reach the audio thread's play copy through commit(); an
 * edit that may change a length also needs refreshCachedPatternLength(). In the other direction
 * the audio thread leaves atomics, flags and FIFO entries for timerCallback() and
 * writeRecordedNotes().
 */
#include "midi/SequencerProcessor.h"
#include "core/HandOverInterval.h"
#include "core/HostEditGate.h"
#include "files/KitFileReader.h"
#include "midi/SeqIds.h"
#include "midi/SeqMidiFile.h"
#include "core/DataManager.h"
#include <array>
#include <cmath>

namespace
{
    // A bar holds 16 steps in every time signature, so at normal speed a quarter note has 4 steps
    // in 4/4 but 16 / 3 in 3/4.
    constexpr int stepsPerBar = 16;
    constexpr int maxStepsPerBlock = 1024;      // a guard against absurd tempos or speeds
    constexpr std::int64_t maxEventTime = 1 << 30;

    // Zero, negative and non-finite tempos give the fallback, which is returned unchecked;
    // everything else is limited to 1..1000, so the divisions by the tempo stay finite.
    double usableTempo (double bpm, double fallback) noexcept
    {
        if (! std::isfinite (bpm) || bpm <= 0.0)
            return fallback;

        return juce::jlimit (1.0, 1000.0, bpm);
    }

    // A note-on with velocity 0 is a note-off in MIDI, so it is refused here and accepted by
    // isNoteOffBytes().
    bool isNoteOnBytes (const juce::uint8* d, int size) noexcept
    {
        return size >= 3 && (d[0] & 0xf0) == 0x90 && d[2] > 0;
    }

    bool isNoteOffBytes (const juce::uint8* d, int size) noexcept
    {
        return size >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
    }
}

// The tree listeners are attached after the default tree is built and the pattern chosen, so
// neither step calls back into a half-built object; the timer starts last.
SequencerProcessor::SequencerProcessor (juce::ValueTree appStateTree, juce::ValueTree prefTreeHandle,
                                        PadStepValues* padStepValues, bool isStandalone)
    : ParameterTreeHost (BusesProperties()),
      TickTimer (Pace::idling),
      appState (std::move (appStateTree)),
      prefTree (std::move (prefTreeHandle)),
      stepValues (padStepValues),
      standalone (isStandalone),
      store (&currentPattern, appState),
      parameters (*this, "SequencerApvts", createParameterLayout (isStandalone))
{
    // -1 means that the row has not been evaluated yet; evaluateStep() stores real positions from
    // 0 up.
    for (auto& r : rowSteps)
        r.store (-1);

    // Reserved up front so that blocks of ordinary size need no allocation on the audio thread.
    outMidi.ensureSize (4096);
    recordMidi.ensureSize (2048);

    rebuildSequencerTree();

    // The raw value pointers are looked up once here; the audio thread then reads atomics and
    // never searches by ID.
    syncValue = parameters.getRawParameterValue (SeqIds::seqSync);
    playManualValue = parameters.getRawParameterValue (SeqIds::seqPlayManual);
    recordValue = parameters.getRawParameterValue (SeqIds::seqRecord);
    bpmManualValue = parameters.getRawParameterValue (SeqIds::seqBpmManual);
    shuffleValue = parameters.getRawParameterValue (SeqIds::seqShuffle);
    velocityHumanValue = parameters.getRawParameterValue (SeqIds::seqVelocityHuman);
    positionHumanValue = parameters.getRawParameterValue (SeqIds::seqPositionHuman);
    recordParameter = parameters.getParameter (SeqIds::seqRecord);

    for (int r = 0; r < numRows; ++r)
    {
        auto& row = rowParameters[r];
        row.ownFeel = parameters.getRawParameterValue (getRowParameterId (SeqIds::rowSVPHuman, r));
        row.shuffle = parameters.getRawParameterValue (getRowParameterId (SeqIds::rowShuffle, r));
        row.velocityHuman = parameters.getRawParameterValue (getRowParameterId (SeqIds::rowVelocityHuman, r));
        row.positionHuman = parameters.getRawParameterValue (getRowParameterId (SeqIds::rowPositionHuman, r));
    }

    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.addParameterListener (withId->paramID, this);

    // The stored pattern number may lie outside the bank, so it is limited to 0..15. Both pattern
    // variables start equal, otherwise runScheduler() would take the difference for a pattern
    // switch.
    const int activePattern = juce::jlimit (0, numPatterns - 1, static_cast<int> (appState.getProperty (SeqIds::guiActivePattern, 0)));
    currentPattern = activePattern;
    schedulerPattern = activePattern;
    refreshCachedPatternLength();

    sequencerTree.addListener (this);
    appState.addListener (this);
    startTimer (engineHandOverIntervalMs);
}

SequencerProcessor::~SequencerProcessor()
{
    // The timer goes first so that no callback can run while the listeners are being removed.
    stopTimer();
    appState.removeListener (this);
    sequencerTree.removeListener (this);

    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            parameters.removeParameterListener (withId->paramID, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout SequencerProcessor::createParameterLayout (bool isStandalone)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto percent = DataManager::getAttributes (AttFuncType::Percent);

    auto addBool = [&layout] (const juce::String& id, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, juce::String(), defaultValue));
    };

    auto addFloat = [&layout, &percent] (const juce::String& id, float maximum)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, juce::String(),
                                                                 juce::NormalisableRange<float> (0.0f, maximum), 0.0f, percent));
    };

    // A plug-in follows the host by default; the standalone program has no host to follow, and
    // process() ignores this value there.
    addBool (SeqIds::seqSync, ! isStandalone);
    addBool (SeqIds::seqPlayManual, false);
    addBool (SeqIds::seqRecord, false);
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { SeqIds::seqBpmManual, 1 }, juce::String(),
                                                             juce::NormalisableRange<float> (60.0f, 240.0f, 0.01f), 120.0f));
    addFloat (SeqIds::seqShuffle, 1.0f);
    addFloat (SeqIds::seqVelocityHuman, 0.5f);
    addFloat (SeqIds::seqPositionHuman, 0.5f);

    // Four parameters for each row after the seven global ones make 7 + 64 × 4 = 263. The host
    // sees them in the order they are added.
    for (int r = 0; r < numRows; ++r)
    {
        addBool (getRowParameterId (SeqIds::rowSVPHuman, r), false);
        addFloat (getRowParameterId (SeqIds::rowShuffle, r), 1.0f);
        addFloat (getRowParameterId (SeqIds::rowVelocityHuman, r), 0.5f);
        addFloat (getRowParameterId (SeqIds::rowPositionHuman, r), 0.5f);
    }

    return layout;
}

// Appends 16 pattern children without looking for existing ones, so the tree must be empty;
// resetToDefault() clears it first. Only lengths, names and the speed choice live in this tree,
// the cells are in the store.
void SequencerProcessor::rebuildSequencerTree()
{
    sequencerTree.setProperty (SeqIds::seqSpeedMod, 2, nullptr);

    for (int i = 0; i < numPatterns; ++i)
    {
        juce::ValueTree child (SeqIds::pattern);
        child.setProperty (SeqIds::numSteps, 16, nullptr);
        sequencerTree.appendChild (child, nullptr);
    }

    // Set directly because the constructor gets here before the tree listener, which otherwise
    // updates the speed, is attached.
    speed = getSpeedMultiplier();
}

//==============================================================================================
void SequencerProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // An unusable rate leaves the previous one in place, since the step and clock arithmetic
    // divides by it or multiplies with it.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    // The part of a step after which runScheduler() publishes the coming step's pad values. A
    // larger block covers more of a step, so it has to publish from an earlier position to be in
    // time.
    publishBase = maximumBlockSize <= 64  ? 0.96
                : maximumBlockSize <= 128 ? 0.95
                : maximumBlockSize <= 256 ? 0.93
                : maximumBlockSize <= 512 ? 0.86
                                          : 0.70;
}

// A tempo of 0 differs from every usable one, so the next block that plays sees a tempo change and
// sets the clock's base position afresh.
void SequencerProcessor::restartOwnClock() noexcept
{
    internalPpq = 0.0;
    ownClockSamples = 0;
    ownClockBasePpq = 0.0;
    ownClockBpm = 0.0;
}

// Rebuilding forgets the stream's checkpoints, which later draws must then compute again step by
// step. It is skipped when the seed is unchanged, as the same seed gives the same draws anyway.
void SequencerProcessor::reseedPlaybackStream() noexcept
{
    playbackSeedSource.setSeedRandomly();
    const auto seed = playbackSeedSource.getSeed();

    if (! playbackStream.isBuilt() || seed != lastPlaybackSeed)
    {
        playbackStream.rebuild (static_cast<std::uint64_t> (seed));
        lastPlaybackSeed = seed;
    }
}

// Reads the block's events from midi and puts the result back in the same buffer. The stages
// depend on their order: the transport position comes first, then the input, which may switch the
// pattern, then the scheduler, which uses that pattern, and last the note table.
void SequencerProcessor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* hostPlayHead) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const bool synced = ! standalone && syncValue->load() >= 0.5f;

    outMidi.clear();
    recordMidi.clear();

    // The reader has to stay in scope for the whole block, because playCopy refers to the bank it
    // holds.
    const PatternStore::PlayCopyReader reader (store);
    const auto& playCopy = reader.get();

    // A re-armed recording starts with no held notes; records of the old arming are
    // recognised by their generation and dropped by the message thread.
    const int generation = recordGeneration.load();
    if (generation != audioRecordGeneration)
    {
        audioRecordGeneration = generation;
        std::fill (std::begin (heldVelocity), std::end (heldVelocity), std::uint8_t (0));
    }

    // Rows 0..31 go to the low half and rows 32..63 to the high half, so row 40 is bit 40. A
    // single atomic word lets the export on the message thread read one consistent set.
    silencedSnapshot.store (static_cast<std::uint64_t> (static_cast<juce::uint32> (silencedRows.getBitRangeAsInt (0, 32)))
                            | (static_cast<std::uint64_t> (static_cast<juce::uint32> (silencedRows.getBitRangeAsInt (32, 32))) << 32));

    // 1. Where is the transport?
    const double manualBpm = usableTempo (bpmManualValue->load(), 120.0);
    juce::AudioPlayHead::PositionInfo position;
    bool followsHost = false;

    if (synced && hostPlayHead != nullptr)
    {
        if (auto hostPosition = hostPlayHead->getPosition())
        {
            position = *hostPosition;
            followsHost = true;
        }
    }

    // Without a usable host position these values stand: the own clock's position at the manual
    // tempo.
    double bpm = manualBpm;
    double ppq = internalPpq;
    bool ppqFromOwnClock = true;
    bool transportRuns = false;

    if (followsHost)
    {
        if (auto hostBpm = position.getBpm())
            bpm = usableTempo (*hostBpm, manualBpm);

        if (auto hostPpq = position.getPpqPosition())
        {
            // A position that is not finite counts as none, and the own clock's position is kept.
            if (std::isfinite (*hostPpq))
            {
                ppq = *hostPpq;
                ppqFromOwnClock = false;
            }
        }

        transportRuns = position.getIsPlaying();
    }
    else
    {
        // The own clock has no bar information, so it runs in 4/4 at the manual tempo.
        position = {};
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        position.setBpm (manualBpm);
        position.setIsPlaying (true);

        // internalTransport is 0 when stopped, 1 when a start is requested and 2 when running. A
        // successful exchange turns 1 into 2 and restarts the clock. A failed one puts the real
        // value into expected, so afterwards expected is 2 exactly when the transport runs. If a
        // stop arrives between the two threads' accesses, the exchange simply fails with 0.
        int expected = 1;
        if (internalTransport.compare_exchange_strong (expected, 2))
        {
            restartOwnClock();
            ppq = 0.0;
            expected = 2;
        }

        transportRuns = expected == 2;
        if (! transportRuns)
            positionSteps = 0.0;
    }

    const bool stopsNow = wasPlaying.load() && ! transportRuns;

    // Host positions before the song start are negative. At 48 kHz and 120 bpm a quarter lasts
    // 24000 samples, so a 512-sample block at ppq -1 ends at -23488 and returns early. At ppq
    // -0.01 it runs from -240 to 272, reaches the start and is treated as beginning at 0.
    if (ppq < 0.0)
    {
        // A block that ends before the song start passes through untouched, unless the
        // transport stops in it: the stop must still release every pending note.
        if (sampleRate * 60.0 / bpm * ppq + numSamples < 0.0 && ! stopsNow)
            return;

        ppq = 0.0;
    }

    // A host at a constant tempo since the song start reports a musical position that is its
    // sample position converted, and so does the own clock until its tempo changes: the block
    // then starts on a whole sample, and a step's offset is counted from it, so that a step on an
    // exact sample lands there (the musical position, a rounded fraction, can put an exact offset
    // a hair below its integer and lose a sample to the truncation). Otherwise (tempo changes,
    // loops that leave the host's sample count running) the offset comes from the musical position.
    blockStartIsWholeSample = false;
    juce::Optional<juce::int64> wholeSampleStart;
    if (ppqFromOwnClock)
    {
        // A base of 0 means that the count has run since quarter 0 at one tempo; after a tempo
        // change it counts from that change and is no longer a song position.
        if (ownClockBasePpq == 0.0)
            wholeSampleStart = ownClockSamples;
    }
    else if (followsHost)
    {
        wholeSampleStart = position.getTimeInSamples();
    }

    // Less than half a sample apart means that both values name the same sample. At 48 kHz and 120
    // bpm ppq 1.5 converts to 1.5 × 60 × 48000 / 120 = 36000.
    if (wholeSampleStart.hasValue()
        && std::abs (ppq * 60.0 * sampleRate / bpm - static_cast<double> (*wholeSampleStart)) < 0.5)
    {
        blockStartSample = *wholeSampleStart;
        blockStartIsWholeSample = true;
    }

    // The bar length in quarter notes: 6/8 gives 6 × 4 / 8 = 3. A missing or invalid signature
    // leaves 4.
    double quartersPerBar = 4.0;
    if (auto signature = position.getTimeSignature())
        if (signature->numerator > 0 && signature->denominator > 0)
            quartersPerBar = signature->numerator * 4.0 / signature->denominator;

    const int lengthForGui = juce::jmax (1, cachedPatternLength.load());
    // Worked out before the position moves, so that guiStep is written at the end of the block
    // only if the visible step changed.
    const int oldGuiStep = positionSteps < 0.0 ? -1 : static_cast<int> (static_cast<std::int64_t> (positionSteps) % lengthForGui);

    // 2. Transport decision.
    bool playing = false, stopping = false;

    if (transportRuns)
    {
        if (wasPlaying.load())
        {
            playing = true;
        }
        else
        {
            // The first block after a start only latches it.
            wasPlaying = true;
            justStarted = true;

            // playing stays false in this block, so the own clock does not advance: the next block
            // begins at quarter 0 with justStarted still set.
            if (ppqFromOwnClock)
            {
                restartOwnClock();
                ppq = 0.0;
            }

            lastPpq = ppq;
        }
    }
    else if (wasPlaying.load())
    {
        // A stop gets one last block with playing and stopping both set, in which the sounding
        // notes are released and held notes can still be recorded.
        wasPlaying = false;
        playing = true;
        stopping = true;
    }

    // A position that goes back, as in a loop, also gets a new seed. Draws depend only on seed and
    // step number, so without it each pass would repeat the same random choices.
    if (justStarted || (playing && lastPpq > ppq))
        reseedPlaybackStream();

    if (playing)
        lastPpq = ppq;

    // 3. GUI notes, then the block's MIDI input.
    emitQueuedNotes (midi, playCopy);

    const bool recording = playing && recordValue->load() >= 0.5f;

    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        const int samplePosition = metadata.samplePosition;

        const bool noteOn = isNoteOnBytes (data, size);
        const bool noteOff = isNoteOffBytes (data, size);

        // Notes 12..27 choose patterns 0..15, for example note 15 pattern 3. While playing,
        // schedulerPattern keeps its old value so that runScheduler() notices the difference and
        // switches. The length is taken from the play copy at once, because this same block may
        // evaluate steps of the new pattern.
        if (noteOn && data[1] >= 12 && data[1] <= 27)
        {
            const int pattern = data[1] - 12;
            currentPattern = pattern;
            if (! wasPlaying.load())
                schedulerPattern = pattern;
            cachedPatternLength = PatternStore::getPatternLength (playCopy, pattern);
            patternSwitchedByNote = true;
        }

        // Note 11 mutes for as long as it is held: its note-on sets the flag and its note-off
        // clears it.
        if ((noteOn || noteOff) && data[1] == 11)
            muted = noteOn;

        if (recording && (noteOn || noteOff))
            recordMidi.addEvent (data, size, samplePosition);

        // Every incoming event is passed on, including the notes that switched the pattern or the
        // mute.
        outMidi.addEvent (data, size, samplePosition);
    }

    // 4. Stop, or schedule.
    if (playing)
    {
        if (stopping)
        {
            stopAllNotes (outMidi);

            if (recordValue->load() >= 0.5f && recordParameter != nullptr)
            {
                recordParameter->setValue (0.0f);   // the timer tells the host
                recordStateChanged = true;
            }

            // Set after the record value has been cleared; timerCallback() uses it to finish
            // disarming.
            stoppedSinceRecordArmed = true;
        }
        else
        {
            runScheduler (position, ppq, numSamples, bpm, quartersPerBar, followsHost, playCopy);
        }

        justStarted = false;

        // Comes after the scheduler because it reads the positionSteps just set for this block. In
        // a stopping block that is -1, so a held note released now is still recorded while a new
        // one gets no step.
        if (! recordMidi.isEmpty())
            recordMidiInput (recordMidi);

        if (! stopping)
        {
            // Drain before advance: events that were not due keep their distance, now counted from
            // the start of the next block. A stopping block skips this, as stopAllNotes() has
            // already emptied the table.
            noteTable.drain (outMidi, numSamples);
            noteTable.advance (numSamples);

            // The own clock counts samples, so offline renders land on the right steps: from the
            // last tempo change on, its position is that count converted at the tempo.
            if (bpm != ownClockBpm)
            {
                ownClockBasePpq = ppq;
                ownClockSamples = 0;
                ownClockBpm = bpm;
            }

            // At 48 kHz and 120 bpm 512 samples add 512 × 120 / (60 × 48000), about 0.0213
            // quarters. Converting the whole count each time avoids adding up one rounding error
            // per block.
            ownClockSamples += numSamples;
            internalPpq = ownClockBasePpq + static_cast<double> (ownClockSamples) * bpm / (60.0 * sampleRate);
        }
    }

    // The caller's buffer now holds the output, and the old input is cleared at the start of the
    // next block.
    midi.swapWith (outMidi);

    const int lengthAfter = juce::jmax (1, cachedPatternLength.load());
    const int newGuiStep = positionSteps < 0.0 ? -1 : static_cast<int> (static_cast<std::int64_t> (positionSteps) % lengthAfter);
    if (newGuiStep != oldGuiStep)
        guiStep = newGuiStep;

    if (stopping)
        stopSignal = true;
}

// Turns the block's span of time into a range of steps and gives them to evaluateStep(). lastStep
// remembers the last one handled, so the next block goes on with the step after it; noStep makes
// it find its place from the position again.
void SequencerProcessor::runScheduler (const juce::AudioPlayHead::PositionInfo& position, double ppq, int numSamples,
                                       double bpm, double quartersPerBar, bool followsHost,
                                       const PatternBankData& playCopy) noexcept
{
    const double currentSpeed = speed.load();
    const double stepsPerQuarter = stepsPerBar * currentSpeed / quartersPerBar;

    // In 4/4 at normal speed there are 16 × 1 / 4 = 4 steps to a quarter, so ppq 1.5 is step
    // position 6.
    positionSteps = ppq * stepsPerQuarter;
    // At 48 kHz, 120 bpm, 4/4 and normal speed this is 48000 × 60 / (120 / 4) / 16 = 6000 samples,
    // so a 512-sample block covers about 0.085 steps.
    const double samplesPerStep = sampleRate * 60.0 / (bpm / quartersPerBar) / stepsPerBar / currentSpeed;
    const double endSteps = positionSteps + numSamples / samplesPerStep;

    // Jumps: back (loop, relocation) or past a whole step.
    bool reset = false;
    const bool wentBack = previousPositionSteps > positionSteps;

    // Steps are evaluated half a step early, so in steady playback the position stays below
    // lastStep + 1. With lastStep 10, a position of 11 or more means that step 11 was jumped over.
    // The unsent notes belong to the old place and are dropped.
    if (wentBack || (lastStep != noStep && positionSteps >= static_cast<double> (lastStep + 1)))
    {
        reset = true;
        lastStep = noStep;
        noteTable.removePendingNoteOns();

        // Only the note-offs of sounding notes are left now. After a jump back their old times
        // mean nothing, so they are released at the start of this block.
        if (wentBack)
            noteTable.makeAllDueNow();
    }

    previousPositionSteps = positionSteps;

    bool loopAhead = false;
    double loopEndSteps = 0.0;

    if (followsHost && position.getIsLooping())
    {
        if (auto loop = position.getLoopPoints())
        {
            // The loop counts only if its end is still to come and it has a real length; a loop of
            // almost no steps would otherwise hold back all playback near it.
            if (loop->ppqEnd > ppq && (loop->ppqEnd - loop->ppqStart) * stepsPerQuarter > 0.0001)
            {
                loopAhead = true;
                loopEndSteps = loop->ppqEnd * stepsPerQuarter;
            }
        }
    }

    // Position 4.3 gives 4, whose time has passed, so after a jump playback goes on with step 5;
    // position 4.7 gives 5, which is still to come. At a start, or with a loop end ahead, step 4
    // is taken even at 4.3. A tie goes to the even step.
    const auto nearest = static_cast<std::int64_t> (std::nearbyint (positionSteps));
    std::int64_t firstStep;

    if (lastStep == noStep)
    {
        // At a start the nearest step plays even when its time has just passed.
        firstStep = (positionSteps > static_cast<double> (nearest) && ! justStarted && ! loopAhead) ? nearest + 1 : nearest;
        schedulerPattern = currentPattern.load();
    }
    else if (schedulerPattern.load() != currentPattern.load())
    {
        // A pattern switch while playing takes effect now: the nearest step plays again from
        // the new pattern.
        schedulerPattern = currentPattern.load();
        // The old pattern's unsent notes have to go, or the nearest step would sound from both
        // patterns.
        firstStep = nearest;
        noteTable.removePendingNoteOns();
    }
    else
    {
        firstStep = lastStep + 1;
    }

    // A block that reaches within half a step of the host's loop end plays no steps; they
    // play again after the loop jump.
    const bool playable = ! followsHost || ! loopAhead || endSteps <= loopEndSteps - 0.5;
    // The whole-sample length, cut off from for example 5512.5 to 5512, serves note lengths,
    // timing percentages and repeats. Step starts below use the exact value, so the lost fraction
    // does not add up along the song.
    const auto samplesPerStepWhole = static_cast<int> (juce::jmin (samplesPerStep, static_cast<double> (maxEventTime)));
    const bool isMuted = muted.load();
    // The half-step lead makes room for a timing of -50 %. With 6000 samples a step, step 4 lies
    // at sample 24000 and is evaluated once a block reaches past 21000. In 512-sample blocks that
    // one starts at 20992: the offset is 3008, and a note 3000 samples early still lands at sample
    // 8.
    int evaluated = 0;

    // A step is evaluated half a step before its time.
    for (auto s = firstStep; static_cast<double> (s) - 0.5 < endSteps && evaluated < maxStepsPerBlock; ++s, ++evaluated)
    {
        if (playable)
        {
            const double offsetSamples = blockStartIsWholeSample
                                             ? std::trunc (static_cast<double> (s) * samplesPerStep - static_cast<double> (blockStartSample))
                                             : std::trunc ((static_cast<double> (s) - positionSteps) * samplesPerStep);
            // A step whose time has already passed gets offset 0 and plays at the start of the
            // block; the upper limit keeps the conversion to int in range.
            const int offset = static_cast<int> (juce::jlimit (0.0, static_cast<double> (maxEventTime), offsetSamples));
            evaluateStep (samplesPerStepWhole, s, offset, isMuted, playCopy);
        }

        // Also moved on for steps held back before a loop end, so they do not play late; the jump
        // back resets lastStep and they come up again.
        lastStep = s;
    }

    // Hand the pads the values of the coming step just before it sounds: when the block starts
    // close to the next step boundary, or (large blocks, fast tempos) when it reaches it.
    double whole = 0.0;
    const double fraction = std::modf (positionSteps, &whole);
    // A block of 512 samples has the base 0.86, which at 120 bpm becomes 0.86 + 0.14 × 20 / 120,
    // about 0.883. Slower tempos raise it, because a block then covers less of a step, and 0.96 is
    // the ceiling.
    const double threshold = juce::jmin (0.96, publishBase + (1.0 - publishBase) * 20.0 / bpm);

    if (reset || justStarted || (fraction > threshold && whole > -1.0) || endSteps >= whole + 1.0)
        publishStepValues();
}

// Used by the audio thread for playback and by the export on the message thread, so it reads
// atomics and changes nothing.
SeqStepRules::Feel SequencerProcessor::feelForRow (int row) const noexcept
{
    const auto& own = rowParameters[row];
    SeqStepRules::Feel feel;

    if (own.ownFeel->load() >= 0.5f)
    {
        feel.shuffle = own.shuffle->load();
        feel.positionHuman = own.positionHuman->load();
        feel.velocityHuman = own.velocityHuman->load();
    }
    else
    {
        feel.shuffle = shuffleValue->load();
        feel.positionHuman = positionHumanValue->load();
        feel.velocityHuman = velocityHumanValue->load();
    }

    // shape() sizes its random range from these values: a position amount of 0.5 becomes 50 and
    // gives a draw from 101 values.
    feel.shuffle = juce::jlimit (0.0f, 1.0f, feel.shuffle);
    feel.positionHuman = juce::jlimit (0.0f, 0.5f, feel.positionHuman);
    feel.velocityHuman = juce::jlimit (0.0f, 0.5f, feel.velocityHuman);
    return feel;
}

// Works in two passes, first deciding which rows fire and then shaping the ones that do. drawCount
// runs on through both, so the order of the rows and passes fixes which random draw each decision
// gets.
void SequencerProcessor::evaluateStep (int samplesPerStep, std::int64_t step, int offset, bool isMuted,
                                       const PatternBankData& playCopy) noexcept
{
    int drawCount = 0;
    const int patternIndex = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    const auto& pattern = playCopy.patterns[patternIndex];
    const int patternLength = juce::jlimit (1, PatternRow::maxSteps, cachedPatternLength.load());
    int rowStepOf[numRows];

    // Every row draws, muted or not, so the editor's cursors move and the draws stay aligned.
    for (int r = 0; r < numRows; ++r)
    {
        const auto& row = pattern.rows[r];
        // A row with its own length loops independently of the pattern. At step 20 a row that
        // follows a 16-step pattern is at 4, while a row of length 12 is at 8. Steps are never
        // negative here, since process() limits the position to 0.
        const int rowLength = row.numSteps >= 1 ? juce::jmin (row.numSteps, PatternRow::maxSteps) : patternLength;
        const int rowStep = static_cast<int> (step % rowLength);
        rowStepOf[r] = rowStep;
        rowSteps[r].store (rowStep);
        rowFires[r] = SeqStepRules::fires (row.steps[rowStep], playbackStream, step, drawCount);
    }

    // The mute acts after the first pass, so the row positions go on moving while no notes are
    // made.
    if (isMuted)
        return;

    const auto silenced = silencedSnapshot.load();

    for (int r = 0; r < numRows; ++r)
    {
        const int note = playCopy.rowNotes[r];

        // A row note above 127 is not a MIDI note; 255 marks a row without one.
        if (! rowFires[r] || ((silenced >> r) & 1u) != 0 || note > 127)
            continue;

        const auto& cell = pattern.rows[r].steps[rowStepOf[r]];
        const auto hit = SeqStepRules::shape (cell, rowStepOf[r], feelForRow (r), playbackStream, step, drawCount);

        // With 6000 samples a step, repeats 2 gives one note of 3 × 6000 = 18000 samples, and
        // repeats -2 gives 1 + 2 = 3 notes of 2000 samples each.
        std::int64_t count, length;
        if (cell.repeats >= 0)
        {
            count = 1;
            length = (cell.repeats + 1) * static_cast<std::int64_t> (samplesPerStep);
        }
        else
        {
            count = 1 - cell.repeats;
            length = static_cast<std::int64_t> (static_cast<double> (samplesPerStep) / static_cast<double> (count));
        }

        length = juce::jmin (length, maxEventTime);

        // More repeats than samples in a step cut the length to 0, and a note without length would
        // start and end on the same sample.
        if (length == 0)
            continue;

        // A timing of 15 % with 6000 samples a step moves the start 900 samples later. A start
        // before the block is pulled to its first sample.
        auto start = juce::jmax (std::int64_t (0), offset + (static_cast<std::int64_t> (hit.timingPercent) * samplesPerStep) / 100);
        const auto spacing = samplesPerStep / count;

        for (std::int64_t i = 0; i < count; ++i)
        {
            if (! noteTable.addNote (static_cast<int> (juce::jmin (start, maxEventTime)), note, hit.velocity, 1, static_cast<int> (length)))
                return; // table full: this note and every later row of the step are dropped

            start += spacing;
        }

        // Only stored for now, because the step is evaluated ahead of its time;
        // publishStepValues() passes the values on shortly before it sounds. Rows that do not fire
        // leave theirs as they were.
        if (stepValues != nullptr)
            stepValues[r].setPending (cell.pan, cell.pitch, cell.cents, cell.filter);
    }
}

void SequencerProcessor::publishStepValues() noexcept
{
    if (stepValues == nullptr)
        return;

    for (int r = 0; r < numRows; ++r)
        stepValues[r].publishPending();
}

void SequencerProcessor::stopAllNotes (juce::MidiBuffer& out) noexcept
{
    // noStep and a previous position of 0 let the next start find its step from scratch without
    // being taken for a jump back. The position of -1 makes process() report GUI step -1 for this
    // block.
    lastStep = noStep;
    positionSteps = -1.0;
    previousPositionSteps = 0.0;

    // Nothing new sounds after a stop, and what already sounds is released in this block, so
    // no note hangs on the pads or on the host's MIDI output.
    noteTable.removePendingNoteOns();
    // Must follow the removal above: flushing clears the whole table but sends only the note-offs
    // whose note-ons are out.
    noteTable.flushNoteOffs (out);

    if (stepValues != nullptr)
        for (int r = 0; r < numRows; ++r)
            stepValues[r].resetToNeutral();
}

//==============================================================================================
bool SequencerProcessor::queueGuiNote (int type, int velocity, int row)
{
    const auto scope = guiNoteFifo.write (1);

    // Two empty ranges mean that the FIFO is full; the note is refused and the caller told, with
    // no waiting for the audio thread.
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    scope.forEach ([&] (int index) { guiNotes[index] = { type, velocity, row }; });
    return true;
}

// Adds the queued notes to the incoming MIDI at sample 0 before process() reads it, so they are
// recorded and passed on like played ones. Each uses its row's note from the play copy, and
// entries with a bad row or no valid note are skipped.
void SequencerProcessor::emitQueuedNotes (juce::MidiBuffer& midi, const PatternBankData& playCopy) noexcept
{
    const auto scope = guiNoteFifo.read (guiNoteFifo.getNumReady());

    scope.forEach ([&] (int index)
    {
        const auto& queued = guiNotes[index];

        if (queued.row < 0 || queued.row >= numRows)
            return;

        const int note = playCopy.rowNotes[queued.row];
        if (note > 127)
            return;

        // Keeps the low 8 bits and then caps them at 127, so 200 becomes 127 and 300 becomes 44.
        const auto velocity = static_cast<juce::uint8> (juce::jmin (127, queued.velocity & 0xff));

        if (queued.type == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
        else if (queued.type == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, note, velocity), 0);
    });
}

// Pairs note-ons with their note-offs and queues a finished note for writeRecordedNotes(). All
// events of a block share the step position of the block's start, whatever their sample position.
void SequencerProcessor::recordMidiInput (const juce::MidiBuffer& recorded) noexcept
{
    std::int64_t whole = -1;
    int fraction = 0;

    if (positionSteps >= 0.0)
    {
        whole = static_cast<std::int64_t> (positionSteps);
        // Position 4.62 gives step 4 and 62 percent, so a note played there is assigned to step 5.
        fraction = static_cast<int> ((positionSteps - static_cast<double> (whole)) * 100.0);
    }

    const int length = juce::jlimit (1, PatternRow::maxSteps, cachedPatternLength.load());

    for (const auto metadata : recorded)
    {
        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        const int note = size >= 2 ? (data[1] & 0x7f) : 0;

        if (isNoteOnBytes (data, size))
        {
            heldVelocity[note] = data[2];
            heldFraction[note] = static_cast<std::uint8_t> (fraction);
            // A note in the second half of a step belongs to the next step.
            const auto startStep = fraction >= 50 ? whole + 1 : whole;
            // The remainder wraps a note played just before the end: with length 16, position 15.7
            // rounds up to 16 and is stored at step 0. -1 marks a note without a position.
            heldStep[note] = startStep < 0 ? -1 : static_cast<std::int32_t> (startStep % length);
        }
        else if (isNoteOffBytes (data, size) && heldVelocity[note] != 0)
        {
            // Recorded on release, at the step where it began; a note without a position is dropped.
            if (heldStep[note] >= 0)
            {
                // With the FIFO full there is no slot to visit, so the note is dropped and the
                // audio thread does not wait.
                const auto scope = recordFifo.write (1);
                scope.forEach ([&] (int index)
                {
                    recordedNotes[index] = { note, heldVelocity[note], heldStep[note], audioRecordGeneration };
                });
            }

            // A velocity of 0 means not held, so a second note-off, or one without a note-on, is
            // ignored.
            heldVelocity[note] = 0;
        }
    }
}

// Takes the finished notes out of the FIFO, writes them into the current pattern and returns the
// rows that changed. Notes of an earlier arming and notes without a row are read and discarded.
juce::BigInteger SequencerProcessor::writeRecordedNotes()
{
    juce::BigInteger rows;
    auto& edit = store.getEditCopy();
    const int pattern = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    const int generation = recordGeneration.load();

    const auto scope = recordFifo.read (recordFifo.getNumReady());
    scope.forEach ([&] (int index)
    {
        const auto& recordedNote = recordedNotes[index];

        if (recordedNote.generation != generation)
            return;

        const int row = PatternStore::findRowForNote (edit, recordedNote.note & 0xff);
        if (row < 0)
            return;

        const int step = juce::jlimit (0, PatternRow::maxSteps - 1, recordedNote.step);
        // Probability and repeats are reset because the cell may hold values from an earlier hit;
        // a recorded note then plays every time, once and one step long.
        PatternStore::setProbability (edit, row, step, 100, pattern);
        PatternStore::setRepeats (edit, row, step, 0, pattern);
        PatternStore::setVelocity (edit, row, step, recordedNote.velocity, pattern);
        rows.setBit (row);
    });

    // One commit covers the whole batch, and none is made when nothing was written.
    if (! rows.isZero())
        store.commit();

    return rows;
}

//==============================================================================================
void SequencerProcessor::signal (const juce::Identifier& key)
{
    // Tells the listeners without changing the property, so the key serves as a plain event.
    appState.sendPropertyChangeMessage (key);
}

void SequencerProcessor::setAndSignal (const juce::Identifier& key, const juce::var& value)
{
    // Repaint requests must arrive even when they name the same row as last time.
    if (appState.getProperty (key) == value)
        appState.sendPropertyChangeMessage (key);
    else
        appState.setProperty (key, value, nullptr);
}

void SequencerProcessor::markStateChanged()
{
    // Loading a kit sets parameters as well, which must not count as a change made by the user.
    if (! static_cast<bool> (appState.getProperty (SeqIds::stateKitLoading, false)))
        appState.setProperty (SeqIds::stateHiddenParamChanged, true, nullptr);
}

// Call after any edit or switch that can change the current pattern's length: the audio thread
// reads only this cached number, limited again where it is used.
void SequencerProcessor::refreshCachedPatternLength()
{
    const int pattern = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    cachedPatternLength = PatternStore::getPatternLength (store.getEditCopy(), pattern);
}

// The common end of an edit. The commit and the length come before the signals, because value tree
// listeners run at once and should find the finished pattern. A row outside 0..63, such as -1,
// asks for the whole grid.
void SequencerProcessor::commitPatternEdit (bool recreateGrid, int row)
{
    store.commit();
    refreshCachedPatternLength();

    if (recreateGrid)
        signal (SeqIds::guiRecreateSeqGrid);
    else if (row < 0 || row >= numRows)
        signal (SeqIds::guiRepaintSeqGrid);
    else
        setAndSignal (SeqIds::guiRepaintSeqGridRow, row);

    signal (SeqIds::guiUpdatePatternButtons);
}

void SequencerProcessor::clearPattern (int pattern)
{
    if (pattern < 0 || pattern >= numPatterns)
        return;

    PatternStore::clearPattern (store.getEditCopy(), pattern);
    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRecreateSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
}

void SequencerProcessor::setPatternLength (int pattern, int numSteps)
{
    if (pattern < 0 || pattern >= numPatterns)
        return;

    // The store returns the length it really set, and that one goes into the tree, so the two
    // agree whatever was asked for.
    const int length = PatternStore::setPatternLength (store.getEditCopy(), pattern, numSteps);
    sequencerTree.getChild (pattern).setProperty (SeqIds::numSteps, length, nullptr);
    commitPatternEdit (true, -1);
}

// Actions 0 and 1 copy and paste, 2 clears, 3 randomises, 4 alters, 5 and 6 rotate in the two
// directions, 7 and 8 swap with a neighbour. Those that break out of the switch share the commit
// at the end; the returns either changed nothing or have committed themselves.
void SequencerProcessor::applyRowAction (int action, int row)
{
    if (action < 0 || action > 8 || row < 0 || row >= numRows)
        return;

    auto& edit = store.getEditCopy();
    const int pattern = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    const int length = PatternStore::getPatternLength (edit, pattern);

    switch (action)
    {
        case 0:
            // Copying notes down where the row is, not what it holds, so a paste takes the source
            // row's content at the time of the paste.
            appState.setProperty (SeqIds::guiSeqSourcePatternForRow, pattern, nullptr);
            appState.setProperty (SeqIds::guiSeqSourceRow, row, nullptr);
            return;

        case 1:
        {
            const int sourcePattern = appState.getProperty (SeqIds::guiSeqSourcePatternForRow, 0);
            const int sourceRow = appState.getProperty (SeqIds::guiSeqSourceRow, 0);

            // These numbers come from the application state and index the bank directly, so
            // anything outside it is refused.
            if (sourcePattern < 0 || sourcePattern >= numPatterns || sourceRow < 0 || sourceRow >= numRows)
                return;

            PatternStore::copyRow (edit, pattern, row, sourcePattern, sourceRow);
            break;
        }

        case 2:
            PatternStore::clearRow (edit, pattern, row);
            break;

        case 3:
        {
            const int mode = juce::jlimit (0, PatternStore::numRandomModes - 1,
                                           static_cast<int> (prefTree.getProperty (SeqIds::guiSeqRandomMode, 0)));
            const int velocity = appState.getProperty (SeqIds::seqLastEditVelocity, 0);
            PatternStore::randomiseRow (edit, pattern, row, length, mode, velocity);
            break;
        }

        case 4:
            // False means that the row was left as it was, so there is nothing to commit or
            // repaint.
            if (! PatternStore::alterRow (edit, pattern, row))
                return;
            break;

        case 5:
        case 6:
            PatternStore::rotateRow (edit, pattern, row, length, action == 5);
            break;

        case 7:
        case 8:
        {
            // Two rows changed. The first is repainted with the shared commit, and the neighbour
            // needs its own signal through the same property.
            const int other = PatternStore::swapRowWithNeighbour (edit, pattern, row, action == 7);
            commitPatternEdit (false, row);
            setAndSignal (SeqIds::guiRepaintSeqGridRow, other);
            return;
        }

        default:
            return;
    }

    commitPatternEdit (false, row);
}

void SequencerProcessor::setRowFromPreset (int preset, int row)
{
    if (row < 0 || row >= numRows)
        return;

    auto& edit = store.getEditCopy();
    const int pattern = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    const int velocity = appState.getProperty (SeqIds::seqLastEditVelocity, 0);

    // Cleared first so that old hits do not mix with those of the preset.
    PatternStore::clearRow (edit, pattern, row);
    PatternStore::fillRowFromPreset (edit, preset, pattern, row, PatternStore::getPatternLength (edit, pattern), velocity);
    commitPatternEdit (false, row);
}

void SequencerProcessor::duplicateRowSteps (int row, int mode)
{
    if (row < 0 || row >= numRows)
        return;

    const int pattern = juce::jlimit (0, numPatterns - 1, currentPattern.load());
    PatternStore::duplicateRowSteps (store.getEditCopy(), pattern, row, mode);
    commitPatternEdit (false, row);
}

void SequencerProcessor::duplicatePatternSteps (int pattern, int mode)
{
    if (pattern < 0 || pattern >= numPatterns)
        return;

    auto& edit = store.getEditCopy();
    // All 64 rows are edited before the single commit, so the audio thread gets the pattern with
    // every row done.
    for (int r = 0; r < numRows; ++r)
        PatternStore::duplicateRowSteps (edit, pattern, r, mode);

    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRepaintSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
}

//==============================================================================================
double SequencerProcessor::getSpeedMultiplier() const
{
    // Each choice doubles the one before: 0 is a quarter of the normal speed, 2 is normal and 4 is
    // four times as fast. Unknown numbers count as normal.
    switch (static_cast<int> (sequencerTree.getProperty (SeqIds::seqSpeedMod, 2)))
    {
        case 0:  return 0.25;
        case 1:  return 0.5;
        case 3:  return 2.0;
        case 4:  return 4.0;
        default: return 1.0;
    }
}

// Choices 0, 1 and 2 stand for 16, 32 and 64 steps, and any other number gives 16.
int SequencerProcessor::numStepsForChoice (int choice) noexcept
{
    return choice == 2 ? 64 : choice == 1 ? 32 : 16;
}

juce::String SequencerProcessor::getPatternName (int pattern) const
{
    return sequencerTree.getChild (pattern).getProperty (SeqIds::patName).toString();
}

// Takes the value in the parameter's own units and converts it to 0..1: a manual tempo of 150 in
// the range 60..240 becomes 0.5. An unknown ID does nothing, and a value that is not finite
// becomes the default.
void SequencerProcessor::setParameterPlain (const juce::String& id, double plainValue)
{
    if (auto* parameter = parameters.getParameter (id))
    {
        if (! std::isfinite (plainValue))
            plainValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        setEngineParameter (*parameter, parameter->convertTo0to1 (static_cast<float> (plainValue)));
    }
}

// Writes only rows with notes and cells with a hit, which keeps the tree small. Old children are
// removed first because the given tree may already be filled. setPatternTree() clears the pattern
// before reading, so everything left out here comes back empty.
void SequencerProcessor::getPatternTree (int pattern, juce::ValueTree& patternTree)
{
    if (pattern < 0 || pattern >= numPatterns)
        return;

    const auto& edit = store.getEditCopy();
    patternTree.removeAllChildren (nullptr);
    patternTree.setProperty (SeqIds::numSteps, PatternStore::getPatternLength (edit, pattern), nullptr);

    const auto name = getPatternName (pattern);
    // An unnamed pattern must not keep a name that the given tree already had.
    if (name.isEmpty())
        patternTree.removeProperty (SeqIds::patName, nullptr);
    else
        patternTree.setProperty (SeqIds::patName, name, nullptr);

    for (int r = 0; r < numRows; ++r)
    {
        if (! PatternStore::rowHasNotes (edit, pattern, r))
            continue;

        juce::ValueTree pad (SeqIds::pad);
        pad.setProperty (SeqIds::row, r, nullptr);
        pad.setProperty (SeqIds::numSteps, PatternStore::getRowLength (edit, pattern, r), nullptr);

        for (int s = 0; s < PatternRow::maxSteps; ++s)
        {
            const auto& cell = edit.patterns[pattern].rows[r].steps[s];
            if (cell.velocity <= 0)
                continue;

            juce::ValueTree note (SeqIds::note);
            note.setProperty (SeqIds::step, s, nullptr);
            note.setProperty (SeqIds::vel, cell.velocity, nullptr);
            note.setProperty (SeqIds::pro, cell.getProbability(), nullptr);
            note.setProperty (SeqIds::rep, cell.repeats, nullptr);
            note.setProperty (SeqIds::off, cell.offset, nullptr);
            note.setProperty (SeqIds::pan, cell.pan, nullptr);
            note.setProperty (SeqIds::pit, cell.pitch, nullptr);
            note.setProperty (SeqIds::cen, cell.cents, nullptr);
            note.setProperty (SeqIds::fil, cell.filter, nullptr);
            pad.appendChild (note, nullptr);
        }

        patternTree.appendChild (pad, nullptr);
    }
}

juce::ValueTree SequencerProcessor::getPatternTree (int pattern)
{
    juce::ValueTree tree (SeqIds::pattern);
    getPatternTree (pattern, tree);
    return tree;
}

namespace
{
    // Reads a number from a tree that may hold anything. The limit comes before the conversion,
    // because turning a double beyond the int range into an int is undefined; fractions are cut
    // off towards 0.
    int intProperty (const juce::ValueTree& tree, const juce::Identifier& key, int defaultValue)
    {
        const auto& value = tree.getProperty (key, defaultValue);
        const double number = static_cast<double> (value);

        if (! std::isfinite (number))
            return defaultValue;

        return static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, number));
    }
}

// Replaces one pattern with the content of a tree. With commit false only the edit copy and the
// sequencer tree change, which lets a caller load a whole bank and commit it once.
void SequencerProcessor::setPatternTree (int pattern, const juce::ValueTree& patternTree, bool commit)
{
    if (pattern < 0 || pattern >= numPatterns || ! patternTree.hasType (SeqIds::pattern))
        return;

    auto& edit = store.getEditCopy();
    // Read before the pattern is cleared, since the present length is the fallback for a tree
    // without one.
    const int length = PatternStore::roundPatternLength (intProperty (patternTree, SeqIds::numSteps,
                                                                      PatternStore::getPatternLength (edit, pattern)));
    PatternStore::clearPattern (edit, pattern);
    PatternStore::setPatternLength (edit, pattern, length);
    sequencerTree.getChild (pattern).setProperty (SeqIds::numSteps, length, nullptr);

    const auto name = patternTree.getProperty (SeqIds::patName).toString();
    // A missing name leaves the present one alone; setSequencerState() removes the old names
    // beforehand for that reason.
    if (name.isNotEmpty())
        sequencerTree.getChild (pattern).setProperty (SeqIds::patName, name, nullptr);

    for (const auto& pad : patternTree)
    {
        if (! pad.hasType (SeqIds::pad) || pad.getNumChildren() == 0)
            continue;

        const int row = juce::jlimit (0, numRows - 1, intProperty (pad, SeqIds::row, 0));
        // A row may not outlast its pattern. In a 16-step pattern 24 becomes 16, 12 stays, and
        // anything below 1 becomes 0, which follows the pattern length.
        int rowLength = intProperty (pad, SeqIds::numSteps, length);
        if (rowLength > length) rowLength = length;
        if (rowLength < 1) rowLength = 0;
        PatternStore::setRowLength (edit, pattern, row, rowLength);

        for (const auto& note : pad)
        {
            if (! note.hasType (SeqIds::note))
                continue;

            const int step = juce::jlimit (0, PatternRow::maxSteps - 1, intProperty (note, SeqIds::step, 0));
            PatternStore::setVelocity (edit, row, step, intProperty (note, SeqIds::vel, 0), pattern);
            PatternStore::setProbability (edit, row, step, intProperty (note, SeqIds::pro, 100), pattern);
            PatternStore::setRepeats (edit, row, step, intProperty (note, SeqIds::rep, 0), pattern);
            PatternStore::setOffset (edit, row, step, intProperty (note, SeqIds::off, 0), pattern);
            PatternStore::setPan (edit, row, step, intProperty (note, SeqIds::pan, 0), pattern);
            PatternStore::setPitch (edit, row, step, intProperty (note, SeqIds::pit, 0), pattern);
            PatternStore::setCents (edit, row, step, intProperty (note, SeqIds::cen, 0), pattern);
            PatternStore::setFilter (edit, row, step, intProperty (note, SeqIds::fil, 0), pattern);
        }
    }

    if (commit)
    {
        store.commit();
        refreshCachedPatternLength();
        signal (SeqIds::guiRecreateSeqGrid);
        signal (SeqIds::guiUpdatePatternButtons);
        signal (SeqIds::guiUpdatePatternStepsCBox);
    }
}

juce::ValueTree SequencerProcessor::getPatternBankTree()
{
    juce::ValueTree bank (SeqIds::patternBank);

    for (int i = 0; i < numPatterns; ++i)
        bank.appendChild (getPatternTree (i), nullptr);

    return bank;
}

void SequencerProcessor::setPatternBankTree (const juce::ValueTree& bank)
{
    if (! bank.hasType (SeqIds::patternBank))
        return;

    // Patterns without a stored length get 64 steps here, and patterns absent from the bank keep
    // what they have.
    loadPatternBank (bank, 64);
    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRecreateSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
    signal (SeqIds::guiUpdatePatternStepsCBox);
}

void SequencerProcessor::loadPatternBank (const juce::ValueTree& parent, int defaultNumSteps)
{
    for (int i = 0; i < numPatterns; ++i)
    {
        // The position among the children decides the pattern number. Past the last child
        // getChild() gives an invalid tree, which fails the type test and is skipped.
        const auto child = parent.getChild (i);

        if (! child.hasType (SeqIds::pattern))
            continue;

        // A missing length takes the caller's default; the stored length is always 16, 32 or 64.
        auto withLength = child.createCopy();
        withLength.setProperty (SeqIds::numSteps,
                                PatternStore::roundPatternLength (intProperty (child, SeqIds::numSteps, defaultNumSteps)),
                                nullptr);
        setPatternTree (i, withLength, false);
    }
}

namespace
{
    // The names of the sequencer's parameter values in its stored tree, made once per process:
    // an Identifier made from text looks it up in JUCE's shared pool, and every state written
    // holds all 261 of them.
    struct SequencerValueNames
    {
        juce::Identifier sync, bpmManual, shuffle, velocityHuman, positionHuman;
        std::array<std::array<juce::Identifier, 4>, SequencerProcessor::numRows> rows;
    };

    const SequencerValueNames& sequencerValueNames()
    {
        static const auto names = []
        {
            SequencerValueNames all;
            all.sync = SeqIds::seqSync.toRawUTF8();
            all.bpmManual = SeqIds::seqBpmManual.toRawUTF8();
            all.shuffle = SeqIds::seqShuffle.toRawUTF8();
            all.velocityHuman = SeqIds::seqVelocityHuman.toRawUTF8();
            all.positionHuman = SeqIds::seqPositionHuman.toRawUTF8();
            for (int r = 0; r < SequencerProcessor::numRows; ++r)
            {
                auto& row = all.rows[(size_t) r];
                // The order within a row must match the indexes that getSequencerState() uses: own
                // feel, swing, velocity, position.
                row[0] = SequencerProcessor::getRowParameterId (SeqIds::rowSVPHuman, r).toRawUTF8();
                row[1] = SequencerProcessor::getRowParameterId (SeqIds::rowShuffle, r).toRawUTF8();
                row[2] = SequencerProcessor::getRowParameterId (SeqIds::rowVelocityHuman, r).toRawUTF8();
                row[3] = SequencerProcessor::getRowParameterId (SeqIds::rowPositionHuman, r).toRawUTF8();
            }
            return all;
        }();
        return names;
    }
}

void SequencerProcessor::getSequencerState (juce::ValueTree& out)
{
    // Starts from a copy, which brings the speed choice, names and lengths, and adds the parameter
    // values and cells to it, so the live tree stays small and its listeners are not called.
    out = sequencerTree.createCopy();

    auto boolValue = [] (std::atomic<float>* v) { return v->load() >= 0.5f ? 1 : 0; };
    const auto& names = sequencerValueNames();

    out.setProperty (names.sync, boolValue (syncValue), nullptr);
    out.setProperty (names.bpmManual, bpmManualValue->load(), nullptr);
    out.setProperty (names.shuffle, shuffleValue->load(), nullptr);
    out.setProperty (names.velocityHuman, velocityHumanValue->load(), nullptr);
    out.setProperty (names.positionHuman, positionHumanValue->load(), nullptr);

    for (int r = 0; r < numRows; ++r)
    {
        const auto& row = rowParameters[r];
        const auto& rowNames = names.rows[(size_t) r];
        out.setProperty (rowNames[0], boolValue (row.ownFeel), nullptr);
        out.setProperty (rowNames[1], row.shuffle->load(), nullptr);
        out.setProperty (rowNames[2], row.velocityHuman->load(), nullptr);
        out.setProperty (rowNames[3], row.positionHuman->load(), nullptr);
    }

    for (int i = 0; i < numPatterns && i < out.getNumChildren(); ++i)
    {
        auto child = out.getChild (i);
        getPatternTree (i, child);
    }
}

// Takes over a whole stored state: speed, parameters, names, then patterns, with one commit at the
// end. Play and record are not part of the state, so loading one never starts or arms anything.
// Values that are missing or not finite take the defaults given here, so nothing of the earlier
// settings shows through.
void SequencerProcessor::setSequencerState (const juce::ValueTree& state)
{
    if (! state.hasType (SeqIds::sequencer))
        return;

    // Setting the property is enough when it changes, as valueTreePropertyChanged() then updates
    // the speed.
    sequencerTree.setProperty (SeqIds::seqSpeedMod, juce::jlimit (0, 4, intProperty (state, SeqIds::seqSpeedMod, 2)), nullptr);

    auto readParameter = [this, &state] (const juce::String& id, double defaultValue)
    {
        const double value = state.getProperty (id.toRawUTF8(), defaultValue);
        setParameterPlain (id, std::isfinite (value) ? value : defaultValue);
    };

    readParameter (SeqIds::seqSync, 1.0);
    readParameter (SeqIds::seqBpmManual, 120.0);
    readParameter (SeqIds::seqShuffle, 0.0);
    readParameter (SeqIds::seqVelocityHuman, 0.0);
    readParameter (SeqIds::seqPositionHuman, 0.0);

    for (int r = 0; r < numRows; ++r)
    {
        readParameter (getRowParameterId (SeqIds::rowSVPHuman, r), 0.0);
        readParameter (getRowParameterId (SeqIds::rowShuffle, r), 0.0);
        readParameter (getRowParameterId (SeqIds::rowVelocityHuman, r), 0.0);
        readParameter (getRowParameterId (SeqIds::rowPositionHuman, r), 0.0);
    }

    // The names belong to the loaded state: a pattern it leaves unnamed is unnamed.
    for (int i = 0; i < numPatterns; ++i)
        if (state.getChild (i).hasType (SeqIds::pattern))
            sequencerTree.getChild (i).removeProperty (SeqIds::patName, nullptr);

    // The state's own step choice is the fallback length for patterns that store none, for example
    // choice 1 for 32 steps.
    loadPatternBank (state, numStepsForChoice (intProperty (state, SeqIds::seqNumSteps, 0)));

    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRecreateSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
    signal (SeqIds::guiUpdatePatternStepsCBox);
}

void SequencerProcessor::resetToDefault()
{
    // Properties and children both have to go, because rebuildSequencerTree() would append 16 more
    // patterns to those still there.
    sequencerTree.removeAllProperties (nullptr);
    sequencerTree.removeAllChildren (nullptr);
    rebuildSequencerTree();

    PatternStore::clearAllPatterns (store.getEditCopy());
    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRecreateSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
    signal (SeqIds::guiUpdatePatternStepsCBox);

    for (auto* p : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Play and record belong to the transport, so a reset leaves them as they are.
        if (parameter == nullptr || parameter->paramID == SeqIds::seqPlayManual || parameter->paramID == SeqIds::seqRecord)
            continue;

        setEngineParameter (*parameter, parameter->getDefaultValue());
    }
}

//==============================================================================================
bool SequencerProcessor::exportPatternToMidiFile (int pattern, const juce::File& file)
{
    if (pattern < 0 || pattern >= numPatterns)
        return false;

    SeqMidiFile::ExportSettings settings;
    settings.pattern = pattern;
    // The first usable tempo wins: the host's last known one, then the manual one, then 120. A
    // missing property reads as 0 and is thereby refused.
    settings.bpm = usableTempo (static_cast<double> (appState.getProperty (SeqIds::stateHostBpm, 0.0)),
                                usableTempo (bpmManualValue->load(), 120.0));
    settings.speed = speed.load();
    settings.silencedRows = silencedSnapshot.load();

    for (int r = 0; r < numRows; ++r)
        settings.rowFeel[r] = feelForRow (r);

    // Each export draws its own random choices, so two files of a pattern with probabilities or
    // humanisation can differ. The separate stream keeps this away from the one the audio thread
    // is using.
    exportSeedSource.setSeedRandomly();
    exportStream.rebuild (static_cast<std::uint64_t> (exportSeedSource.getSeed()));

    const auto sequence = SeqMidiFile::renderPattern (store.getEditCopy(), settings, exportStream);
    return SeqMidiFile::writeFile (sequence, file);
}

bool SequencerProcessor::importMidiFileToPattern (int pattern, const juce::File& file)
{
    // Only a regular file: opening a pipe would wait for a writer on the message thread.
    if (pattern < 0 || pattern >= numPatterns || ! KitFileReader::isRegularFile (file))
        return false;

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return false;

    // A failed import has left the pattern untouched, so there is nothing to commit or redraw.
    if (! SeqMidiFile::importInto (store.getEditCopy(), pattern, input, speed.load()))
        return false;

    store.commit();
    refreshCachedPatternLength();
    signal (SeqIds::guiRecreateSeqGrid);
    signal (SeqIds::guiUpdatePatternButtons);
    return true;
}

//==============================================================================================
void SequencerProcessor::parameterChanged (const juce::String& id, float newValue)
{
    if (id == SeqIds::seqBpmManual)
    {
        // The own clock counts quarter notes by samples at the current tempo, so it keeps its
        // position across a tempo change by itself.
        markStateChanged();
    }
    else if (id == SeqIds::seqSync)
    {
        // Following the host and running the own transport exclude each other, so turning sync on
        // stops the latter.
        if (newValue >= 0.5f && ! standalone)
            setParameterPlain (SeqIds::seqPlayManual, 0.0);

        markStateChanged();
    }
    else if (id == SeqIds::seqPlayManual)
    {
        if (newValue >= 0.5f)
        {
            // Only a request: process() turns 1 into 2 and restarts the clock at the start of a
            // block.
            internalTransport = 1;
        }
        else
        {
            // Stopping the own transport also ends recording.
            setParameterPlain (SeqIds::seqRecord, 0.0);
            internalTransport = 0;
        }
    }
    else if (id == SeqIds::seqRecord)
    {
        if (newValue < 0.5f)
        {
            appState.setProperty (SeqIds::seqIsRecStandby, false, nullptr);
        }
        else
        {
            // Armed while stopped, recording waits in standby for the start; armed during
            // playback, it begins at once.
            appState.setProperty (SeqIds::seqIsRecStandby, ! wasPlaying.load(), nullptr);
            stoppedSinceRecordArmed = false;
            // The audio thread forgets held notes at its next block; older records are dropped.
            ++recordGeneration;
            // Makes the timer watch this arming, so it can end the standby when playback runs and
            // disarm after the stop.
            recordStateChanged = true;
        }
    }
    else
    {
        markStateChanged();
    }
}

void SequencerProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == SeqIds::guiActivePattern)
    {
        // The pattern was chosen in the interface or by other code; a switch by note does not get
        // here, because timerCallback() leaves this listener out.
        takeShownPattern();
        signal (SeqIds::guiRecreateSeqGrid);
        markStateChanged();
    }
    else if (tree == sequencerTree && property == SeqIds::seqSpeedMod)
    {
        speed = getSpeedMultiplier();
    }
}

void SequencerProcessor::takeRestoredPattern()
{
    // Drops a switch by note that the timer has not handled yet, which would otherwise replace the
    // restored pattern in the application state.
    patternSwitchedByNote = false;
    takeShownPattern();
}

void SequencerProcessor::takeShownPattern()
{
    const int pattern = juce::jlimit (0, numPatterns - 1, static_cast<int> (appState.getProperty (SeqIds::guiActivePattern, 0)));
    currentPattern = pattern;

    // During playback the difference between the two variables is left for runScheduler(), which
    // drops the unsent notes and replays the nearest step.
    if (! wasPlaying.load())
        schedulerPattern = pattern;

    refreshCachedPatternLength();
}

void SequencerProcessor::timerCallback()
{
    // The flag is cleared before the pattern is read, so a note that arrives in between sets it
    // again and is handled by the next tick.
    if (patternSwitchedByNote.exchange (false))
    {
        foundWork();
        const int pattern = currentPattern.load();

        if (! wasPlaying.load())
            schedulerPattern = pattern;

        refreshCachedPatternLength();

        // A note that picks the pattern already shown changes nothing the grid or the host see.
        if (pattern != (int) appState.getProperty (SeqIds::guiActivePattern, -1))
        {
            signal (SeqIds::guiRecreateSeqGrid);
            markStateChanged();
            // This object is left out because its listener would write the pattern back into
            // currentPattern and could undo a newer switch by note. That is why the grid signal
            // and the change mark are sent by hand above.
            appState.setPropertyExcludingListener (this, SeqIds::guiActivePattern, pattern, nullptr);
        }
    }

    // The flag stays set from arming until the stop, so this part runs on each tick and ends the
    // standby as soon as the transport is found running.
    if (recordStateChanged.load())
    {
        if (wasPlaying.load())
            appState.setProperty (SeqIds::seqIsRecStandby, false, nullptr);

        if (stoppedSinceRecordArmed.exchange (false))
        {
            foundWork();
            recordStateChanged = false;

            // The audio thread changed only the bare value; this call sets the parameter again
            // from the timer, the step meant to reach the host.
            if (auto* parameter = parameters.getParameter (SeqIds::seqRecord))
                setEngineParameter (*parameter, 0.0f);
        }
    }

    // Reading and clearing in one operation gives one signal for a stop, and a stop that comes
    // later sets the flag anew.
    if (stopSignal.exchange (false))
    {
        foundWork();
        signal (SeqIds::guiSeqStoppingPlayback);
    }
}
