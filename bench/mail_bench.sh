#!/usr/bin/env bash
# The mail search from the command line on a generated Maildir: MAILS mails
# (make_maildir.py: 5 % duplicates, mixed sizes and charsets), reused while MAILS stays
# the same. Prints the best wall time, CPU time and peak memory of
# `twinsifter-cli mail --maildir DIR --json`, and the peak beyond that of a search of an
# empty Maildir, per mail (the search keeps two digests, the identifier and the folder
# per mail; the store its listing of the folder being read).
#
# Usage: bench/mail_bench.sh [MAILS] [RUNS]   (default 100000 mails, 3 runs)
# BENCH_LAYOUT=mbox searches the same mails as mbox files (maildir_to_mbox.py);
# BENCH_CLI names another twinsifter-cli to time (an older build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
mails=${1:-100000}
runs=${2:-3}
cli=${BENCH_CLI:-./build/bin/twinsifter-cli}
layout=${BENCH_LAYOUT:-maildir}
[[ -x $cli ]] || { echo "build first: make" >&2; exit 1; }
command -v /usr/bin/time > /dev/null || { echo "needs GNU time: scripts/setup-deps.sh --bench" >&2; exit 1; }

source bench/mail_common.sh
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
mkdir -p "$empty/cur" "$empty/new" "$empty/tmp"
if [[ $layout == mbox ]]; then
  mbox=$store-mbox
  if [[ ! -f $mbox.complete ]]; then
    rm -rf "$mbox"
    python3 bench/maildir_to_mbox.py "$store" "$mbox"
    touch "$mbox.complete"
  fi
  store=$mbox
  rm -rf "$empty" && mkdir -p "$empty" && : > "$empty/Inbox"
  cat "$store"/* > /dev/null
else
  cat "$store"/cur/* "$store"/.*/cur/* > /dev/null 2>&1 || true # warm the page cache
fi

measure() { measure_runs "$cli" mail "--$layout" "$1" --json; }
read -r _ wall cpu peak <<< "$(measure "$store")"
read -r _ _ _ base <<< "$(measure "$empty")"
groups=$("$cli" mail "--$layout" "$store" --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["groups"]))')
report "" "$groups" "$wall" "$cpu" "$peak" "$base"
