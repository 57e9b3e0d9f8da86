#!/usr/bin/env bash
# Seeds and runs the reader fuzzers of a TT_FUZZ build (see tools/fuzz/fuzz.cmake).
#
#   tools/fuzz/run.sh [BUILD_DIR]      (default: build-fuzz in the repository)
#
# FUZZ_SECONDS (default 60) is each fuzzer's time. The seeds are rebuilt from the shipped files
# at every run: the configuration assets, the level files, and save files and input recordings
# written by the game itself (TT_GAME; default BUILD_DIR/towertide, else build/towertide). What a fuzzer finds beyond them is kept in
# BUILD_DIR/fuzz-corpus/<fuzzer> for the next run; inputs that crash land in
# BUILD_DIR/fuzz-crashes/<fuzzer>. Prints one line per fuzzer and exits 1 if any crashed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-60}
game=${TT_GAME:-}
if [[ -z "$game" ]]; then
  game=$build/towertide
  [[ -x "$game" ]] || game=$root/build/towertide
fi
fuzzers=(fuzz_save fuzz_config fuzz_level fuzz_recording)

for f in "${fuzzers[@]}"; do
  [[ -x "$build/fuzz/$f" ]] || { echo "run.sh: $build/fuzz/$f is missing; build the tt_fuzzers target" >&2; exit 2; }
done

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_save,fuzz_config,fuzz_level,fuzz_recording}

# The configuration fuzzer reads its first byte as the asset class, in this order.
classes=(GameplayConfiguration LevelsConfiguration UpgradeConfiguration AssetsConfiguration
         GUIConfiguration AudioConfiguration EditorConfiguration)
for i in "${!classes[@]}"; do
  asset=$root/content/_Configuration/${classes[$i]}.json
  [[ -f "$asset" ]] || continue
  { printf '%b' "\\x$(printf %02x "$i")"; cat "$asset"; } > "$seeds/fuzz_config/${classes[$i]}"
done
cp "$root"/content/levels/*.json "$seeds/fuzz_level/"

# Saves as the game writes them: a first start, and a record after a few played levels. Each
# also goes in decoded, so the JSON reader starts from the record's own text.
if [[ -x "$game" ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  game_runs=("--headless --seconds 1" "--headless --bot --levels 2 --seed 1" "--headless --bot --levels 4 --seed 2")
  for i in "${!game_runs[@]}"; do
    data=$scratch/save$i
    # shellcheck disable=SC2086 # the options are split on purpose
    if "$game" ${game_runs[$i]} --data-dir "$data" > "$scratch/game$i.log" 2>&1 && [[ -s "$data/kwpp" ]]; then
      cp "$data/kwpp" "$seeds/fuzz_save/kwpp$i"
      base64 -d < "$data/kwpp" > "$seeds/fuzz_save/kwpp$i.json"
    else
      echo "run.sh: the game did not write a save for '${game_runs[$i]}' (see below); going on without it" >&2
      tail -5 "$scratch/game$i.log" >&2 || true
    fi
  done
  # Recordings as the game writes them: the bot's drags and taps, the idle bot's taps, a run with
  # no input, each with its header (the options and the starting progress record) and end line.
  record_runs=("--headless --bot --level 0 --frames 900 --seed 1"
               "--headless --bot idle --level 2 --frames 600 --seed 2"
               "--headless --bot --levels 1 --seed 3 --input-type hold --game-type crossing"
               "--headless --frames 30 --seed 4")
  for i in "${!record_runs[@]}"; do
    # shellcheck disable=SC2086 # the options are split on purpose
    if ! "$game" ${record_runs[$i]} --record "$seeds/fuzz_recording/run$i.jsonl" --data-dir "$scratch/rec$i" \
        > "$scratch/rec$i.log" 2>&1; then
      echo "run.sh: the game did not write a recording for '${record_runs[$i]}' (see below); going on without it" >&2
      tail -5 "$scratch/rec$i.log" >&2 || true
      rm -f "$seeds/fuzz_recording/run$i.jsonl"
    fi
  done
else
  echo "run.sh: no game at $game (set TT_GAME); the save and recording fuzzers start from their corpus alone" >&2
fi

failed=0
for f in "${fuzzers[@]}"; do
  corpus=$build/fuzz-corpus/$f
  crashes=$build/fuzz-crashes/$f
  log=$build/fuzz-$f.log
  mkdir -p "$corpus" "$crashes"
  marker=$(mktemp)
  status=0
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$build/fuzz/$f" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -dict="$root/tools/fuzz/${f#fuzz_}.dict" -artifact_prefix="$crashes/" \
      "$corpus" "$seeds/$f" > "$log" 2>&1 || status=$?
  found=$(find "$crashes" -type f -newer "$marker" | wc -l)
  rm -f "$marker"
  # A fuzzer that stopped without leaving an input (a broken build, a crash in start-up) counts too.
  if [[ $status -ne 0 && $found -eq 0 ]]; then found=1; fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  [[ -n "$runs" ]] || runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)
  printf '%-12s runs: %-10s crashes: %s\n' "$f" "${runs:-?}" "$found"
  if [[ $found -ne 0 ]]; then
    failed=1
    echo "  log: $log; inputs: $crashes" >&2
  fi
done
exit $failed
