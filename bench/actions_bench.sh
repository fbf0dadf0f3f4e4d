#!/usr/bin/env bash
# Acting on marked files from the command line against plain rm and mv of the same
# files: PAIRS pairs of 4 KB files in folders of 500 pairs, one file of each pair
# marked (--keep oldest-modified keeps the "a" file). Each run starts from a fresh
# copy of the tree. Our time for an action is (search + action) minus (search alone),
# the search being measured in the same way; the byte check of every removed file
# against the copy that stays is part of it.
#
# Usage: bench/actions_bench.sh [PAIRS] [RUNS]   (default 10000 pairs, 3 runs)
# A second file system for the cross-device move: /dev/shm (tmpfs) when it is one.
# ACROSS_ONLY=1 times only the move to it and the restore from it; TMPDIR places the
# tree (a file system of its own, such as a loop image, keeps other writers' dirty
# pages out of the flushes).
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-10000}
runs=${2:-3}
cli=./build/bin/twinsifter-cli
[[ -x $cli ]] || { echo "build first: make" >&2; exit 1; }

work=$(mktemp -d)
other=""
if [[ -d /dev/shm && $(stat -c %d /dev/shm) != $(stat -c %d "$work") ]]; then
  other=$(mktemp -d /dev/shm/ts-bench-XXXXXX)
fi
trap 'rm -rf "$work" ${other:+"$other"}' EXIT

python3 - "$work/master" "$pairs" <<'EOF'
import os, sys
root, pairs = sys.argv[1], int(sys.argv[2])
for i in range(pairs):
    folder = os.path.join(root, "d%03d" % (i // 500))
    os.makedirs(folder, exist_ok=True)
    content = (b"pair %d " % i).ljust(4096, b".")
    for copy in ("a", "b"):
        with open(os.path.join(folder, "%d-%s.bin" % (i, copy)), "wb") as f:
            f.write(content)
# The "a" files are older, so --keep oldest-modified marks every "b" file.
    os.utime(os.path.join(folder, "%d-a.bin" % i), (1_500_000_000, 1_500_000_000))
EOF

fresh() { rm -rf "$work/tree"; cp -a "$work/master" "$work/tree"; sync; }
now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { echo $(( ($2 - $1) / 1000000 )); }

# Runs "setup; timed command" RUNS times; prints the median milliseconds.
measure() {
  local setup=$1 command=$2 times=()
  for ((r = 0; r < runs; r++)); do
    eval "$setup" > /dev/null
    local start; start=$(now)
    eval "$command" > /dev/null
    times+=("$(ms "$start" "$(now)")")
  done
  printf '%s\n' "${times[@]}" | median
}

target() { rm -rf "$1"; mkdir -p "$1"; }
plain_mv() { # the same files, one mv per folder, into the mirrored folders
  for d in "$work"/tree/d*; do
    mkdir -p "$1$d"; mv "$d"/*-b.bin "$1$d/"
  done
}
plain_back() {
  for d in "$work"/tree/d*; do mv "$1$d"/*-b.bin "$d/"; done
}

echo "$pairs pairs of 4 KB files, $pairs marked, median of $runs runs (ms); tree in $work"
search=$(measure fresh "$cli find $work/tree")
echo "search alone: $search"
printf '%-34s %8s %8s %8s\n' "action" "ours" "plain" "ratio"
row() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-34s %8d %8d %8.2f\n", n, a, b, a / b }'; }

if [[ ${ACROSS_ONLY:-0} != 1 ]]; then
ours=$(( $(measure fresh "$cli find $work/tree --keep oldest-modified --delete") - search ))
plain=$(measure fresh "find $work/tree -name '*-b.bin' -print0 | xargs -0 rm -f")
row "delete" "$ours" "$plain"

export XDG_DATA_HOME="$work/data"
ours=$(( $(measure "fresh; rm -rf $work/data" "$cli find $work/tree --keep oldest-modified --trash") - search ))
plain=$(measure "fresh; target $work/data/Trash/files" \
  "find $work/tree -name '*-b.bin' -print0 | xargs -0 mv -t $work/data/Trash/files --backup=numbered")
row "trash (plain: mv into files/)" "$ours" "$plain"

ours=$(( $(measure "fresh; target $work/keep" "$cli find $work/tree --keep oldest-modified --move-to $work/keep") - search ))
plain=$(measure "fresh; target $work/keep" "plain_mv $work/keep")
row "move, same file system" "$ours" "$plain"

ours=$(measure "fresh; target $work/keep; $cli find $work/tree --keep oldest-modified --move-to $work/keep" \
  "$cli restore $work/keep")
plain=$(measure "fresh; target $work/keep; plain_mv $work/keep" "plain_back $work/keep")
row "restore, same file system" "$ours" "$plain"
fi

if [[ -n $other ]]; then
  ours=$(( $(measure "fresh; target $other/keep" "$cli find $work/tree --keep oldest-modified --move-to $other/keep") - search ))
  plain=$(measure "fresh; target $other/keep" "plain_mv $other/keep")
  row "move, to tmpfs" "$ours" "$plain"
  ours=$(measure "fresh; target $other/keep; $cli find $work/tree --keep oldest-modified --move-to $other/keep" \
    "$cli restore $other/keep")
  plain=$(measure "fresh; target $other/keep; plain_mv $other/keep" "plain_back $other/keep")
  row "restore, from tmpfs" "$ours" "$plain"
else
  echo "no second file system at /dev/shm: the cross-device move is not measured"
fi
