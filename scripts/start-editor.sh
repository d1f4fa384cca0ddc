#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-packages.sh"
bash "$root/scripts/build.sh"
editor="$root/build/app/siteplan-editor"
if [ -x "$editor" ]; then
  exec "$editor" "$@"
else
  echo "Built the libraries and tests; the editor window is not part of the build yet."
fi
