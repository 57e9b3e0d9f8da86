#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, and nothing
# when every one of them is already present. Runs as root (apt-get) or through sudo.
#
#   scripts/install-deps.sh        the packages of the build, the tests and the game
#   scripts/install-deps.sh fuzz   those and the compiler of the fuzzers (make fuzz)
#   scripts/install-deps.sh callgrind   those and valgrind (make callgrind)
#   scripts/install-deps.sh sound  those and sox, which measures the game's sounds (make sounds)
#   scripts/install-deps.sh web    those and the web build's: emscripten, the font cutter, the
#                                  icon maker (make web, make web-node)
#   scripts/install-deps.sh web-test   those, chromium, and the browser driver from npm
#                                  (playwright-core, into $WEB_BUILD/npm; it never downloads a
#                                  browser of its own) for make test-web and make bench-web
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libstb-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev
  libbullet-dev fonts-dejavu-core
)
case "${1:-}" in
  "") ;;
  fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  callgrind) packages+=(valgrind) ;;
  sound) packages+=(sox) ;;
  web | web-test)
    # emscripten's own optimiser needs node-acorn (a dependency); fonttools and pil for the
    # system python, which the web tools run.
    packages+=(emscripten node-acorn python3-fonttools python3-pil)
    if [[ "$1" == web-test ]]; then
      packages+=(chromium)
      command -v node >/dev/null 2>&1 || packages+=(nodejs)
      command -v npm >/dev/null 2>&1 || packages+=(npm)
    fi
    ;;
  *) echo "install-deps: unknown argument '$1' (expected nothing, fuzz, callgrind, sound, web or web-test)" >&2; exit 2 ;;
esac

# The browser driver of the web tests, at the version tests/web/package-lock.json names,
# installed again only when that file changes.
install_npm_packages() {
  [[ "${1:-}" == web-test ]] || return 0
  local dest="${WEB_BUILD:-build-web}/npm"
  if cmp -s tests/web/package-lock.json "$dest/package-lock.json" && [[ -d "$dest/node_modules/playwright-core" ]]; then
    return 0
  fi
  echo "install-deps: installing the web tests' npm packages into $dest" >&2
  mkdir -p "$dest"
  cp tests/web/package.json tests/web/package-lock.json "$dest/"
  (cd "$dest" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  install_npm_packages "${1:-}"
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A new machine has no package lists yet; refresh them once before the first install.
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
install_npm_packages "${1:-}"
