#!/usr/bin/env bash
# Replacing duplicates by links on a loop-mounted XFS image (reflink=1): ours against
# jdupes and duperemove, each on a fresh copy of the same tree, runs alternating.
#   reflink: twinsifter-cli --link reflink   | jdupes -B | duperemove -dr
#   hard:    twinsifter-cli --link hard      | jdupes -L
# The tree: SMALL files of 64 KB and LARGE files of SIZE_MB MiB, every content twice
# (default 10 000 and 20 of 256 MiB). Prints per run wall and CPU seconds (GNU time)
# and the space df sees freed, then the best of each tool.
#
# Usage (root): bench/links_bench.sh [RUNS] [SMALL] [LARGE] [SIZE_MB]   (default 3 10000 20 256)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
small=${2:-10000}
large=${3:-20}
size_mb=${4:-256}
cli=${TS_CLI:-$PWD/build/bin/twinsifter-cli} # TS_CLI: another build

die() { echo "links_bench: $*" >&2; exit 1; }
[[ $(id -u) == 0 ]] || die "needs root (mount -o loop)"
[[ -x $cli ]] || die "build first: make"
[[ -x /usr/bin/time ]] || die "GNU time (/usr/bin/time) is missing; run ./scripts/setup-deps.sh --bench"
for t in mkfs.xfs jdupes duperemove; do
  command -v "$t" >/dev/null || die "$t is missing; run ./scripts/setup-deps.sh --bench"
done

mkdir -p bench/out
work=$(mktemp -d "$PWD/bench/out/links-XXXXXX")
mnt=$work/mnt
cleanup() {
  if mountpoint -q "$mnt"; then umount "$mnt" || umount -l "$mnt"; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -p "$mnt"

# The master tree and one working copy at a time; 2.5 times the tree for room.
tree_mb=$(( small * 64 / 1024 + large * size_mb ))
truncate -s "$(( tree_mb * 5 / 2 + 1024 ))M" "$work/xfs.img"
mkfs.xfs -q -m reflink=1 "$work/xfs.img"
mount -o loop "$work/xfs.img" "$mnt"

python3 - "$mnt/master" "$small" "$large" "$size_mb" <<'EOF'
import os, sys
root, small, large, size_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
for i in range(small // 2):
    folder = os.path.join(root, "small", "d%03d" % (i // 500))
    os.makedirs(folder, exist_ok=True)
    content = (b"file %d " % i) * 10000
    for copy in ("a", "b"):
        with open(os.path.join(folder, "%d-%s.bin" % (i, copy)), "wb") as f:
            f.write(content[:65536])
os.makedirs(os.path.join(root, "large"), exist_ok=True)
block = os.urandom(1 << 20)
for i in range(large // 2):
    for copy in ("a", "b"):
        with open(os.path.join(root, "large", "%d-%s.bin" % (i, copy)), "wb") as f:
            for mb in range(size_mb):
                f.write(block[:16] + (b"%d %d " % (i, mb)).ljust(16, b".") + block[32:])
EOF
sync

fresh() {
  rm -rf "$mnt/tree"
  # A plain copy: cp would otherwise share the blocks on this file system.
  cp -a --reflink=never "$mnt/master" "$mnt/tree"
  sync
}
used_kb() { sync; df -k --output=used "$mnt" | tail -1 | tr -d ' '; }

declare -A command=(
  [ours-reflink]="$cli find $mnt/tree --no-cache --keep oldest --link reflink"
  [jdupes-B]="jdupes -r -B -q $mnt/tree"
  [duperemove]="duperemove -dr -q $mnt/tree"
  [ours-hard]="$cli find $mnt/tree --no-cache --keep oldest --link hard"
  [jdupes-L]="jdupes -r -L -q $mnt/tree"
)
order=(ours-reflink jdupes-B duperemove ours-hard jdupes-L)
declare -A best_wall best_line

echo "$small files of 64 KB and $large of $size_mb MiB, every content twice; $runs runs, alternating"
printf '%-14s %4s %9s %9s %10s\n' tool run "wall s" "CPU s" "freed MiB"
for ((r = 1; r <= runs; r++)); do
  for tool in "${order[@]}"; do
    fresh
    before=$(used_kb)
    /usr/bin/time -f '%e %U %S' -o "$work/time" ${command[$tool]} > "$work/out" 2> "$work/err" \
      || { cat "$work/err" >&2; die "$tool failed"; }
    freed=$(( (before - $(used_kb)) / 1024 ))
    read -r wall user sys < <(tail -1 "$work/time")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    line=$(printf '%-14s %4s %9s %9s %10s' "$tool" "$r" "$wall" "$cpu" "$freed")
    echo "$line"
    if [[ -z ${best_wall[$tool]:-} ]] || awk -v a="$wall" -v b="${best_wall[$tool]}" 'BEGIN { exit !(a < b) }'; then
      best_wall[$tool]=$wall
      best_line[$tool]=$line
    fi
  done
done
echo "best of $runs:"
for tool in "${order[@]}"; do echo "${best_line[$tool]}"; done
