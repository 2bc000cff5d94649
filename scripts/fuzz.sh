#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang++ into build-fuzz/ and runs
# each for the given number of seconds (default 60) on a copy of its seed
# corpus, so the committed corpus never changes. Fails when any target
# crashes, leaks, hangs or breaks one of its checks; the input that did it is
# kept in build-fuzz/artifacts/<target>/ together with the fuzzer's log.
# Usage: scripts/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds per target]" >&2
  exit 2
fi
bash scripts/install-deps.sh fuzz

targets=(age_reader coded_reader coded_reader_plain stored_names)
# Pieces of stored names, for the targets that see names in the clear.
declare -A dictionary=([coded_reader_plain]=fuzz/names.dict [stored_names]=fuzz/names.dict)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

# The working corpora and the fuzzers' own files go to memory when it can
# hold them: the container fuzzers write and remove a file on every run.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  work=$(mktemp -d /dev/shm/ulmavex-fuzz.XXXXXX)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT

symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [[ -n $symbolizer ]]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for target in "${targets[@]}"; do
  corpus=$work/$target/corpus
  artifacts=build-fuzz/artifacts/$target
  mkdir -p "$corpus" "$work/$target/tmp" "$artifacts"
  if [[ $target == coded_reader ]]; then
    # The container vectors. All but wrong-password and ascii-password are
    # written with the seed password, so their mutations get past the
    # password check.
    cp tests/engine/vectors/*.coded "$corpus"/
  else
    cp fuzz/corpus/"$target"/* "$corpus"/
  fi
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  if [[ -n ${dictionary[$target]:-} ]]; then options+=(-dict="${dictionary[$target]}"); fi

  echo "fuzz_$target: ${seconds} s"
  log=$work/$target/log
  if TMPDIR=$work/$target/tmp "build-fuzz/fuzz/fuzz_$target" "${options[@]}" "$corpus" >"$log" 2>&1; then
    grep -E '^(Done [0-9]+ runs|stat::(average_exec_per_sec|new_units_added|peak_rss_mb))' "$log" | sed 's/^/  /' || true
  else
    cp "$log" "$artifacts/log"
    # The report, from the first line of the failure on.
    awk '/fuzz check failed|ERROR: |runtime error: /{found=1} found' "$log" | head -n 80 || true
    echo "fuzz_$target FAILED: log and input in $artifacts/;" \
      "repeat with build-fuzz/fuzz/fuzz_$target <input>"
    failed+=("$target")
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
