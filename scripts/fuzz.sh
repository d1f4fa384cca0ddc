#!/usr/bin/env bash
# Runs one fuzz target with AddressSanitizer and UndefinedBehaviorSanitizer:
#
#     bash scripts/fuzz.sh TARGET SECONDS [libFuzzer flags...]
#
# Builds build-fuzz/ with clang and -DSPE_FUZZ=ON, then fuzzes from the seed
# corpus (written by our own writers) and the target's dictionary. Crashes,
# leaks, time-outs and out-of-memory inputs go to fuzz-triage/TARGET/ (not
# tracked by git), with the log; the corpus grows in build-fuzz/corpus/.
# Targets: drawing_file entity_record font_stream string_records metafile
# image entity_draw drawing_render ini_file jet_table library_file
# library_files update_answer settings_file metafile_export symbol_zoom
# picture_tool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets=(drawing_file entity_record font_stream string_records metafile image entity_draw drawing_render ini_file jet_table library_file
  library_files update_answer settings_file metafile_export symbol_zoom picture_tool)

if [ $# -lt 2 ] || [[ ! " ${targets[*]} " =~ " $1 " ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer flags...]" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2

# clang with its sanitizer and fuzzer runtimes (Debian 12).
need=()
for p in clang-14 libclang-rt-14-dev llvm-14; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
bash "$root/scripts/install-packages.sh"

cd "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Several targets may be started at once: one build at a time.
mkdir -p build-fuzz
exec 9>build-fuzz/.build-lock
flock 9
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DSPE_FUZZ=ON -DSPE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$target" fuzz_seed_corpus -j "${SPE_FUZZ_BUILD_JOBS:-3}"
flock -u 9

seeds="$root/build-fuzz/tests/fuzz/seeds/$target"
corpus="$root/build-fuzz/corpus/$target"
triage="$root/fuzz-triage/$target"
log="$triage/fuzz-$(date -u +%Y%m%d-%H%M%S).log"
mkdir -p "$corpus" "$triage"
marker="$triage/.started"
touch "$marker"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:handle_abort=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"

# Fork mode keeps fuzzing after a crash, leak, time-out or OOM; each input is
# kept in the triage folder under its kind (crash-, leak-, timeout-, oom-).
set +e
"$root/build-fuzz/tests/fuzz/fuzz_$target" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/tests/fuzz/dict/$target.dict" \
  -artifact_prefix="$triage/" -print_final_stats=1 \
  "$@" "$corpus" "$seeds" >"$log" 2>&1
status=$?
set -e

last="$(grep -E '^#[0-9]+: cov: ' "$log" | tail -1 || true)"
found="$(find "$triage" -maxdepth 1 -type f ! -name '*.log' ! -name '.*' -newer "$marker" 2>/dev/null | wc -l)"
echo "target $target, $seconds s, exit $status"
echo "last stats: ${last:-none (see $log)}"
echo "inputs kept for triage this run: $found (in $triage)"
echo "log: $log"
