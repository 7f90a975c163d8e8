#!/usr/bin/env bash
# Kills `zeb batch` with SIGKILL at random moments of a run of 792 labels
# (8 disks, 99 copies each) into a pdf: target, and checks every file left:
# it must pass `qpdf --check` and hold the first labels of the whole run,
# page by page, and no part of another. Then the PDF's bytes per label for
# 99 and 2,970 labels.
#   bench/pdf_kill_bench.sh BUILD-DIR [KILLS]     (200 kills by default)
. "$(dirname "$0")/common.sh" "pdf_kill_bench.sh BUILD-DIR [KILLS]" "$@"
kills=${2:-200}
disks=()
for i in $(seq 1 30); do
  cp -r "$top/examples/sample-diskette" "$work/DISK$i"
  disks+=("$work/DISK$i")
done
model=q  # the LQ printer: its glyphs are the larger
run() {  # run OUTPUT.pdf DISKS...: 99 labels a disk, zeb in place of the (sub)shell
  local out=$1
  shift
  exec "$build/zeb" batch --logo="$top/data/MYLOGO.TXT" --options=/${model}4xx1 --copies=99 --date=2020-01-01 \
    --printer="pdf:$out" "$@" 2>/dev/null
}
pages_text() {  # the text of each page, one line a page
  pdftotext -layout "$1" - | tr '\n' ' ' | tr '\f' '\n'
}

start=$(now)
(run "$work/whole.pdf" "${disks[@]:0:8}")
seconds=$(echo "$(now) - $start" | bc)
pages_text "$work/whole.pdf" > "$work/whole.txt"
total=$(wc -l < "$work/whole.txt")
printf 'a whole run: %s labels in %.3f s\n' "$total" "$seconds"

bad=0 none=0 shortest=$total longest=0 halfway=0
for k in $(seq 1 "$kills"); do
  out="$work/killed.pdf"
  rm -f "$out"
  run "$out" "${disks[@]:0:8}" &
  pid=$!
  sleep "$(echo "scale=4; $seconds * $((RANDOM % 1000)) / 1000" | bc)"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ ! -e "$out" ]; then
    none=$((none + 1))
    continue
  fi
  if ! qpdf --check "$out" >"$work/check.txt" 2>&1; then
    bad=$((bad + 1))
    cp "$out" "${TMPDIR:-/tmp}/zeb-killed-$k.pdf"
    echo "kill $k: qpdf --check fails (kept as ${TMPDIR:-/tmp}/zeb-killed-$k.pdf): $(tail -1 "$work/check.txt")"
    continue
  fi
  pages=$(qpdf --show-npages "$out")
  pages_text "$out" > "$work/killed.txt"
  if ! cmp -s "$work/killed.txt" <(head -n "$pages" "$work/whole.txt"); then
    bad=$((bad + 1))
    echo "kill $k: the $pages pages are not the first $pages labels of the run"
    continue
  fi
  # A kill between an update's bytes and its end mark leaves the file
  # ending in the previous mark, with the new bytes named by nothing.
  [ "$(tail -c 27 "$out" | head -c 9)" = startxref ] && cmp -s "$out" "$work/whole.pdf" -n "$(stat -c %s "$out")" ||
    halfway=$((halfway + 1))
  [ "$pages" -lt "$shortest" ] && shortest=$pages
  [ "$pages" -gt "$longest" ] && longest=$pages
done
echo "$kills kills: $bad files damaged or wrong, $none before the file was made," \
  "$halfway in the middle of an update; the others held $shortest to $longest labels"

for model in x q; do
  for disks_run in 1 30; do
    (run "$work/size.pdf" "${disks[@]:0:$disks_run}")
    bytes=$(stat -c %s "$work/size.pdf")
    labels=$((disks_run * 99))
    printf '%s %5d labels: %10d bytes, %6d bytes a label\n' "$([ $model = q ] && echo LQ || echo FX)" \
      "$labels" "$bytes" $((bytes / labels))
    rm -f "$work/size.pdf"
  done
done
[ "$bad" -eq 0 ]
