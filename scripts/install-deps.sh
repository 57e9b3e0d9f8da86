#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, and nothing
# when every one of them is already present. Runs as root (apt-get) or through sudo.
#
#   scripts/install-deps.sh        the packages of the build, the tests and the game
#   scripts/install-deps.sh fuzz   those and the compiler of the fuzzers (make fuzz)
#   scripts/install-deps.sh callgrind   those and valgrind (make callgrind)
set -euo pipefail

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
  *) echo "install-deps: unknown argument '$1' (expected nothing, fuzz or callgrind)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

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
