#!/usr/bin/env bash
# The mail search from the command line on a generated Maildir: MAILS mails
# (make_maildir.py: 5 % duplicates, mixed sizes and charsets), reused while MAILS stays
# the same. Prints the best wall time, CPU time and peak memory of
# `twinsifter-cli mail --maildir DIR --json`, and the peak beyond that of a search of an
# empty Maildir, per mail (the search keeps two digests, the identifier and the folder
# per mail; the store its listing of the folder being read).
#
# Usage: bench/mail_bench.sh [MAILS] [RUNS]   (default 100000 mails, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
mails=${1:-100000}
runs=${2:-3}
cli=./build/bin/twinsifter-cli
[[ -x $cli ]] || { echo "build first: make" >&2; exit 1; }
command -v /usr/bin/time > /dev/null || { echo "needs GNU time: scripts/setup-deps.sh --bench" >&2; exit 1; }

store=${BENCH_MAILDIR:-bench/out/maildir-$mails}
if [[ ! -f $store/.complete ]]; then
  rm -rf "$store"
  echo "Writing $mails mails to $store ..." >&2
  python3 bench/make_maildir.py "$store" "$mails"
  touch "$store/.complete"
fi
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
mkdir -p "$empty/cur" "$empty/new" "$empty/tmp"
cat "$store"/cur/* "$store"/.*/cur/* > /dev/null 2>&1 || true # warm the page cache

# Runs the search RUNS times; prints "wall cpu peakKB" of the fastest run.
measure() {
  local best=""
  for ((r = 0; r < runs; r++)); do
    local line
    line=$( { /usr/bin/time -f '%e %U %S %M' "$cli" mail --maildir "$1" --json > /dev/null; } 2>&1 | tail -1)
    read -r wall user sys peak <<< "$line"
    local cpu; cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
    if [[ -z $best ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN {exit !(a < b)}'; then
      best="$wall $cpu $peak"
    fi
  done
  echo "$best"
}

read -r wall cpu peak <<< "$(measure "$store")"
read -r _ _ base <<< "$(measure "$empty")"
groups=$("$cli" mail --maildir "$store" --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["groups"]))')
printf 'mails %d, groups %d: wall %ss, cpu %ss, peak %.1f MB, %.0f bytes per mail beyond an empty search\n' \
  "$mails" "$groups" "$wall" "$cpu" "$(awk -v p="$peak" 'BEGIN {print p / 1024}')" \
  "$(awk -v p="$peak" -v b="$base" -v n="$mails" 'BEGIN {print (p - b) * 1024 / n}')"
