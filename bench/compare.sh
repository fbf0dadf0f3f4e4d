#!/usr/bin/env bash
# Times twinsifter-cli against jdupes, rmlint, fdupes, rdfind (and duff where it is
# installed) on one generated tree per workload, and prints wall time, CPU time, peak
# memory and whether each tool found the same groups, side by side.
set -euo pipefail

usage() {
  cat <<EOF
Usage: bench/compare.sh [--workload KIND] [--files N] [--size-mb N] [--runs N] [--no-groups]
  --workload KIND  the tree and the state of the page cache (default small):
                     small    the mixed home-folder tree, warm cache (--files 100000)
                     million  small files in folders of 1000, warm cache (--files 1000000)
                     five-million  small files of 0-16 KB (most under 4 KB) three folder
                              levels deep, a tenth copies (--files 5000000); only jdupes and
                              rdfind as peers, and no warming: a page per file is more than
                              the memory of most machines, so the runs read from disk in part
                     large    files of --size-mb MiB in identical pairs that differ from the
                              other pairs only in their last bytes, warm cache (--files 20)
                     cold     the small tree with the page cache dropped before every run
                              (needs root and a writable /proc/sys/vm/drop_caches)
                     images   JPEG photos of 3 to 12 megapixels with byte copies and near
                              copies, warm cache (--files 10000); ours is also timed with the
                              image method, which no peer has
  --files N        files in the generated tree (default: see the workload)
  --size-mb N      size of each file of the large workload (default 1024)
  --runs N         timed runs per tool; the best wall time is kept (default 3)
  --no-groups      skip the untimed run that compares each tool's duplicate groups with ours
Environment:
  BENCH_TREE      tree folder (default bench/out/tree for small and cold, else bench/out/WORKLOAD)
  TWINSIFTER_CLI  our binary (default build/bin/twinsifter-cli)
  SKIP_OURS=1     time only the peers
EOF
}

die() { echo "compare.sh: error: $*" >&2; exit 1; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
workload=small
files=
size_mb=1024
runs=3
count_groups=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --workload) [[ $# -ge 2 ]] || die "--workload needs a value"; workload=$2; shift 2 ;;
    --workload=*) workload=${1#*=}; shift ;;
    --files) [[ $# -ge 2 ]] || die "--files needs a value"; files=$2; shift 2 ;;
    --files=*) files=${1#*=}; shift ;;
    --size-mb) [[ $# -ge 2 ]] || die "--size-mb needs a value"; size_mb=$2; shift 2 ;;
    --size-mb=*) size_mb=${1#*=}; shift ;;
    --runs) [[ $# -ge 2 ]] || die "--runs needs a value"; runs=$2; shift 2 ;;
    --runs=*) runs=${1#*=}; shift ;;
    --no-groups) count_groups=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; die "unknown argument: $1" ;;
  esac
done
case $workload in
  small|cold) kind=mix; default_files=100000; tree_name=tree ;;
  million) kind=million; default_files=1000000; tree_name=million ;;
  five-million) kind=five-million; default_files=5000000; tree_name=five-million ;;
  large) kind=large; default_files=20; tree_name=large ;;
  images) kind=images; default_files=10000; tree_name=images ;;
  *) usage >&2; die "unknown workload: $workload" ;;
esac
files=${files:-$default_files}
[[ $files =~ ^[0-9]+$ ]] || die "--files must be a number"
[[ $size_mb =~ ^[1-9][0-9]*$ ]] || die "--size-mb must be a positive number"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"
cold=0
if [[ $workload == cold ]]; then
  cold=1
  [[ -w /proc/sys/vm/drop_caches ]] \
    || die "the cold workload drops the page cache before every run: run it as root where /proc/sys/vm/drop_caches is writable"
fi

# Absolute paths: every tool runs from a scratch folder so none writes into the repository.
tree=$(realpath -m "${BENCH_TREE:-$root/bench/out/$tree_name}")
ours=$(realpath -m "${TWINSIFTER_CLI:-$root/build/bin/twinsifter-cli}")

tools=()
if [[ ${SKIP_OURS:-0} == 1 ]]; then
  echo "SKIP_OURS=1: timing the peers only"
else
  [[ -x $ours ]] || die "$ours is missing; build it first (make build), or set SKIP_OURS=1 to time only the peers"
  tools+=(ours)
  if [[ $workload == images ]]; then tools+=(ours-img); fi
fi
if [[ $workload == five-million ]]; then
  # fdupes, rmlint and duff would take hours here.
  tools+=(jdupes rdfind)
else
  tools+=(jdupes rmlint fdupes rdfind)
  # duff is optional: timed where it is installed.
  if command -v duff >/dev/null; then tools+=(duff); fi
fi
[[ -x /usr/bin/time ]] || die "GNU time (/usr/bin/time) is missing; run ./scripts/setup-deps.sh --bench"
for t in jdupes rmlint fdupes rdfind python3 find xargs; do
  command -v "$t" >/dev/null || die "$t is missing; run ./scripts/setup-deps.sh --bench"
done
if [[ $kind == images ]]; then
  command -v ffmpeg >/dev/null || die "ffmpeg (it draws the photos) is missing; run ./scripts/setup-deps.sh"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/twinsifter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$(dirname "$tree")"
python3 "$root/bench/make_tree.py" "$tree" --kind "$kind" --files "$files" --size-mb "$size_mb"
if [[ $workload == five-million ]]; then cold=2; fi

# A fresh tree still has dirty pages; rmlint's fiemap calls would pay for their writeback.
sync -f "$tree"
read -r n_files n_bytes < <(find "$tree" -type f -printf '%s\n' | awk '{n++; b+=$1} END {printf "%.0f %.0f\n", n, b}')
if [[ $cold == 0 ]]; then
  # Timing disk reads would measure the disk, not the tools.
  echo "Warming the page cache ..."
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  if (( n_bytes / 1024 > avail_kb * 8 / 10 )); then
    echo "warning: the tree ($((n_bytes >> 20)) MiB) may not fit in the page cache ($((avail_kb >> 10)) MiB available); times will include disk reads" >&2
  fi
  find "$tree" -type f -print0 | xargs -0 cat > /dev/null
fi

set_cmd() {
  case $1 in
    ours)     cmd=("$ours" find --methods content "$tree") ;;
    ours-img) cmd=("$ours" find --methods image "$tree") ;;
    jdupes)   cmd=(jdupes -r -q "$tree") ;;
    rmlint)   cmd=(rmlint -T df -o fdupes:stdout "$tree") ;;
    fdupes)   cmd=(fdupes -r -q "$tree") ;;
    rdfind)   cmd=(rdfind -dryrun true -outputname "$work/rdfind-results.txt" "$tree") ;;
    duff)     cmd=(duff -r -a -q -f '#' "$tree") ;;
  esac
}

# run TOOL STDOUT_FILE [extra args for ours]: runs once under GNU time, appends to results.
run() {
  local tool=$1 out=$2
  shift 2
  set_cmd "$tool"
  if [[ $tool == ours && $# -gt 0 ]]; then cmd=("$ours" find --methods content "$@" "$tree"); fi
  rm -f "$work/rdfind-results.txt"
  if [[ $cold == 1 ]]; then
    sync
    echo 3 > /proc/sys/vm/drop_caches
  fi
  if ! (cd "$work" && /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${cmd[@]}" > "$out" 2> "$work/stderr"); then
    echo "compare.sh: error: $tool failed: ${cmd[*]}" >&2
    tail -n 20 "$work/stderr" >&2
    exit 1
  fi
  tail -n 1 "$work/time"
}

: > "$work/groups"
if [[ $count_groups == 1 ]]; then
  # One untimed run per tool: warms its binary and yields its groups in one canonical
  # form (bench/groups.py), compared with ours.
  for tool in "${tools[@]}"; do
    echo "Comparing groups: $tool ..."
    case $tool in
      ours)     run ours "$work/ours.json" --json > /dev/null; format=ours; output=$work/ours.json ;;
      ours-img) run ours-img /dev/null > /dev/null; echo "$tool - -" >> "$work/groups"; continue ;;
      rdfind)   run rdfind /dev/null > /dev/null; format=rdfind; output=$work/rdfind-results.txt ;;
      *)        run "$tool" "$work/$tool.out" > /dev/null; format=blocks; output=$work/$tool.out ;;
    esac
    python3 "$root/bench/groups.py" "$format" "$output" > "$work/$tool.groups"
    same=-
    if [[ $tool != ours && -f $work/ours.groups ]]; then
      same=no
      if cmp -s "$work/ours.groups" "$work/$tool.groups"; then same=yes; fi
    fi
    echo "$tool $(wc -l < "$work/$tool.groups") $same" >> "$work/groups"
  done
fi

# Round-robin so that a slow drift of the machine hits every tool alike.
: > "$work/results"
for ((r = 1; r <= runs; r++)); do
  for tool in "${tools[@]}"; do
    run "$tool" /dev/null > "$work/last"
    read -r wall user sys rss < "$work/last"
    printf '%-8s run %d/%d: %6.2f s wall, %6.2f s CPU, %7.1f MiB\n' "$tool" "$r" "$runs" \
      "$wall" "$(awk "BEGIN {print $user + $sys}")" "$(awk "BEGIN {print $rss / 1024}")"
    echo "$tool $wall $user $sys $rss" >> "$work/results"
  done
done

python3 - "$work/results" "$work/groups" "$n_files" "$n_bytes" "$runs" "$(nproc)" "$workload" <<'EOF'
import sys
results_path, groups_path, n_files, n_bytes, runs, cpus, workload = sys.argv[1:]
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
        tool, count, same = line.split()
        groups[tool] = (count, same)

print()
cache = {"cold": "page cache dropped before every run",
         "five-million": "page cache not warmed (the tree does not fit)"}.get(workload, "warm page cache")
print(f"Workload {workload}: {n_files} files, {n_bytes / 2**30:.2f} GiB, {cache}; "
      f"best wall time of {runs} run(s); {cpus} CPUs")
head = f"{'tool':<9}{'wall s':>9}{'CPU s':>9}{'peak MiB':>10}{'B/file':>9}{'wall peer/ours':>16}{'mem peer/ours':>15}"
if groups:
    head += f"{'groups':>8}{'same':>6}"
print(head)
print("-" * len(head))
ours = best.get("ours")
for tool in order:
    wall, cpu, rss_kb = best[tool]
    line = f"{tool:<9}{wall:>9.2f}{cpu:>9.2f}{rss_kb / 1024:>10.1f}{rss_kb * 1024 / max(n_files, 1):>9.0f}"
    if ours and not tool.startswith("ours"):
        line += f"{wall / ours[0] if ours[0] > 0 else float('inf'):>16.2f}"
        line += f"{rss_kb / ours[2] if ours[2] > 0 else float('inf'):>15.2f}"
    else:
        line += f"{'-':>16}{'-':>15}"
    if groups:
        count, same = groups.get(tool, ("-", "-"))
        line += f"{count:>8}{same:>6}"
    print(line)
print()
print("peer/ours > 1: we are faster or smaller than that peer.")
if groups:
    print("groups: duplicate groups, empty files left out; same: the same groups of the same files as ours.")
if "ours-img" in best:
    print("ours-img: the image method (similar pictures), which no peer has; it is in no ratio.")
EOF
