#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
#   scripts/install-deps.sh [--fuzz]
# --fuzz adds the packages whose files seed the fuzz targets (scripts/run-fuzz.sh): drum kits,
# loops and one-shots (WAV, AIFF, FLAC, Ogg), drum-kit XML and MIDI files as found in the wild.
# Runs as root on a fresh Debian 12 machine; packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  juce-modules-source juce-tools
  librubberband-dev libkissfft-dev fst-dev
  libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev libmpg123-dev
  libasound2-dev libjack-jackd2-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  xvfb xauth x11-utils sox
  openbox xdotool wmctrl jackd2 imagemagick
  valgrind clang-14 libclang-rt-14-dev ardour drumgizmo
)

# Real files for the fuzz seeds: Hydrogen's drum kits (WAV, FLAC, AIFF, drumkit.xml), LMMS's
# samples and loops, the freedesktop sound theme (Ogg Vorbis), a game's MIDI music. Debian 12
# ships no SFZ instruments.
fuzz_seed_packages=(
  hydrogen-data hydrogen-drumkits lmms-common sound-theme-freedesktop planetblupi-music-midi
)

if [ "${1:-}" = "--fuzz" ]; then
  packages+=("${fuzz_seed_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or install them with apt-get) and try again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
