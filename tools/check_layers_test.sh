#!/usr/bin/env bash
# The layer check on small trees: a sound tree passes, and each kind of wrong include fails with
# a line that names the file, its line and the include. Run by CTest.
set -euo pipefail

check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps the rule: every layer, sideways includes among the game folders, the kernel's
# listed calls, app/ reaching the windows, the browser's window drawing through the renderer.
sound_tree() {
    rm -rf "$work/t" && mkdir -p "$work/t" && cd "$work/t"
    mkdir -p platform/engine platform/render platform/window/browser core towers units ui services scene bot app tests
    printf '#include <vector>\n#include <filesystem>\n' >platform/engine/file_io.cpp
    printf '#include <SDL.h>\n#include "platform/engine/file_io.h"\n' >platform/render/window.cpp
    mkdir -p platform/audio
    printf '#include <SDL.h>\n#include "platform/audio/mixer.h"\n' >platform/audio/device_output_sdl.cpp
    printf '%s\n' '#include <emscripten/html5.h>' '#include "platform/render/window.h"' \
        '#include "platform/window/browser/browser.h"' >platform/window/browser/browser_window.cpp
    printf '#include "platform/engine/file_io.h"\n#include <string>\n' >core/messenger.h
    printf '%s\n' '#include "core/messenger.h"' '#include "services/haptics_manager.h"' \
        '#include "towers/castle.h"' >core/game_manager.cpp
    printf '%s\n' '#include "towers/castle.h"' '#include "units/enemy_spawner.h"' \
        '#  include "ui/gui_gameplay_controller.h"  // the wave bar' >core/level_manager.cpp
    printf '#include "units/unit.h"\n#include "core/messenger.h"\n' >towers/castle.h
    printf '#include "towers/castle.h"\n' >units/enemy_spawner.h
    printf '#include "units/enemy_spawner.h"\n' >ui/gui_gameplay_controller.h
    printf '#include "platform/engine/file_io.h"\n' >services/haptics_manager.h
    printf '#include "towers/castle.h"\n#include "ui/gui_gameplay_controller.h"\n' >scene/game_setup.cpp
    printf '#include "units/enemy_spawner.h"\n' >bot/bot_player.cpp
    printf '%s\n' '#include "scene/game_setup.h"' '#include "bot/bot_player.h"' \
        '#include "platform/render/window.h"' '#include <cstdio>' >app/app.cpp
    printf '#include "app/app.h"\n#include "platform/window/browser/browser.h"\n' >app/web_main.cpp
    printf '#include "app/app.h"\n#include <fstream>\n#include <SDL.h>\n' >tests/app_test.cpp
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

sound_tree
if ! out=$(bash "$check" "$work/t" 2>&1); then fail "a sound tree is refused: $out"; fi

# file | the line added to it | the line number the report names
cases=(
    'platform/engine/log.cpp|#include "core/messenger.h"|1'
    'platform/render/window.cpp|#include "scene/game_setup.h"|3'
    'core/camera.cpp|#include "ui/gui_manager.h"|1'
    'core/game_manager.cpp|#include "ui/gui_manager.h"|4'
    'core/level_manager.cpp|#include "services/haptics_manager.h"|4'
    'towers/tower.cpp|#include "scene/game_setup.h"|1'
    'ui/panel.h|#include "bot/bot_player.h"|1'
    'units/unit.h|#include "app/app.h"|1'
    'scene/game_setup.cpp|#include "bot/bot_player.h"|3'
    'bot/bot_player.cpp|#include "scene/game_setup.h"|2'
    'scene/level_file.cpp|#include "app/app.h"|1'
    'core/pools.cpp|#include "bench/game_run.h"|1'
    'app/main.cpp|#include "tests/support/fixture.h"|1'
    'ui/hud.cpp|#include "platform/render/window.h"|1'
    'scene/templates.cpp|#include "platform/render/meshes.h"|1'
    'ui/hud.cpp|#include <SDL.h>|1'
    'platform/audio/mixer.cpp|#include <SDL.h>|1'
    'platform/audio/device_output_sdl.cpp|#include <GL/gl.h>|3'
    'units/enemy.cpp|#include "platform/window/browser/browser.h"|1'
    'core/save.cpp|#include <emscripten/html5.h>|1'
    'core/gl.cpp|#include <GL/gl.h>|1'
    'platform/engine/log.cpp|#include <EGL/egl.h>|1'
    'core/save.cpp|#include <fstream>|1'
    'units/wave.cpp|#include <filesystem>|1'
    'bot/bot_player.cpp|#include <unistd.h>|2'
    'app/app.cpp|#include <sys/stat.h>|5'
    'ui/hud.cpp|#include "hud.h"|1'
    'core/a.cpp|#include "nowhere/a.h"|1'
    'core/a.cpp|  #  include   "ui/a.h"|1'
    'web/entry.cpp|#include "app/app.h"|1'
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line at <<<"$c"
    sound_tree
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$line" >>"$file"
    if out=$(bash "$check" "$work/t" 2>&1); then
        fail "$file: '$line' passes"
    elif [[ "$file" == web/* ]]; then
        [[ "$out" == *"$file"*"has no place"* ]] || fail "$file: the report does not name the folder: $out"
    else
        include=${line#*include}
        include=${include#"${include%%[\"<]*}"}
        [[ "$out" == *"$file:$at: #include $include:"* ]] || fail "$file: '$line': the report misses it: $out"
        [[ $(wc -l <<<"$out") -eq 1 ]] || fail "$file: '$line': more than one line: $out"
    fi
done

# A listed kernel call that is no longer made is reported, so the list stays true.
sound_tree
sed -i '/haptics_manager/d' core/game_manager.cpp
if out=$(bash "$check" "$work/t" 2>&1); then
    fail "a listed kernel call that is gone passes"
elif [[ "$out" != *"core/game_manager.cpp: no longer includes services/haptics_manager.h"* ]]; then
    fail "the gone kernel call is not named: $out"
fi

[[ $failures -eq 0 ]] || exit 1
echo "check_layers: all cases behave"
