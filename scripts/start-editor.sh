#!/usr/bin/env bash
# Installs what is missing, builds only the editor, and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Starts `editor` in the repository root. Drawing paths given relative to
# the caller's folder are made absolute first, or they would name files
# beside the sources.
start_editor() {
  local editor="$1"
  shift
  local arguments=() a
  for a in "$@"; do
    case "$a" in
      "" | /* | -*) arguments+=("$a") ;;
      *) arguments+=("$(realpath -m -s -- "$a")") ;;
    esac
  done
  cd "$root"
  exec "$editor" "${arguments[@]}"
}

main() {
  bash "$root/scripts/install-packages.sh"

  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the editor is a desktop program and needs a graphical session."
    echo "Run this command from a desktop terminal (or set DISPLAY), or try it under a"
    echo "virtual display: xvfb-run -a bash scripts/start-editor.sh"
    exit 1
  fi

  export CCACHE_BASEDIR="$root"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # The editor alone: the tests and benchmarks are built by run-tests.sh.
  cmake --build "$root/build" -j "$(nproc)" --target siteplan-editor
  start_editor "$root/build/app/siteplan-editor" "$@"
}

# Sourced (by its test) it only defines the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
