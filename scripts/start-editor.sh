#!/usr/bin/env bash
# Installs what is missing, builds only the editor, and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-packages.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the editor is a desktop program and needs a graphical session."
  echo "Run this command from a desktop terminal (or set DISPLAY), or try it under a"
  echo "virtual display: xvfb-run -a bash scripts/start-editor.sh"
  exit 1
fi

cd "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The editor alone: the tests and benchmarks are built by run-tests.sh.
cmake --build build -j "$(nproc)" --target siteplan-editor
exec "$root/build/app/siteplan-editor" "$@"
