#pragma once

// The two-segment pitch envelope of a layer voice: a pitch offset (semitones) that ramps from
// P1 to P2 over T1 seconds, then from P2 to 0 over T2 seconds, and stays 0 afterwards. The
// lengths are computed with the source rate but counted in output samples. Owned by a
// LayerVoice; audio thread (or an offline render) only.
class LayerPitchEnvelope
{
public:
    void setup (float p1, float t1, float p2, float t2, double sourceRate) noexcept
    {
        if (sourceRate > 0.0)
            sampleRate = (float) sourceRate;

        firstLength = (int) (t1 * sampleRate);
        secondLength = (int) (t2 * sampleRate);
        firstIncrement = firstLength > 0 ? (p2 - p1) / (float) firstLength : 0.0f;
        secondIncrement = secondLength > 0 ? -p2 / (float) secondLength : 0.0f;
        counter = 0;

        if (firstLength > 0)       { value = p1; state = 1; }
        else if (secondLength > 0) { value = p2; state = 2; }
        else                       { value = 0.0f; state = 0; }
    }

    // The offset in semitones for this output sample.
    float step() noexcept
    {
        if (state == 1)
        {
            value += firstIncrement;

            if (++counter >= firstLength)
            {
                counter = 0;

                if (secondLength > 0)
                {
                    state = 2;
                    return value;
                }

                state = 0;
                return 0.0f;
            }

            return value;
        }

        if (state == 2)
        {
            value += secondIncrement;

            if (++counter >= secondLength)
            {
                state = 0;
                counter = 0;
                return 0.0f;
            }

            return value;
        }

        return 0.0f;
    }

    void reset() noexcept    { state = 0; counter = 0; value = 0.0f; }
    bool isRunning() const noexcept { return state != 0; }

private:
    int state = 0;
    float sampleRate = 44100.0f;
    int counter = 0;
    int firstLength = 0, secondLength = 0;
    float value = 0.0f;
    float firstIncrement = 0.0f, secondIncrement = 0.0f;
};
