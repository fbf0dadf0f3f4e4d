#!/usr/bin/env bash
# Times twinsifter-cli against jdupes, rmlint, fdupes and rdfind on one generated tree,
# with a warm page cache, and prints wall time, CPU time and peak memory side by side.
set -euo pipefail

usage() {
  cat <<EOF
Usage: bench/compare.sh [--files N] [--runs N] [--no-groups]
  --files N     files in the generated tree (default 100000)
  --runs N      timed runs per tool; the best wall time is kept (default 3)
  --no-groups   skip the untimed run that counts each tool's duplicate groups
Environment:
  BENCH_TREE      tree folder (default bench/out/tree)
  TWINSIFTER_CLI  our binary (default build/bin/twinsifter-cli)
  SKIP_OURS=1     time only the peers
EOF
}

die() { echo "compare.sh: error: $*" >&2; exit 1; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
files=100000
runs=3
count_groups=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --files) [[ $# -ge 2 ]] || die "--files needs a value"; files=$2; shift 2 ;;
    --files=*) files=${1#*=}; shift ;;
    --runs) [[ $# -ge 2 ]] || die "--runs needs a value"; runs=$2; shift 2 ;;
    --runs=*) runs=${1#*=}; shift ;;
    --no-groups) count_groups=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done
[[ $files =~ ^[0-9]+$ ]] || die "--files must be a number"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"

# Absolute paths: every tool runs from a scratch folder so none writes into the repository.
tree=$(realpath -m "${BENCH_TREE:-$root/bench/out/tree}")
ours=$(realpath -m "${TWINSIFTER_CLI:-$root/build/bin/twinsifter-cli}")

tools=()
if [[ ${SKIP_OURS:-0} == 1 ]]; then
  echo "SKIP_OURS=1: timing the peers only"
else
  [[ -x $ours ]] || die "$ours is missing; build it first (make build), or set SKIP_OURS=1 to time only the peers"
  tools+=(ours)
fi
tools+=(jdupes rmlint fdupes rdfind)
[[ -x /usr/bin/time ]] || die "GNU time (/usr/bin/time) is missing; run ./scripts/setup-deps.sh --bench"
for t in jdupes rmlint fdupes rdfind python3 find xargs; do
  command -v "$t" >/dev/null || die "$t is missing; run ./scripts/setup-deps.sh --bench"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/twinsifter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$(dirname "$tree")"
python3 "$root/bench/make_tree.py" "$tree" --files "$files"

# A fresh tree still has dirty pages; rmlint's fiemap calls would pay for their writeback.
sync -f "$tree"
# Timing disk reads would measure the disk, not the tools.
echo "Warming the page cache ..."
read -r n_files n_bytes < <(find "$tree" -type f -printf '%s\n' | awk '{n++; b+=$1} END {printf "%.0f %.0f\n", n, b}')
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
if (( n_bytes / 1024 > avail_kb * 8 / 10 )); then
  echo "warning: the tree ($((n_bytes >> 20)) MiB) may not fit in the page cache ($((avail_kb >> 10)) MiB available); times will include disk reads" >&2
fi
find "$tree" -type f -print0 | xargs -0 cat > /dev/null

set_cmd() {
  case $1 in
    ours)   cmd=("$ours" find --methods content "$tree") ;;
    jdupes) cmd=(jdupes -r -q "$tree") ;;
    rmlint) cmd=(rmlint -T df -o fdupes:stdout "$tree") ;;
    fdupes) cmd=(fdupes -r -q "$tree") ;;
    rdfind) cmd=(rdfind -dryrun true -outputname "$work/rdfind-results.txt" "$tree") ;;
  esac
}

# run TOOL STDOUT_FILE [extra args for ours]: runs once under GNU time, appends to results.
run() {
  local tool=$1 out=$2
  shift 2
  set_cmd "$tool"
  if [[ $tool == ours && $# -gt 0 ]]; then cmd=("$ours" find --methods content "$@" "$tree"); fi
  rm -f "$work/rdfind-results.txt"
  if ! (cd "$work" && /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${cmd[@]}" > "$out" 2> "$work/stderr"); then
    echo "compare.sh: error: $tool failed: ${cmd[*]}" >&2
    tail -n 20 "$work/stderr" >&2
    exit 1
  fi
  tail -n 1 "$work/time"
}

count_blocks() {  # groups in fdupes-style output: blocks separated by blank lines
  awk 'NF == 0 { if (inb) g++; inb = 0; next } { inb = 1 } END { if (inb) g++; print g + 0 }' "$1"
}

: > "$work/groups"
if [[ $count_groups == 1 ]]; then
  # One untimed run per tool: warms its binary and yields the groups it reports.
  for tool in "${tools[@]}"; do
    echo "Counting groups: $tool ..."
    case $tool in
      ours)
        run ours "$work/ours.json" --json > /dev/null
        g=$(python3 - "$work/ours.json" <<'EOF'
import json, sys
try:
    with open(sys.argv[1]) as f:
        groups = json.load(f).get("groups", [])
    # Method 1 is the byte-for-byte content search.
    print(sum(1 for g in groups if not isinstance(g, dict) or g.get("method", 1) in (1, "content")))
except (ValueError, AttributeError, OSError):
    print("?")
EOF
)
        ;;
      rdfind)
        run rdfind /dev/null > /dev/null
        g=$(grep -c '^DUPTYPE_FIRST_OCCURRENCE' "$work/rdfind-results.txt" || true)
        ;;
      *)
        run "$tool" "$work/$tool.out" > /dev/null
        g=$(count_blocks "$work/$tool.out")
        ;;
    esac
    echo "$tool $g" >> "$work/groups"
  done
fi

# Round-robin so that a slow drift of the machine hits every tool alike.
: > "$work/results"
for ((r = 1; r <= runs; r++)); do
  for tool in "${tools[@]}"; do
    run "$tool" /dev/null > "$work/last"
    read -r wall user sys rss < "$work/last"
    printf '%-7s run %d/%d: %6.2f s wall, %6.2f s CPU, %7.1f MB\n' "$tool" "$r" "$runs" \
      "$wall" "$(awk "BEGIN {print $user + $sys}")" "$(awk "BEGIN {print $rss / 1024}")"
    echo "$tool $wall $user $sys $rss" >> "$work/results"
  done
done

python3 - "$work/results" "$work/groups" "$n_files" "$n_bytes" "$runs" "$(nproc)" <<'EOF'
import sys
results_path, groups_path, n_files, n_bytes, runs, cpus = sys.argv[1:]
n_files, n_bytes = int(n_files), int(n_bytes)
best, order = {}, []
with open(results_path) as f:
    for line in f:
        tool, wall, user, sys_, rss = line.split()
        row = (float(wall), float(user) + float(sys_), int(rss))
        if tool not in best:
            order.append(tool)
            best[tool] = row
        elif row[0] < best[tool][0]:
            best[tool] = row
groups = {}
with open(groups_path) as f:
    for line in f:
        tool, count = line.split()
        groups[tool] = count

print()
print(f"Tree: {n_files} files, {n_bytes / 2**30:.2f} GiB, warm page cache; "
      f"best wall time of {runs} run(s); {cpus} CPUs")
head = f"{'tool':<8}{'wall s':>9}{'CPU s':>9}{'peak MB':>10}{'B/file':>9}{'wall peer/ours':>16}{'mem peer/ours':>15}"
if groups:
    head += f"{'groups':>8}"
print(head)
print("-" * len(head))
ours = best.get("ours")
for tool in order:
    wall, cpu, rss_kb = best[tool]
    line = f"{tool:<8}{wall:>9.2f}{cpu:>9.2f}{rss_kb / 1024:>10.1f}{rss_kb * 1024 / max(n_files, 1):>9.0f}"
    if ours and tool != "ours":
        line += f"{wall / ours[0] if ours[0] > 0 else float('inf'):>16.2f}"
        line += f"{rss_kb / ours[2] if ours[2] > 0 else float('inf'):>15.2f}"
    else:
        line += f"{'-':>16}{'-':>15}"
    if groups:
        line += f"{groups.get(tool, '-'):>8}"
    print(line)
print()
print("peer/ours > 1: we are faster or smaller than that peer.")
if groups:
    print("groups is a sanity check only: fdupes also reports the empty files as one group,"
          " the others skip them.")
EOF
