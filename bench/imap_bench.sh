#!/usr/bin/env bash
# The mail search from the command line against a real IMAP server: MAILS mails
# (bench/make_maildir.py, as in mail_bench.sh) served by a Dovecot started like the
# tests' one (imap_bench_server) on 127.0.0.1 over TLS. Prints the first run's wall time
# (the server builds its index then), the best wall time, CPU time and peak memory of
# `twinsifter-cli mail --imap ... --json`, and the peak per mail beyond a search of an
# empty mailbox. The client fetches the mails in batches (at most 200 mails or 8 MB per
# UID FETCH), never one round trip per mail.
#
# Usage: bench/imap_bench.sh [MAILS] [RUNS]   (default 20000 mails, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
mails=${1:-20000}
runs=${2:-3}
cli=./build/bin/twinsifter-cli
server=./build/bin/imap_bench_server
[[ -x $cli && -x $server ]] || { echo "build first: cmake --build build --target twinsifter-cli imap_bench_server" >&2; exit 1; }
command -v /usr/bin/time > /dev/null || { echo "needs GNU time: scripts/setup-deps.sh --bench" >&2; exit 1; }

source bench/mail_common.sh
work=$(mktemp -d)
mkdir -p "$work/empty/cur" "$work/empty/new" "$work/empty/tmp"
printf 'bench\n' > "$work/password"
chmod 600 "$work/password"

# Starts a server for a Maildir; sets port and certificate. Its input stays open
# until the script ends, which stops it.
start() {
  exec {to_server}> >("$server" "$1" > "$work/address")
  for _ in $(seq 1 600); do [[ -s $work/address ]] && break; sleep 0.1; done
  read -r port certificate < "$work/address"
  rm -f "$work/address"
}
cleanup() {
  [[ -n ${full_in:-} ]] && exec {full_in}>&-
  [[ -n ${empty_in:-} ]] && exec {empty_in}>&-
  wait
  rm -rf "$work"
}
trap cleanup EXIT

search() {
  "$cli" mail --imap "imaps://bench@127.0.0.1:$1" --tls-certificate "$2" --password-file "$work/password" --json
}

measure() {
  measure_runs "$cli" mail --imap "imaps://bench@127.0.0.1:$1" --tls-certificate "$2" --password-file "$work/password" --json
}

start "$store"; full_in=$to_server; full_port=$port; full_certificate=$certificate
start "$work/empty"; empty_in=$to_server; empty_port=$port; empty_certificate=$certificate

read -r first wall cpu peak <<< "$(measure "$full_port" "$full_certificate")"
read -r _ _ _ base <<< "$(measure "$empty_port" "$empty_certificate")"
groups=$(search "$full_port" "$full_certificate" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["groups"]))')
report "IMAP (first run ${first}s), " "$groups" "$wall" "$cpu" "$peak" "$base"
