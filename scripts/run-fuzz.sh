#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in a
# build directory of their own, makes their seed corpora, replays the kept regression inputs
# and every real file seed whole, then fuzzes each target for a set time.
#   scripts/run-fuzz.sh [seconds per target] [target name pattern]
# Environment: FUZZ_BUILD_DIR (build-fuzz), JOBS (4). Crashes are written to
# <build dir>/crashes/<target>/; keep each as tests/fuzz/regressions/<target>/<name> once fixed.
set -euo pipefail

seconds=${1:-180}
only=${2:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${JOBS:-4}

CC=clang-14 CXX=clang++-14 cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRIMBALTO_BUILD_FUZZ=ON -DRIMBALTO_BUILD_TESTS=OFF -DRIMBALTO_BUILD_BENCH=OFF \
  -DRIMBALTO_SANITIZE="address,undefined,fuzzer-no-link;-fno-sanitize=shift-base" -DRIMBALTO_COMPILE_JOBS="$jobs" >/dev/null
cmake --build "$build_dir" --target fuzz_all --parallel "$jobs"

build_dir=$(cd "$build_dir" && pwd)
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:allocator_may_return_null=1"
# Left shifts of negative values are not checked: JUCE's FLAC reader scales every sample that
# way (well defined on the compilers the instrument is built with), which would stop every
# FLAC input at its first sample.
# The suppressions pass over JUCE's own findings that the build lets the code recover from
# (see scripts/sanitizers/ubsan.supp).
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$source_dir/scripts/sanitizers/ubsan.supp"

# Seeds that the targets cannot make themselves: short audio files of every type, and kits of
# the other formats, each behind the byte that picks the reader.
make_external_seeds() {
  local name=$1 corpus=$2 tmp
  tmp=$(mktemp -d)
  case $name in
    AudioDecode)
      local i=0
      for ext in wav aiff flac ogg; do
        sox -R -n -r 44100 -b 16 -c 2 "$tmp/seed.$ext" synth 0.05 sine 440 2>/dev/null || true
        [ -f "$tmp/seed.$ext" ] && { printf "\\x$(printf %02x $i)"; cat "$tmp/seed.$ext"; } > "$corpus/seed-$ext"
        i=$((i + 1))
      done
      sox -R -n -r 22050 -b 24 -c 1 "$tmp/mono.wav" synth 0.02 noise 2>/dev/null && { printf '\x00'; cat "$tmp/mono.wav"; } > "$corpus/seed-wav24"
      ;;
    KitImport)
      { printf '\x00'; cat <<'KIT'
<?xml version="1.0" encoding="UTF-8"?>
<Rimbalto version="4"><Pads><Pad ID="0" PadName="Kick"><Layer SampleFile="kick.wav" LayerVolume="0.8" SampleAttackMarker="10" SampleDecayMarker="200"/></Pad></Pads><Sends/><Buses/></Rimbalto>
KIT
      } > "$corpus/seed-first-generation"
      { printf '\x05'; cat <<'SFZ'
<control> default_path=samples/
<group> lokey=36 hikey=36 amp_velcurve_127=1
<region> sample=kick1.wav lovel=1 hivel=63 volume=-3 pan=10
<region> sample=kick2.wav lovel=64 hivel=127 tune=5 loop_mode=one_shot
SFZ
      } > "$corpus/seed-sfz"
      ;;
  esac
  rm -rf "$tmp"
}

# Real files, as users drop them: the drum kits, loops and one-shots, drum-kit XML and MIDI
# files of the packages `scripts/install-deps.sh --fuzz` installs. Each is written behind the
# byte that picks its reader into <build dir>/real-seeds/<target>/, replayed whole (a file that
# fails is a finding), and read as a second corpus folder by the fuzzing run, which cuts inputs
# to -max_len: the longer files become files cut short as well.
real_audio_folders=(/usr/share/hydrogen/data/drumkits /usr/share/lmms/samples /usr/share/sounds/freedesktop)
real_midi_folders=(/usr/share/planetblupi/music /usr/share/ardour7/media)

make_real_seeds() {
  local name=$1 folder=$2 file selector lower
  rm -rf "$folder"
  mkdir -p "$folder"
  case $name in
    AudioDecode)
      while IFS= read -r -d '' file; do
        lower=${file,,}
        case $lower in
          *.wav) selector=0 ;;
          *.aif|*.aiff) selector=1 ;;
          *.flac) selector=2 ;;
          *.ogg|*.oga) selector=3 ;;
          *) selector=4 ;;
        esac
        { printf "\\x0$selector"; cat "$file"; } > "$folder/$(real_seed_name "$file")"
      done < <(find "${real_audio_folders[@]}" -type f \( -iname '*.wav' -o -iname '*.aif' -o -iname '*.aiff' \
                 -o -iname '*.flac' -o -iname '*.ogg' -o -iname '*.oga' -o -iname '*.mp3' \) -print0 2>/dev/null | sort -z)
      ;;
    KitImport)
      # Drum kits of another program, as first-generation, Poise and Geist kits and as SFZ text.
      while IFS= read -r -d '' file; do
        for selector in 0 3 4 5; do
          { printf "\\x0$selector"; cat "$file"; } > "$folder/$selector-$(real_seed_name "$file")"
        done
      done < <(find /usr/share/hydrogen/data/drumkits -type f -name 'drumkit.xml' -print0 2>/dev/null | sort -z)
      ;;
    MidiFile)
      while IFS= read -r -d '' file; do
        cp "$file" "$folder/$(real_seed_name "$file")"
      done < <(find "${real_midi_folders[@]}" -type f \( -iname '*.mid' -o -iname '*.midi' \) -print0 2>/dev/null | sort -z)
      ;;
  esac
}

# The file's path below /usr/share as one file name.
real_seed_name() {
  local path=${1#/usr/share/}
  printf 'real-%s' "${path//[^A-Za-z0-9._-]/_}"
}

status=0
for bin in "$build_dir"/tests/fuzz/fuzz_*; do
  name=${bin##*/fuzz_}
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then
    continue
  fi
  corpus=$build_dir/corpus/$name
  crashes=$build_dir/crashes/$name
  mkdir -p "$corpus" "$crashes"
  RIMBALTO_FUZZ_SEEDS="$corpus" "$bin" -runs=0 "$corpus" >/dev/null 2>&1 || true
  make_external_seeds "$name" "$corpus"

  real=$build_dir/real-seeds/$name
  make_real_seeds "$name" "$real"
  if [ -n "$(ls -A "$real")" ]; then
    echo "== fuzz_$name: replaying $(ls "$real" | wc -l) real files whole"
    if ! find "$real" -type f -print0 | sort -z | xargs -0 -n 50 "$bin" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=30 \
         >"$build_dir/$name-real.log" 2>&1; then
      echo "FAIL: fuzz_$name fails on a real file (see $build_dir/$name-real.log):"
      grep -E "Running:|ERROR|SUMMARY|runtime error" "$build_dir/$name-real.log" | grep -B1 -E "ERROR|SUMMARY|runtime error" | head -n 6
      status=1
    fi
  fi

  regressions=$source_dir/tests/fuzz/regressions/$name
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "== fuzz_$name: replaying $(ls "$regressions" | wc -l) kept inputs"
    if ! "$bin" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 "$regressions"/* >"$build_dir/$name-regressions.log" 2>&1; then
      echo "FAIL: fuzz_$name crashes on a kept input (see $build_dir/$name-regressions.log)"
      status=1
    fi
  fi

  # Short runs (the smoke test of `make test`) repeat exactly: a fixed seed and a fixed number
  # of inputs rather than a time, so a faster machine does not wander further than the last
  # run did. The time bound only stops a slow target early.
  # The smoke run's inputs start from the made seeds alone: the real files, just replayed,
  # would use up its fixed number of inputs before the first mutation.
  limits=(-max_total_time="$seconds")
  corpora=("$corpus" "$real")
  if [ "$seconds" -le 30 ]; then
    limits=(-seed=1 -runs="${FUZZ_SMOKE_RUNS:-500}" -max_total_time=$((seconds * 8)))
    corpora=("$corpus")
    echo "== fuzz_$name: ${FUZZ_SMOKE_RUNS:-500} inputs (at most $((seconds * 8)) s), corpus of $(ls "$corpus" | wc -l)"
  else
    echo "== fuzz_$name: ${seconds} s, corpus of $(ls "$corpus" | wc -l) and $(ls "$real" | wc -l) real files"
  fi
  if ! "$bin" "${limits[@]}" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$crashes/" "${corpora[@]}" >"$build_dir/$name.log" 2>&1; then
    echo "FAIL: fuzz_$name found a crash:"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$build_dir/$name.log" | head -n 5
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build_dir/$name.log" | tail -n 2
  fi
done
exit $status
