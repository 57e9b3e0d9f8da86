#!/usr/bin/env bash
# Renders every sound and music piece with build/towertide_sounds (the mixer and the WAV output
# of `towertide --headless --audio-out`) and measures each file with sox: length, peak, loudness
# (the loudest 50 ms window's RMS after the K-weighting of loudness meters, which counts the
# highs as the ear does, and the plain RMS over the whole file), spectral centre (the
# magnitude-weighted mean frequency of sox's spectrum of the mono mix). Prints a Markdown table
# and writes a spectrogram PNG next to every WAV. Then does the same for the --audio-out file of
# a whole level played by the bot. Needs sox: scripts/install-deps.sh sound.
#
#   BUILD=build OUT=build/sounds tools/sounds/report.sh
set -euo pipefail

BUILD=${BUILD:-build}
OUT=${OUT:-$BUILD/sounds}
mkdir -p "$OUT"
"$BUILD/towertide_sounds" "$OUT" --music-seconds 60

# The level the README's figures come from: level index 4, seed 1, the greedy bot.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$BUILD/towertide" --headless --bot --level 4 --levels 1 --seed 1 --data-dir "$data" \
  --audio-out "$OUT/level4_run.wav" >/dev/null 2>&1

stat_of() {  # file, sox stats row name -> the Overall column
  sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 { print $(NF-2); exit }'
}

loudness_of() {  # file -> the loudest 50 ms (2,400 frames), K-weighted as loudness meters weigh: dB
  sox "$1" -t dat - highpass 38 treble +4 1681 0.71q 2>/dev/null |
    awk -v W=2400 '{ sub(/\r$/, "") } NF == 3 && $1 !~ /^;/ {
           p = ($2 * $2 + $3 * $3) / 2; i = n % W
           if (n >= W) sum -= ring[i]
           ring[i] = p; sum += p; n++
           if (n >= W && sum / W > best) best = sum / W
         }
         END { if (n > 0 && n < W) best = sum / n
               if (best > 0) printf "%.2f", 10 * log(best) / log(10); else print "-" }'
}

centre_of() {  # file -> spectral centre in Hz
  sox "$1" -n remix - stat -freq 2>&1 |
    awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { m = sqrt($2); s += $1 * m; w += m } END { if (w > 0) printf "%.0f", s / w; else print "-" }'
}

printf '| sound | length s | peak dBFS | loudness dB (K-weighted, loudest 50 ms) | RMS dB | spectral centre Hz |\n'
printf '|---|---|---|---|---|---|\n'
for f in "$OUT"/*.wav; do
  name=$(basename "$f" .wav)
  len=$(sox --info -D "$f")
  printf '| %s | %.2f | %s | %s | %s | %s |\n' "$name" "$len" "$(stat_of "$f" 'Pk lev dB')" \
    "$(loudness_of "$f")" "$(stat_of "$f" 'RMS lev dB')" "$(centre_of "$f")"
  sox "$f" -n remix - spectrogram -o "$OUT/$name.png" -x 800 -y 257 -z 90 -t "$name" 2>/dev/null
done
echo "spectrograms: $OUT/*.png" >&2
