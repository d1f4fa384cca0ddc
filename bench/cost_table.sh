#!/usr/bin/env bash
# Costly inputs' exports, plays, draws and placements, each run by an older
# build's probes and by this tree's, one after the other on the same input
# under /usr/bin/time; prints a markdown table of seconds, peak RSS and what
# was written or shown.
#
#     bench/cost_table.sh BASE_BUILD NEW_BUILD
#
# BASE_BUILD and NEW_BUILD are build directories holding bench/picture_probe,
# export_probe, play_probe and share_probe (release builds:
# scripts/build.sh makes RelWithDebInfo). The inputs are this tree's
# tests/fuzz/regressions/.
#
# A tree older than the probes builds them from this tree's sources; its
# picture tool has no PictureToolBitmap, so its probe gets that tree's own
# conversion. From the older tree's root (NEW = this tree), uncommitted:
#
#     cp NEW/bench/probes/{export,play,share}_probe.cpp bench/probes/
#     sed '/^int main(/i static platform::PictureFile PictureToolBitmap(const QImage& image)\n{\n    return platform::PictureFile::FromImage(platform::OpaqueRgb32(image), platform::PictureKind::Bmp);\n}\n' \
#         NEW/bench/probes/picture_probe.cpp > bench/probes/picture_probe.cpp
#     sed -n '/^# The metafile exports/,$p' NEW/bench/CMakeLists.txt >> bench/CMakeLists.txt
#     cmake -S . -B build && cmake --build build --target picture_probe export_probe play_probe share_probe
#
# Each run is stopped after COST_TABLE_SECONDS (120) and limited to
# COST_TABLE_MEMORY_MB (4096) of address space, so an unbounded export
# neither fills the disk nor takes the machine's memory.
set -uo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BASE_BUILD NEW_BUILD" >&2
    exit 2
fi
base="$(cd "$1" && pwd)" || exit 2
new="$(cd "$2" && pwd)" || exit 2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
inputs="$root/tests/fuzz/regressions"
seconds="${COST_TABLE_SECONDS:-120}"
memory_mb="${COST_TABLE_MEMORY_MB:-4096}"
for build in "$base" "$new"; do
    for probe in picture_probe export_probe play_probe share_probe; do
        if [[ ! -x "$build/bench/$probe" ]]; then
            echo "$build/bench/$probe is missing (see this script's head)" >&2
            exit 2
        fi
    done
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen

# 1234567 -> 1,234,567
commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# What a probe's output says was written or shown, by road.
result_of() {
    local road="$1" out="$2"
    case "$road" in
        export)
            local emf wmf
            emf="$(sed -n 's/^export\.emf: \([0-9]*\) bytes$/\1/p' <<<"$out")"
            wmf="$(sed -n 's/^export\.wmf: \([0-9]*\) bytes$/\1/p' <<<"$out")"
            [[ -n "$emf" && -n "$wmf" ]] && echo "emf $(commas "$emf") B, wmf $(commas "$wmf") B"
            ;;
        place)
            local saved placed
            saved="$(sed -n 's/^saved: \([0-9]*\) bytes$/\1/p' <<<"$out")"
            placed="$(sed -n 's/^place: \([0-9]*x[0-9]*\) in .*/\1/p' <<<"$out")"
            [[ "$placed" == 0x0 ]] && placed="refused"
            [[ -n "$saved" ]] && echo "picture $placed, drawing $(commas "$saved") B"
            ;;
        play)
            sed -n 's/^play x[0-9]*: \([0-9]*\) ms$/plays \1 ms/p' <<<"$out"
            ;;
        zoom)
            sed -n 's/^zoom .*: \([0-9]*\) ms$/draw \1 ms/p' <<<"$out"
            ;;
        share)
            sed -n 's/^[a-z]*: \([0-9]*\) of \([0-9]*\) blocks show.*/\1 of \2 copies shown/p' <<<"$out"
            sed -n 's/.*before the save: \([0-9]*\) of \([0-9]*\)$/\1 of \2 copies shown/p' <<<"$out"
            ;;
    esac
}

# One probe run: "seconds | MB | result" cells.
measure() {
    local road="$1"
    shift
    local times="$scratch/time" out status
    # Exports write into TMPDIR; a stopped run leaves its files there.
    mkdir -p "$scratch/tmp"
    out="$(
        ulimit -v $((memory_mb * 1024))
        TMPDIR="$scratch/tmp" /usr/bin/time -o "$times" -f '%e %M' \
            timeout --kill-after=5 "$seconds" "$@" 2>/dev/null
    )"
    status=$?
    rm -rf "$scratch/tmp"
    local elapsed rss
    read -r elapsed rss < <(grep -E '^[0-9.]+ [0-9]+$' "$times" | tail -1)
    local mb=$(((rss + 512) / 1024))
    local what
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        what="stopped after ${seconds} s"
    elif [[ $status -ne 0 ]]; then
        what="failed (exit $status) under a ${memory_mb} MB address-space limit"
    else
        what="$(result_of "$road" "$out")"
        [[ -z "$what" ]] && what="—"
    fi
    echo "$elapsed s | $mb MB | $what"
}

# One table row: the input, the road, then the same probe command in both
# builds ("@" stands for the build's bench/ directory).
row() {
    local input="$1" label="$2" road="$3"
    shift 3
    local args_base=() args_new=() arg
    for arg in "$@"; do
        args_base+=("${arg/#@/$base/bench/}")
        args_new+=("${arg/#@/$new/bench/}")
    done
    local before after
    before="$(measure "$road" "${args_base[@]}")"
    after="$(measure "$road" "${args_new[@]}")"
    echo "| $input | $label | $before | $after |"
}

# Input cell: a name and its size.
named() { echo "$1 ($(commas "$(stat -c %s "$2")") B)"; }

emf_pattern="$inputs/metafile/emf-pattern-brush-rle8-4096x4096-filling-a-rectangle"
wmf_pattern="$inputs/metafile/wmf-pattern-brush-rle8-4096x4096-filling-a-rectangle"
pattern_block="$inputs/drawing_render/block-emf-pattern-brush-rle8-4096x4096.pmt"
a0_block="$inputs/drawing_render/a0-1-blocks-emf-stretchdibits-rle8-8192x2048.pmt"
pattern_rects="$inputs/metafile/emf-20000-rectangles-filled-with-a-pattern-brush-rle8-4096x4096"
lettered_line="$inputs/entity_draw/lettered-line-200-segments-pieces-0.02"
lettered_drawing="$inputs/drawing_render/lettered-line-200-segments-pieces-0.02-at-1-to-15.pmt"
png="$inputs/picture_tool/one-bit-png-8192x4096.png"
gif="$inputs/picture_tool/sparse-gif-8192x4096.gif"
# Written by share_probe (both builds write the same bytes): its copies are
# red where share_probe looks for them.
five_copies="$scratch/5-copies-of-a-block-emf-stretchdibits-rle8-8192x2048.pmt"

# The same rectangles with a solid brush: the pattern brush's record swapped
# for a CREATEBRUSHINDIRECT of red, the header's byte count fixed.
solid_rects="$scratch/emf-20000-rectangles-filled-with-a-solid-brush"
python3 - "$pattern_rects" "$solid_rects" <<'EOF'
import struct, sys
emf = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", emf, 4)[0]
kind, size = struct.unpack_from("<II", emf, header)
assert kind == 94, "the second record is not the pattern brush"
solid = struct.pack("<IIIIII", 39, 24, 1, 0, 0x000000FF, 0)
out = bytearray(emf[:header] + solid + emf[header + size:])
struct.pack_into("<I", out, 48, len(out))
open(sys.argv[2], "wb").write(out)
EOF

echo "Baseline: $base"
echo "New: $new"
echo "Started $(date -u +%H:%M:%S) UTC, load $(cut -d" " -f1-3 /proc/loadavg)"
echo
echo "| input (size) | road | base s | base peak RSS | base wrote / shows | new s | new peak RSS | new wrote / shows |"
echo "|---|---|---|---|---|---|---|---|"
row "$(named "EMF, pattern brush 4096², as a block" "$emf_pattern")" "export .emf + .wmf" export \
    @picture_probe export "$emf_pattern"
row "$(named "WMF, pattern brush 4096², as a block" "$wmf_pattern")" "export .emf + .wmf" export \
    @picture_probe export "$wmf_pattern"
row "$(named "drawing of the EMF pattern block" "$pattern_block")" "export .emf + .wmf" export \
    @export_probe "$pattern_block"
row "$(named "A0 drawing, one block of an 8192×2048 bitmap" "$a0_block")" "export .emf + .wmf" export \
    @export_probe "$a0_block"
for copies in 5 100; do
    row "$(named "that block pasted $copies times" "$a0_block")" "export .emf + .wmf" export \
        @export_probe "$a0_block" "$copies"
done
for plays in 1 3; do
    row "$(named "EMF, 20,000 rectangles, pattern brush 4096²" "$pattern_rects")" "$plays play(s), 640×480" play \
        @play_probe play "$pattern_rects" "$plays"
done
for plays in 1 3; do
    row "$(named "the same, solid brush (made here)" "$solid_rects")" "$plays play(s), 640×480" play \
        @play_probe play "$solid_rects" "$plays"
done
for units in 0.22 0.059 0.030 0.015; do
    row "$(named "lettered line, 200 segments" "$lettered_line")" "draw at $units units/px, 1600×900" zoom \
        @play_probe zoom "$lettered_line" "$units"
done
for units in 0.22 0.059 0.030 0.015; do
    row "$(named "the same line in a drawing at 1:15" "$lettered_drawing")" "draw at $units units/px, 1600×900" \
        zoom @play_probe zoom "$lettered_drawing" "$units"
done
row "$(named "PNG 8192×4096, 1 bit" "$png")" "picture tool, then save" place \
    @picture_probe place "$png"
row "$(named "GIF 8192×4096" "$gif")" "picture tool, then save" place \
    @picture_probe place "$gif"
row "5 copies of the A0 block, pasted" "draw, then save" share \
    @share_probe write "$five_copies"
row "$(named "5 copies of the A0 block, saved" "$five_copies")" "reopen, draw" share \
    @share_probe open "$five_copies"
row "$(named "5 copies of the A0 block, saved" "$five_copies")" "reopen, undo, draw" share \
    @share_probe undo "$five_copies"
echo
echo "Ended $(date -u +%H:%M:%S) UTC, load $(cut -d" " -f1-3 /proc/loadavg)"
