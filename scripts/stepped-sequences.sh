#!/bin/bash
# Makes fast-motion variants of OTB-layout sequences for tuning: every STEP-th frame of each sequence,
# as symbolic links to its frames, with the matching ground-truth lines and its attributes.
#   scripts/stepped-sequences.sh STEP OUTDIR SEQUENCE...
# Each variant is OUTDIR/<name>_step<STEP>; votrack eval, alone and tune take it as any sequence.
set -eu
fail() {
  echo "stepped-sequences: $*" >&2
  exit 1
}
[ $# -ge 3 ] || fail "usage: scripts/stepped-sequences.sh STEP OUTDIR SEQUENCE..."
step=$1
out=$2
shift 2
case "$step" in '' | *[!0-9]* | 0) fail "STEP must be a whole number of at least 1, not '$step'" ;; esac
for src in "$@"; do
  src=$(cd "$src" 2>/dev/null && pwd) || fail "$src: no such folder"
  [ -d "$src/img" ] && [ -f "$src/groundtruth_rect.txt" ] || fail "$src: not an OTB-layout sequence (img/ and groundtruth_rect.txt)"
  name=$(basename "$src")_step$step
  dest="$out/$name"
  rm -rf "$dest"
  mkdir -p "$dest/img"
  i=0
  n=0
  while IFS= read -r frame; do
    if [ $((i % step)) -eq 0 ]; then
      n=$((n + 1))
      ln -s "$src/img/$frame" "$dest/img/$(printf '%04d.%s' "$n" "${frame##*.}")"
    fi
    i=$((i + 1))
  done < <(ls "$src/img" | sort)
  awk -v s="$step" '(NR - 1) % s == 0' "$src/groundtruth_rect.txt" > "$dest/groundtruth_rect.txt"
  [ ! -f "$src/attributes.txt" ] || cp "$src/attributes.txt" "$dest/attributes.txt"
  echo "$name: $n frames"
done
