#!/usr/bin/env bash
# Instruction counts of one fixed headless run: level index 4 from a fresh record, seed 1, the
# greedy bot, one level. The run is deterministic, so its total instruction count (Ir) changes
# only when the code's cost does; compare the total with an earlier run to see a change.
#
#   tools/callgrind.sh            uses build/ (builds build/towertide first when it is missing)
#   BUILD=dir tools/callgrind.sh  another build folder
#   TOP=30 tools/callgrind.sh     more functions in the listing (default 15)
#
# Prints the total Ir and the functions with the most inclusive Ir. The whole profile stays in
# $BUILD/callgrind.out (open it with callgrind_annotate or kcachegrind).
set -euo pipefail

cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
TOP=${TOP:-15}
BIN="$BUILD/towertide"
OUT="$BUILD/callgrind.out"

for tool in valgrind callgrind_annotate; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "callgrind: $tool is missing (Debian package valgrind)" >&2
    exit 2
  fi
done

if [[ ! -x "$BIN" ]]; then
  [[ -f "$BUILD/build.ninja" ]] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BUILD" --target towertide -j "${JOBS:-2}"
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$OUT" \
  "$BIN" --headless --bot --level 4 --levels 1 --seed 1 --data-dir "$data" \
  >"$BUILD/callgrind.stdout" 2>"$BUILD/callgrind.log" || {
  echo "callgrind: the run failed; see $BUILD/callgrind.log" >&2
  exit 1
}

grep -h '"event":"level_end"\|"event":"exit"' "$BUILD/callgrind.stdout" || true
total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$OUT" | awk 'NR == 1')
[[ -n "$total" ]] || total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$OUT" | awk 'NR == 1')
printf 'total Ir: %s\n' "$total"
printf 'top %s functions by inclusive Ir:\n' "$TOP"
# The table rows start with a count ("1,234 (12.3%)  file:function"). The loader's and the C
# library's start-up frames, which wrap main, are left out of the listing.
# The listing is cut in awk, which reads to the end, so no stage of the pipe dies of a closed
# pipe (with pipefail that would fail the whole script).
callgrind_annotate --inclusive=yes --auto=no --threshold=100 "$OUT" 2>/dev/null \
  | grep -E '^ *[0-9][0-9,]* ' | grep -v -E 'PROGRAM TOTALS|\(below main\)|libc_start|ld-linux' \
  | awk -v top="$TOP" 'NR <= top'
