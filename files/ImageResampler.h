// High-quality resizing of pictures: knob images to the knob's diameter, kit pictures to the
// 200 × 200 picture saved beside a kit and to the kit information box. A band-limited Mitchell
// filter (low ringing) from stb_image_resize; every channel, alpha included, is filtered alike.
// Here beside the picture reader, so the kit saving and the editor share it. Stateless; any
// thread (callers use the message thread).
#pragma once

#include <juce_graphics/juce_graphics.h>

// A copy of the source of exactly the given size in the source's pixel format (ARGB, RGB or
// single channel). An invalid image for an invalid source, a zero or negative size, or a format
// that is none of the three. The source is not changed.
juce::Image ImageResampler (const juce::Image& source, int newWidth, int newHeight);
