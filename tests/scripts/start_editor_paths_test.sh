#!/usr/bin/env bash
# start-editor.sh starts the editor in the repository root: drawing paths
# given relative to the caller's folder must reach it absolute and whole.
set -euo pipefail
script="$(realpath "$1")"
root="$(cd "$(dirname "$script")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/caller/sub"

# Stands in for the editor: where it runs, then each argument on a line.
cat >"$work/editor" <<'STUB'
#!/usr/bin/env bash
pwd
printf '%s\n' "$@"
STUB
chmod +x "$work/editor"

fail=0
check() {
  local what="$1" expected="$2" got
  shift 2
  got="$(cd "$work/caller" && source "$script" && start_editor "$work/editor" "$@")"
  if [ "$got" != "$expected" ]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$what" "$expected" "$got"
    fail=1
  fi
}

check "a drawing in the caller's folder" "$root
$work/caller/plan.pmt" plan.pmt
check "a path with blanks below it" "$root
$work/caller/sub/site plan.pmt" "sub/site plan.pmt"
check "a path above it" "$root
$work/up.pmt" ../up.pmt
check "an absolute path and an option stay" "$root
-reverse
/data/plan.pmt" -reverse /data/plan.pmt
check "no drawing" "$root"

exit "$fail"
