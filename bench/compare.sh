#!/usr/bin/env bash
# Times twinsifter-cli against jdupes, rmlint, fdupes, rdfind (and duff where it is
# installed) on one generated tree per workload, and prints wall time, CPU time, peak
# memory and whether each tool found the same groups, side by side. The rescan workloads
# run each tool twice on the same tree and time both runs: ours with a fingerprint store
# that starts empty, peers with their own caching where they have it.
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
                   Each tool twice on the same tree, both runs timed; ours with a fingerprint
                   store emptied before the first run (ours-nc: --no-cache, as today), rmlint
                   with --xattr (its checksums in the files' user attributes, cleared before
                   the first run):
                     rescan         the small tree, warm cache
                     rescan-cold    the small tree, page cache dropped before each run (root)
                     rescan-images  the images tree, ours with the image method only
                     rescan-music   MP3 tracks with tags (--files 5000), ours with the music
                                    method only
                     rescan-million the million tree, ours only: the first run's time and
                                    peak with the store against --no-cache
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
  small|cold|rescan|rescan-cold) kind=mix; default_files=100000; tree_name=tree ;;
  million|rescan-million) kind=million; default_files=1000000; tree_name=million ;;
  five-million) kind=five-million; default_files=5000000; tree_name=five-million ;;
  large) kind=large; default_files=20; tree_name=large ;;
  images|rescan-images) kind=images; default_files=10000; tree_name=images ;;
  rescan-music) kind=music; default_files=5000; tree_name=music ;;
  *) usage >&2; die "unknown workload: $workload" ;;
esac
files=${files:-$default_files}
[[ $files =~ ^[0-9]+$ ]] || die "--files must be a number"
[[ $size_mb =~ ^[1-9][0-9]*$ ]] || die "--size-mb must be a positive number"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"
rescan=0
if [[ $workload == rescan* ]]; then rescan=1; fi
cold=0
if [[ $workload == cold || $workload == rescan-cold ]]; then
  cold=1
  [[ -w /proc/sys/vm/drop_caches ]] \
    || die "the $workload workload drops the page cache before every run: run it as root where /proc/sys/vm/drop_caches is writable"
fi

# Absolute paths: every tool runs from a scratch folder so none writes into the repository.
tree=$(realpath -m "${BENCH_TREE:-$root/bench/out/$tree_name}")
ours=$(realpath -m "${TWINSIFTER_CLI:-$root/build/bin/twinsifter-cli}")

tools=()
if [[ ${SKIP_OURS:-0} == 1 ]]; then
  echo "SKIP_OURS=1: timing the peers only"
else
  [[ -x $ours ]] || die "$ours is missing; build it first (make build), or set SKIP_OURS=1 to time only the peers"
  case $workload in
    # Without the store first: its groups are those the others' are compared with.
    rescan|rescan-cold|rescan-million) tools+=(ours-nc ours) ;;
    rescan-images) tools+=(ours-img-nc ours-img) ;;
    rescan-music) tools+=(ours-mus-nc ours-mus) ;;
    images) tools+=(ours ours-img) ;;
    *) tools+=(ours) ;;
  esac
fi
case $workload in
  rescan-images|rescan-music|rescan-million) ;; # no peer has these methods; million: ours alone
  # fdupes, rmlint and duff would take hours here.
  five-million) tools+=(jdupes rdfind) ;;
  *)
    tools+=(jdupes rmlint fdupes rdfind)
    # duff is optional: timed where it is installed.
    if command -v duff >/dev/null; then tools+=(duff); fi
    ;;
esac
[[ -x /usr/bin/time ]] || die "GNU time (/usr/bin/time) is missing; run ./scripts/setup-deps.sh --bench"
for t in jdupes rmlint fdupes rdfind python3 find xargs; do
  command -v "$t" >/dev/null || die "$t is missing; run ./scripts/setup-deps.sh --bench"
done
if [[ $kind == images || $kind == music ]]; then
  command -v ffmpeg >/dev/null || die "ffmpeg (it draws the photos and the tracks) is missing; run ./scripts/setup-deps.sh"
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

# The rescan workloads' store; the other workloads time ours without one, each run alike.
store=$work/fingerprints.db
if [[ $rescan == 1 ]]; then cache=(--cache-file "$store"); else cache=(--no-cache); fi
rmlint_cache=()
if [[ $rescan == 1 ]] && [[ " ${tools[*]} " == *" rmlint "* ]]; then
  # rmlint keeps its checksums in user attributes: the tree's file system must take them.
  if python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.twinsifter-bench", b"1"); os.removexattr(sys.argv[1], "user.twinsifter-bench")' "$tree" 2>/dev/null; then
    rmlint_cache=(--xattr)
  else
    echo "warning: $tree takes no user attributes: rmlint runs without --xattr" >&2
  fi
fi

set_cmd() {
  case $1 in
    ours)     cmd=("$ours" find --methods content "${cache[@]}" "$tree") ;;
    ours-nc)  cmd=("$ours" find --methods content --no-cache "$tree") ;;
    ours-img) cmd=("$ours" find --methods image "${cache[@]}" "$tree") ;;
    ours-img-nc) cmd=("$ours" find --methods image --no-cache "$tree") ;;
    ours-mus) cmd=("$ours" find --methods music "${cache[@]}" "$tree") ;;
    ours-mus-nc) cmd=("$ours" find --methods music --no-cache "$tree") ;;
    jdupes)   cmd=(jdupes -r -q "$tree") ;;
    rmlint)   cmd=(rmlint "${rmlint_cache[@]}" -T df -o fdupes:stdout "$tree") ;;
    fdupes)   cmd=(fdupes -r -q "$tree") ;;
    rdfind)   cmd=(rdfind -dryrun true -outputname "$work/rdfind-results.txt" "$tree") ;;
    duff)     cmd=(duff -r -a -q -f '#' "$tree") ;;
  esac
}

# Empties the caches a rescan's first run starts without.
forget() {
  case $1 in
    ours|ours-img|ours-mus) rm -f "$store" "$store-wal" "$store-shm" ;;
    # From the scratch folder: rmlint writes its script and report where it runs.
    rmlint) if [[ ${#rmlint_cache[@]} -gt 0 ]]; then (cd "$work" && rmlint --xattr-clear "$tree" > /dev/null 2>&1) || true; fi ;;
  esac
}

# run TOOL STDOUT_FILE [extra args for ours, before the tree]: runs once under GNU time.
run() {
  local tool=$1 out=$2
  shift 2
  set_cmd "$tool"
  if [[ $tool == ours* && $# -gt 0 ]]; then cmd=("${cmd[@]:0:${#cmd[@]}-1}" "$@" "$tree"); fi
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
  # One untimed run per tool (on rescan: its second run, after an untimed first) warms its
  # binary and yields its groups in one canonical form (bench/groups.py), compared with
  # those of the first tool.
  reference=
  for tool in "${tools[@]}"; do
    echo "Comparing groups: $tool ..."
    [[ $rescan == 0 ]] || forget "$tool"
    for ((pass = 0; pass <= rescan; pass++)); do
      case $tool in
        ours|ours-nc) run "$tool" "$work/$tool.json" --json > /dev/null; format=ours; output=$work/$tool.json ;;
        ours-img*) run "$tool" "$work/$tool.json" --json > /dev/null; format=ours-image; output=$work/$tool.json ;;
        ours-mus*) run "$tool" "$work/$tool.json" --json > /dev/null; format=ours-music; output=$work/$tool.json ;;
        rdfind)   run rdfind /dev/null > /dev/null; format=rdfind; output=$work/rdfind-results.txt ;;
        *)        run "$tool" "$work/$tool.out" > /dev/null; format=blocks; output=$work/$tool.out ;;
      esac
    done
    # The image method's groups are no content groups: nothing to compare them with.
    if [[ $tool == ours-img && $rescan == 0 ]]; then echo "$tool - -" >> "$work/groups"; continue; fi
    python3 "$root/bench/groups.py" "$format" "$output" > "$work/$tool.groups"
    same=-
    if [[ -n $reference ]]; then
      same=no
      if cmp -s "$work/$reference.groups" "$work/$tool.groups"; then same=yes; fi
    else
      reference=$tool
    fi
    echo "$tool $(wc -l < "$work/$tool.groups") $same" >> "$work/groups"
  done
fi

# Round-robin so that a slow drift of the machine hits every tool alike.
: > "$work/results"
for ((r = 1; r <= runs; r++)); do
  for tool in "${tools[@]}"; do
    [[ $rescan == 0 ]] || forget "$tool"
    for ((pass = 0; pass <= rescan; pass++)); do
      label=$tool
      if [[ $rescan == 1 ]]; then label=$tool/$((pass + 1)); fi
      run "$tool" /dev/null > "$work/last"
      read -r wall user sys rss < "$work/last"
      printf '%-13s run %d/%d: %6.2f s wall, %6.2f s CPU, %7.1f MiB\n' "$label" "$r" "$runs" \
        "$wall" "$(awk "BEGIN {print $user + $sys}")" "$(awk "BEGIN {print $rss / 1024}")"
      echo "$label $wall $user $sys $rss" >> "$work/results"
    done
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
cold = workload in ("cold", "rescan-cold")
cache = "page cache dropped before every run" if cold else {
    "five-million": "page cache not warmed (the tree does not fit)"}.get(workload, "warm page cache")
print(f"Workload {workload}: {n_files} files, {n_bytes / 2**30:.2f} GiB, {cache}; "
      f"best wall time of {runs} run(s); {cpus} CPUs")
if workload.startswith("rescan"):
    # Rows "TOOL/1" and "TOOL/2": each tool's first and second run on the same tree.
    tools = [t[:-2] for t in order if t.endswith("/1")]
    ours = next(t for t in tools if t.startswith("ours") and not t.endswith("-nc"))
    plain = ours + "-nc"
    head = (f"{'tool':<13}{'1st wall':>9}{'CPU':>8}{'peak MiB':>9}{'2nd wall':>9}{'CPU':>8}{'peak MiB':>9}"
            f"{'2nd/1st':>8}{'2nd/ours 1st':>13}")
    if groups:
        head += f"{'groups':>8}{'same':>6}"
    print(head)
    print("-" * len(head))
    for tool in tools:
        first, second = best[tool + "/1"], best[tool + "/2"]
        line = f"{tool:<13}{first[0]:>9.2f}{first[1]:>8.2f}{first[2] / 1024:>9.1f}"
        line += f"{second[0]:>9.2f}{second[1]:>8.2f}{second[2] / 1024:>9.1f}"
        line += f"{second[0] / first[0]:>8.3f}{second[0] / best[ours + '/1'][0]:>13.3f}"
        if groups:
            count, same = groups.get(tool, ("-", "-"))
            line += f"{count:>8}{same:>6}"
        print(line)
    print()
    if plain in tools:
        with_store, without = best[ours + "/1"], best[plain + "/1"]
        print(f"{ours} first run (store empty, being written) against {plain} (--no-cache): "
              f"{with_store[0] / without[0]:.2f}x the wall time, {with_store[2] / without[2]:.2f}x the peak memory")
    print(f"{ours}: a fingerprint store emptied before the first run; {plain}: --no-cache.")
    if groups:
        print(f"groups: of the second run, empty files left out; same: the same groups of the same files as {tools[0]}'s.")
    sys.exit(0)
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
