#!/usr/bin/env bash
# Builds the instrument and its tests with sanitizers in a build directory of their own and runs
# the test suite (or the tests whose names match a pattern) under xvfb-run.
#   scripts/run-sanitized-tests.sh <sanitizers> <build dir> <compile jobs> [test name pattern]
# Environment: TEST_JOBS, how many tests run at once (default: the compile jobs); MONKEY_SEEDS,
# seeds of a long run of the editor's stress test after the suite (MONKEY_STEPS steps each, 20000
# by default; none by default: a seed takes about 20 minutes under AddressSanitizer).
# e.g. scripts/run-sanitized-tests.sh address,undefined build-asan 8
#      scripts/run-sanitized-tests.sh thread build-tsan 8 'Thread|Loader'
# A test fails when a sanitizer reports anything (ThreadSanitizer exits with 66). Suppressions
# live in scripts/sanitizers/, each with the reason it is there.
set -euo pipefail

sanitizers=$1
build_dir=$2
jobs=${3:-4}
pattern=${4:-}
test_jobs=${TEST_JOBS:-$jobs}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
supp=$source_dir/scripts/sanitizers

# Left shifts of negative values are not checked: JUCE's FLAC reader scales every sample that
# way (well defined on the compilers the instrument is built with).
sanitize_flags=$sanitizers
if [[ $sanitizers == *undefined* ]]; then
  sanitize_flags="$sanitizers;-fno-sanitize=shift-base"
fi

# A sanitized build compiles everything anew: with ccache at hand a second run reuses the first.
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRIMBALTO_SANITIZE="$sanitize_flags" -DRIMBALTO_BUILD_BENCH=OFF -DRIMBALTO_COMPILE_JOBS="$jobs" "${launcher[@]}"
cmake --build "$build_dir" --parallel "$test_jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$supp/tsan.supp:exitcode=66"

ctest_args=(--output-on-failure --parallel "$test_jobs" --timeout 1800)
if [ -n "$pattern" ]; then
  ctest_args+=(-R "$pattern")
fi

run=(xvfb-run -a -s "-screen 0 1600x1000x24 -noreset")
if [[ $sanitizers == *thread* ]]; then
  # ThreadSanitizer needs the classic address-space layout on kernels with wide mmap randomisation.
  run=(setarch "$(uname -m)" -R "${run[@]}")
  # JUCE opens libX11 itself and closes it again when its windowing goes away; ThreadSanitizer
  # stops the process when a library named in a called_from_lib suppression is unloaded. Loaded
  # once up front, the library stays mapped for the whole test.
  run+=(env LD_PRELOAD=libX11.so.6)
fi

cd "$build_dir"
"${run[@]}" ctest "${ctest_args[@]}"

# The suite runs the stress test briefly; the long run replays its seeds in the same environment.
for seed in ${MONKEY_SEEDS:-}; do
  echo "== editor stress run, seed $seed, ${MONKEY_STEPS:-20000} steps"
  RIMBALTO_MONKEY_SEED=$seed RIMBALTO_MONKEY_STEPS=${MONKEY_STEPS:-20000} \
    "${run[@]}" tests/tests_gui --gtest_filter='EditorStressTest.*'
done
