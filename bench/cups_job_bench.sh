#!/usr/bin/env bash
# How long a print run's job takes on a raw CUPS queue of a scheduler of
# our own (tests/support/private-cups; needs root): zeb batch to cups:raw
# beside the same batch to file:, 1 and 10 labels, the median of 9 runs
# each. The difference is the time from the last label to the job being
# completed as zeb sees it (the job handed over, printed by the capture
# backend, and followed to its end), and the plug-in's loading.
#   bench/cups_job_bench.sh BUILD-DIR
. "$(dirname "$0")/common.sh" "cups_job_bench.sh BUILD-DIR" "$@"
cups="$top/tests/support/private-cups"
chmod 0755 "$work"  # the scheduler runs its backend as lp, which must reach it
"$cups" start "$work/cups"
trap '"$cups" stop "$work/cups"; rm -rf "$work"' EXIT
export CUPS_SERVER="$work/cups/cups.sock"
lpadmin -p raw -E -v "capture:$work/cups/jobs" -m raw 2>/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for copies in 1 10; do
  for target in "file:$work/labels.prn" cups:raw; do
    for _ in $(seq 9); do
      start=$(now)
      "$build/zeb" batch --logo="$top/data/MYLOGO.TXT" --stock=4 --kind=1 --copies=$copies \
        --printer="$target" "$top/examples/sample-diskette" >/dev/null 2>&1
      end=$(now)
      awk "BEGIN { print ($end - $start) * 1000 }"
    done | median > "$work/$copies-${target%%:*}"
  done
  to_file=$(cat "$work/$copies-file") to_cups=$(cat "$work/$copies-cups")
  printf '%2d label(s): file: %6.1f ms, cups:raw %6.1f ms, last label to job completed %6.1f ms\n' \
    "$copies" "$to_file" "$to_cups" "$(awk "BEGIN { print $to_cups - $to_file }")"
done
