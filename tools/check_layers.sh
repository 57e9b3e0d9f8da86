#!/usr/bin/env bash
# The include rule of the source folders, checked on every C++ file (make test runs it before
# the tests). The layers, from the top:
#
#   app                       the command line, the runners, main
#   scene, bot                the scene and its templates; the bot (neither includes the other)
#   towers units input economy ui services util    the game folders (they include each other)
#   core                      the kernel: bus, states, configuration, progress, pools, constants
#   platform                  the engine layer: includes no game code at all
#
# A folder includes itself and the layers below it. The kernel includes a game folder only where
# the game's rules make it call the gameplay: those few calls are listed in KERNEL_CALLS below,
# and a listed call that is no longer made fails too, so the list (and the README's copy) stays
# true. Only app/ reaches the renderer and the windows (platform/render/, platform/window/); window
# and GL headers stay in those two (and SDL's audio in platform/audio/device_output_sdl.cpp, the
# sound card's one file), file and system headers in platform/. tests/, bench/ and tools/ sit
# above everything and are not checked; nothing includes them.
#
#   tools/check_layers.sh [ROOT]    ROOT: the tree to check (default: the one holding this script)
#
# Prints one line per include that breaks the rule (file:line, the include, the rule) and exits
# 1 when there is any, 0 when there is none.
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# file, then the game header it includes, then why the rules make the kernel call it.
KERNEL_CALLS='
core/game_manager.cpp   services/haptics_manager.h     the win and lose haptics
core/game_manager.cpp   towers/castle.h                the castle'"'"'s hit-point share in the result
core/level_manager.cpp  towers/castle.h                the level'"'"'s material on the castle
core/level_manager.cpp  units/enemy_spawner.h          the boss wave, and the waves of the wave bar
core/level_manager.cpp  ui/gui_gameplay_controller.h   the wave bar and the path alerts
'

mapfile -d '' files < <(find . \( -path ./tests -o -path ./bench -o -path ./tools -o -name 'build*' -o -name '.?*' \
  -o -name node_modules \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) \
  -print0 | sort -z)
[[ ${#files[@]} -gt 0 ]] || { echo "check_layers: no C++ files under $root" >&2; exit 1; }

awk -v calls="$KERNEL_CALLS" '
BEGIN {
    game = "towers units input economy ui services util"
    may["platform"] = "platform"
    may["core"] = "core platform"
    n = split(game, g, " ")
    for (i = 1; i <= n; ++i) may[g[i]] = game " core platform"
    may["scene"] = "scene " game " core platform"
    may["bot"] = "bot " game " core platform"
    may["app"] = "app scene bot " game " core platform"
    for (f in may) {
        split(may[f], m, " ")
        for (i in m) allowed[f, m[i]] = 1
    }
    n = split(calls, lines, "\n")
    for (i = 1; i <= n; ++i) {
        if (split(lines[i], w, " ") < 2) continue
        listed[w[1], w[2]] = 1
        order[++listedCount] = w[1] SUBSEP w[2]
    }
    # The renderer and the windows: the desktop one in render/, the one of the browser in window/.
    display = "^platform/(render|window)/"
    # The sound card: the SDL audio, and nothing else of SDL, in one file of the sound.
    soundCard = "^platform/audio/device_output_sdl[.]cpp$"
    bad = 0
}
function fail(why) {
    printf "%s:%d: #include %s: %s\n", file, FNR, include, why
    bad = 1
}
FNR == 1 {
    file = substr(FILENAME, 3)  # without the leading "./"
    top = file; sub(/\/.*/, "", top)
    if (file !~ /\//) top = ""
    skip = 0
    if (!(top in may)) {
        include = "(the file itself)"
        fail("the folder " (top == "" ? "at the root" : top "/") " has no place in the layer rule of tools/check_layers.sh")
        skip = 1
    }
}
skip || !/^[ \t]*#[ \t]*include[ \t]*["<]/ { next }
{
    include = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", include)
    sub(/[ \t]*(\/\/.*)?$/, "", include)
    path = include
    gsub(/^["<]|[">]$/, "", path)
}
include ~ /^</ {
    if (top != "platform" && path ~ /^(filesystem|fstream|dirent\.h|unistd\.h|fcntl\.h|sys\/)/)
        fail("files and the operating system are reached through platform/ (engine/file_io.h, engine/paths.h)")
    if (file !~ display && !(file ~ soundCard && path == "SDL.h") && path ~ /^(SDL|GL\/|GLES|EGL\/|KHR\/|stb|emscripten\/)/)
        fail("the window and OpenGL stay in platform/render/ and platform/window/")
    next
}
{
    to = path; sub(/\/.*/, "", to)
    if (path !~ /\//) {
        fail("includes name their folder from the top of the tree")
    } else if (!((top, to) in allowed)) {
        if (top == "core" && ((file, path) in listed)) seen[file, path] = 1
        else if (top == "core" && (to in may))
            fail("the kernel includes core/ and platform/ only, apart from the calls listed in tools/check_layers.sh")
        else fail(top "/ may include " may[top] " only")
    } else if (path ~ display && top != "app" && file !~ display) {
        fail("only app/ reaches the renderer and the windows")
    }
}
END {
    for (i = 1; i <= listedCount; ++i) {
        if (order[i] in seen) continue
        split(order[i], w, SUBSEP)
        printf "%s: no longer includes %s: take it off the kernel calls in tools/check_layers.sh and the README\n", w[1], w[2]
        bad = 1
    }
    exit bad
}
' "${files[@]}"
