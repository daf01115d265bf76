#include "ValueTreeStreamCheck.h"

namespace
{
    // The type bytes a juce::var writes after its byte count.
    enum Marker : juce::uint8
    {
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8
    };

    class Walker
    {
    public:
        Walker (const juce::uint8* start, size_t size, int limit) noexcept
            : data (start), remaining (size), depthLimit (limit) {}

        bool tree (int depth) noexcept
        {
            if (depth > depthLimit)
                return false;

            size_t typeLength = 0;
            if (! string (typeLength) || typeLength == 0)
                return false;

            int numProperties = 0;
            // Each property needs at least a one-character name, its terminator and a count.
            if (! count (numProperties) || (size_t) numProperties > remaining / 3)
                return false;

            for (int i = 0; i < numProperties; ++i)
            {
                size_t nameLength = 0;
                if (! string (nameLength) || nameLength == 0 || ! value (depth + 1))
                    return false;
            }

            int numChildren = 0;
            // Each child needs at least a one-character type, its terminator and two counts.
            if (! count (numChildren) || (size_t) numChildren > remaining / 4)
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

    private:
        bool skip (size_t n) noexcept
        {
            if (n > remaining)
                return false;

            data += n;
            remaining -= n;
            return true;
        }

        // JUCE turns names and string values into Strings: their bytes must be valid UTF-8.
        bool utf8 (size_t length) const noexcept
        {
            return length == 0 || juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) length);
        }

        // A null-terminated string; its length (without the terminator) goes to `length`.
        bool string (size_t& length) noexcept
        {
            const auto* end = static_cast<const juce::uint8*> (std::memchr (data, 0, remaining));
            if (end == nullptr)
                return false;

            length = (size_t) (end - data);
            return utf8 (length) && skip (length + 1);
        }

        // OutputStream::writeCompressedInt: a byte giving the length (top bit: negative), then
        // up to four little-endian bytes. Counts are never negative.
        bool count (int& result) noexcept
        {
            if (remaining < 1)
                return false;

            const auto sizeByte = *data;
            skip (1);
            const int numBytes = sizeByte & 0x7f;

            if (numBytes > 4 || remaining < (size_t) numBytes)
                return false;

            juce::uint32 raw = 0;
            for (int i = 0; i < numBytes; ++i)
                raw |= (juce::uint32) data[i] << (8 * i);
            skip ((size_t) numBytes);

            if (raw > (juce::uint32) std::numeric_limits<int>::max() || ((sizeByte & 0x80) != 0 && raw != 0))
                return false;

            result = (int) raw;
            return true;
        }

        // juce::var::writeToStream: a byte count, then a type byte and its payload.
        bool value (int depth) noexcept
        {
            if (depth > depthLimit)
                return false;

            int numBytes = 0;
            if (! count (numBytes))
                return false;

            if (numBytes == 0)
                return true;   // void

            if ((size_t) numBytes > remaining)
                return false;

            const auto marker = *data;
            skip (1);
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                // The reader takes a fixed size whatever the count says, so the count must agree.
                case markerInt:       return payload == 4 && skip (4);
                case markerInt64:
                case markerDouble:    return payload == 8 && skip (8);
                case markerBoolTrue:
                case markerBoolFalse: return payload == 0;

                case markerArray:
                {
                    const auto before = remaining;
                    int numItems = 0;

                    // Each item needs at least its own count byte.
                    if (! count (numItems) || (size_t) numItems > payload)
                        return false;

                    for (int i = 0; i < numItems; ++i)
                        if (! value (depth + 1))
                            return false;

                    return before - remaining == payload;
                }

                case markerString:    return payload <= (size_t) std::numeric_limits<int>::max() && utf8 (payload) && skip (payload);
                case markerBinary:
                default:              return skip (payload);
            }
        }

        const juce::uint8* data;
        size_t remaining;
        const int depthLimit;
    };
}

bool ValueTreeStreamCheck::isReadable (const void* data, size_t numBytes, int depthLimit) noexcept
{
    if (data == nullptr || numBytes == 0)
        return false;

    Walker walker (static_cast<const juce::uint8*> (data), numBytes, depthLimit);
    return walker.tree (0);
}
