# Shared by mail_bench.sh and imap_bench.sh (sourced, with mails and runs set).

# The generated Maildir of MAILS mails (make_maildir.py), reused while MAILS stays the same.
store=${BENCH_MAILDIR:-bench/out/maildir-$mails}
if [[ ! -f $store/.complete ]]; then
  rm -rf "$store"
  echo "Writing $mails mails to $store ..." >&2
  python3 bench/make_maildir.py "$store" "$mails"
  touch "$store/.complete"
fi

# Runs the command RUNS times; prints "first wall cpu peakKB": the first run's wall time,
# then the figures of the fastest run.
measure_runs() {
  local best="" first=""
  for ((r = 0; r < runs; r++)); do
    local line
    line=$( { /usr/bin/time -f '%e %U %S %M' "$@" > /dev/null; } 2>&1 | tail -1)
    read -r wall user sys peak <<< "$line"
    [[ -n $first ]] || first=$wall
    local cpu; cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
    if [[ -z $best ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN {exit !(a < b)}'; then
      best="$wall $cpu $peak"
    fi
  done
  echo "$first $best"
}

# Prints the summary line: LABEL, the fastest run's figures and the peak beyond BASE per mail.
report() { # LABEL GROUPS WALL CPU PEAK BASE
  printf '%smails %d, groups %d: wall %ss, cpu %ss, peak %.1f MB, %.0f bytes per mail beyond an empty search\n' \
    "$1" "$mails" "$2" "$3" "$4" "$(awk -v p="$5" 'BEGIN {print p / 1024}')" \
    "$(awk -v p="$5" -v b="$6" -v n="$mails" 'BEGIN {print (p - b) * 1024 / n}')"
}
