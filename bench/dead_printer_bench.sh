#!/usr/bin/env bash
# How long labels take when the printer does not answer: a device path that
# does not exist and a FIFO nobody reads, 1 and 3 labels each, as whole
# batch processes; the difference is the time of two labels.
#   bench/dead_printer_bench.sh BUILD-DIR
. "$(dirname "$0")/common.sh" "dead_printer_bench.sh BUILD-DIR" "$@"
mkfifo "$work/fifo"
for target in device:/nonexistent/lp0 "device:$work/fifo" "file:$work/fifo"; do
  for copies in 1 3; do
    start=$(now)
    "$build/zeb" batch --logo="$top/data/MYLOGO.TXT" --stock=4 --kind=1 --copies=$copies \
      --printer="$target" "$top/examples/sample-diskette" >/dev/null 2>&1 || true
    end=$(now)
    printf '%-28s %d label(s): %6.2f s\n' "$target" "$copies" "$(awk "BEGIN { print $end - $start }")"
  done
done
