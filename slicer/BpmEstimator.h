#pragma once

#include <vector>

// Autocorrelation tempo estimator for long loops: spectral flux of a low band (0-550 Hz) and a
// narrow high band, plus an RMS envelope, autocorrelated and scored over the lags of 55-190 BPM
// with harmonic support and a preference around 130 BPM. Built per use; estimate() runs on the
// caller's thread (the message thread or "BgBuffProc") and allocates its work arrays per call.
class BpmEstimator final
{
public:
    explicit BpmEstimator (float sampleRate);

    // Beats per minute of the samples, 0 when no tempo is found (too short, silent, no peak).
    double estimate (const float* samples, int count);

    // The tempi found by the last estimate(), best first.
    const std::vector<double>& getCandidates() const noexcept { return candidates; }

    int getFrameLength() const noexcept { return frameLength; }
    int getHop() const noexcept         { return hop; }

private:
    struct Band
    {
        int firstBin = 0, binCount = 0;
        std::vector<std::vector<double>> sinTable, cosTable;
        std::vector<double> previous;
    };

    void makeBand (Band&, double lo, double hi);
    double bandFlux (Band&, const std::vector<double>& frame) const;
    double scoreLag (const std::vector<double>& acc, int lag) const;
    double refineLag (const std::vector<double>& acc, int lag) const;

    const double minBpm = 55.0, maxBpm = 190.0;
    const int harmonicStart = 4;
    float sampleRate;
    int frameLength = 0, hop = 1;
    Band bandA, bandB;
    std::vector<double> fluxA, fluxB, level, frame;
    std::vector<double> candidates;
};
