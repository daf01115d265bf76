/*
 * Estimates a tempo by looking for the time lag at which a recording best repeats itself.
 * Overlapping frames are reduced to three envelopes, the spectral change in two bands and the RMS
 * level, whose autocorrelations are summed. Lags are scored with support from their multiples,
 * weighted towards 130 bpm, and the local peaks are refined to fractional lags. The tempos are
 * kept in candidates, best score first, and 0.0 means that none was found. estimate() reuses the
 * object's buffers, so one object can serve only one call at a time.
 */
#include "BpmEstimator.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>
#include <numeric>

BpmEstimator::BpmEstimator (float rate)
    : sampleRate (rate > 0.0f ? rate : 44100.0f)
{
    // Six periods of 550 Hz: 481 samples at 44100 Hz, with a hop of 240. Both must be set before
    // makeBand(), which sizes its tables by the frame length.
    frameLength = juce::jmax (2, (int) (6.0f * sampleRate / 550.0f));
    hop = juce::jmax (1, frameLength / 2);
    makeBand (bandA, 0.0, 550.0);
    makeBand (bandB, 9000.0, 9001.0);
}

void BpmEstimator::makeBand (Band& band, double lo, double hi)
{
    const auto n = (double) frameLength;
    // Converts Hz to bins of width sampleRate / frameLength. At 44100 Hz and 481 samples, 0 to 550
    // Hz gives bins 0 to 5, and 9000 to 9001 Hz gives the single bin 98.
    band.firstBin = (int) (std::floor (lo * n) / sampleRate);
    const int lastBin = (int) (std::ceil (hi * n) / sampleRate);
    band.binCount = juce::jmax (0, lastBin - band.firstBin + 1);
    band.sinTable.assign ((size_t) band.binCount, std::vector<double> ((size_t) frameLength));
    band.cosTable.assign ((size_t) band.binCount, std::vector<double> ((size_t) frameLength));
    band.previous.assign ((size_t) band.binCount, 0.0);

    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int b = 0; b < band.binCount; ++b)
    {
        const auto k = (double) (band.firstBin + b);

        for (int j = 0; j < frameLength; ++j)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * j / n);   // periodic Hann
            // The window is multiplied into the tables, so bandFlux() needs one product per sample
            // for each sum.
            band.sinTable[(size_t) b][(size_t) j] = std::sin (twoPi * k * j / n) * w;
            band.cosTable[(size_t) b][(size_t) j] = std::cos (twoPi * k * j / n) * w;
        }
    }
}

double BpmEstimator::bandFlux (Band& band, const std::vector<double>& samples) const
{
    double flux = 0.0;

    for (int b = 0; b < band.binCount; ++b)
    {
        const auto& s = band.sinTable[(size_t) b];
        const auto& c = band.cosTable[(size_t) b];
        double im = 0.0, re = 0.0;

        for (int j = 0; j < frameLength; ++j)
        {
            im += s[(size_t) j] * samples[(size_t) j];
            re += c[(size_t) j] * samples[(size_t) j];
        }

        const double magnitude = std::sqrt (im * im + re * re);
        auto& previous = band.previous[(size_t) b];
        // Rises and falls count alike: a magnitude going from 3 to 5, or from 5 to 3, adds 4. The
        // stored magnitude ties each call to the one before, so frames must arrive in order.
        flux += std::sqrt (std::abs (magnitude * magnitude - previous * previous));
        previous = magnitude;
    }

    return flux;
}

// Averages the autocorrelation at the lag itself with the peaks near its multiples, which start at
// harmonicStart and double each time. Dividing by the number taken keeps short lags, which have
// room for more multiples, from winning by count.
double BpmEstimator::scoreLag (const std::vector<double>& acc, int lag) const
{
    const int L = (int) acc.size();
    double sum = 0.0;
    int taken = 0;

    for (int m = 1; ; m = (m == 1 ? harmonicStart : m * 2))
    {
        if (m == 1)
        {
            if (lag >= L)
                break;

            sum += acc[(size_t) lag];
        }
        else
        {
            // The search window widens with m, because the rounding error of a whole-number lag
            // grows with it too. Lag 50 with m = 4 searches 199 to 201, as hi is exclusive.
            const int lo = lag * m - m / 4, hi = lag * m + m / 2;

            if (hi > L)
                break;

            sum += *std::max_element (acc.begin() + juce::jmax (0, lo), acc.begin() + hi);
        }

        ++taken;
    }

    // A lag no multiplier fits into has no support at all.
    return taken > 0 ? sum / taken : 0.0;
}

// Walks the same multiples as scoreLag() but uses where the peaks lie, not how high they are. A
// peak at 201 for lag 50 and m = 4 means 50.25, and averaged with 50 from m = 1 the lag becomes
// 50.125.
double BpmEstimator::refineLag (const std::vector<double>& acc, int lag) const
{
    const int L = (int) acc.size();
    double sum = 0.0;
    int counted = 0;

    for (int m = 1; ; m = (m == 1 ? harmonicStart : m * 2))
    {
        int lo = lag, hi = lag + 1;

        if (m > 1)
        {
            lo = juce::jmax (0, lag * m - m / 4);
            hi = lag * m + m / 2;
        }

        if (hi > L || lo >= hi)
            break;

        const auto best = std::max_element (acc.begin() + lo, acc.begin() + hi);   // first largest

        // A window without positive correlation says nothing about the position and is left out of
        // the average.
        if (*best > 0.0)
        {
            sum += (double) (best - acc.begin()) / (double) m;
            ++counted;
        }
    }

    return counted > 0 ? sum / counted : (double) lag;
}

double BpmEstimator::estimate (const float* samples, int count)
{
    candidates.clear();
    fluxA.clear(); fluxB.clear(); level.clear();
    // Without this the first frame would be compared with the last one of an earlier call.
    std::fill (bandA.previous.begin(), bandA.previous.end(), 0.0);
    std::fill (bandB.previous.begin(), bandB.previous.end(), 0.0);

    if (samples == nullptr || count <= 0)
        return 0.0;

    frame.assign ((size_t) frameLength, 0.0);

    for (int start = 0; start + frameLength < count; start += hop)
    {
        double energy = 0.0;

        for (int j = 0; j < frameLength; ++j)
        {
            frame[(size_t) j] = (double) samples[start + j];
            energy += frame[(size_t) j] * frame[(size_t) j];
        }

        level.push_back (std::sqrt (energy / frameLength));
        fluxA.push_back (bandFlux (bandA, frame));
        fluxB.push_back (bandFlux (bandB, frame));
    }

    const float frameRate = sampleRate / (float) hop;
    const int F = (int) level.size();

    if (F < 2)
        return 0.0;

    // Aims at a range of 4 * harmonicStart beats at minBpm, so that multiples of slow lags fit,
    // and halves it until the recording has enough frames.
    int L = (int) (60.0 / (minBpm / (4.0 * harmonicStart)) * frameRate + 0.5);

    while (L > F)
        L /= 2;

    const int lagSlow = (int) (60.0 / minBpm * frameRate + 0.5);

    // The range must cover at least one beat at minBpm; shorter material gives no estimate.
    if (L < lagSlow || L <= 0)
        return 0.0;

    std::vector<double> acc ((size_t) L, 0.0), r ((size_t) L);

    for (auto [envelope, weight] : { std::pair<const std::vector<double>*, double> { &fluxA, 1.0 },
                                     { &fluxB, 0.5 },
                                     { &level, 0.1 } })
    {
        const auto& s = *envelope;

        for (int tau = 0; tau < L; ++tau)
        {
            double sum = 0.0;

            for (int k = 0; k <= F - 1 - tau; ++k)
                sum += s[(size_t) (k + tau)] * s[(size_t) k];

            // Longer lags have fewer products to add, so the mean is taken. L never exceeds F,
            // which keeps the divisor at 1 or more.
            r[(size_t) tau] = sum / (double) (F - tau);
        }

        const double largest = *std::max_element (r.begin(), r.end());

        // Scaling each envelope to a peak of 1 lets the weights 1, 0.5 and 0.1 set its influence,
        // whatever its units. Silence has no positive peak and is not divided.
        for (int tau = 0; tau < L; ++tau)
            acc[(size_t) tau] += weight * (largest > 0.0 ? r[(size_t) tau] / largest : r[(size_t) tau]);
    }

    const int lagFast = juce::jmax (1, (int) (60.0 / maxBpm * frameRate + 0.5));
    const int lagCount = lagSlow - lagFast + 1;

    // A peak needs a neighbour on both sides.
    if (lagCount < 3)
        return 0.0;

    std::vector<double> scores ((size_t) lagCount);

    for (int i = 0; i < lagCount; ++i)
        scores[(size_t) i] = scoreLag (acc, lagFast + i);

    const auto [lowest, highest] = std::minmax_element (scores.begin(), scores.end());
    const double minScore = *lowest, range = *highest - *lowest;

    // Spreads the scores over 0..1 before the tempo weighting; equal scores would mean a division
    // by zero.
    if (range > 0.0)
        for (auto& s : scores)
            s = (s - minScore) / range;

    for (int i = 0; i < lagCount; ++i)
    {
        const double bpm = 60.0 * frameRate / (double) (lagFast + i);
        const double width = bpm < 130.0 ? 100.0 : 80.0;
        // The weight is 1 at 130 bpm, about 0.89 at 90 and 0.81 at 170, and reaches 0 at 30 and
        // 210.
        scores[(size_t) i] *= juce::jmax (0.0, 1.0 - std::pow (std::abs (130.0 - bpm) / width, 2.4));
    }

    std::vector<int> peaks;

    // Both comparisons are strict, so plateaus and the two ends of the range yield no peak.
    // Silence scores 0 throughout and so ends with no candidates.
    for (int i = 1; i < lagCount - 1; ++i)
        if (scores[(size_t) i] > scores[(size_t) (i - 1)] && scores[(size_t) i] > scores[(size_t) (i + 1)])
            peaks.push_back (i);

    std::sort (peaks.begin(), peaks.end(), [&scores] (int a, int b)
    {
        if (scores[(size_t) a] != scores[(size_t) b])
            return scores[(size_t) a] > scores[(size_t) b];

        return a > b;   // equal scores: the longer lag first
    });

    for (auto i : peaks)
    {
        // Whole lags are coarse: at 183.75 frames per second, lags 91 and 92 are 121.2 and 119.8
        // bpm. Refining changes the tempo of a candidate but not its rank.
        const double lag = refineLag (acc, lagFast + i);

        if (lag > 0.0)
            candidates.push_back (60.0 * frameRate / lag);
    }

    return candidates.empty() ? 0.0 : candidates.front();
}
