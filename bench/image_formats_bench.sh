#!/usr/bin/env bash
# Times zeb batch --jobs=1 over the same full 1.44 MB disk (750 small files,
# the rest of its space one file, so that every sector holds data) kept in
# each form it reads: raw, ImageDisk, TeleDisk (normal and, when the
# build has the benchmarks' teledisk_advanced_writer, advanced compression:
# adv.td0) and CopyQM (each by its own decoder in zeb-image-reader), gzip,
# xz and zip,
# beside `gzip -dc` of the image in the
# same run, and then all the raw disks in one zip; in rounds, each form's
# time and ratio the median of the rounds'. The goals: the archival forms
# within 8x of raw, gzip and zip within 2x raw plus gzip -dc.
#   bench/image_formats_bench.sh BUILD-DIR [IMAGES] [ROUNDS]
. "$(dirname "$0")/common.sh" "image_formats_bench.sh BUILD-DIR [IMAGES] [ROUNDS]" "$@"
count=${2:-200}
rounds=${3:-5}
n=0
make_file() { head -c $((100 + ($1 * 37) % 400)) /dev/zero | tr '\0' "$(printf "\\$(printf %o $((97 + $1 % 26)))")" >"$2"; }
mkdir -p "$work/files"
for i in $(seq 1 30); do n=$((n + 1)); make_file $n "$work/files/ROOT$i.TXT"; done
for d in $(seq -w 1 10); do
  for sub in "D$d" "D$d/S1" "D$d/S2" "D$d/S3"; do
    mkdir -p "$work/files/$sub"
    for f in $(seq 1 18); do n=$((n + 1)); make_file $n "$work/files/$sub/F${f}_$((n % 97)).DAT"; done
  done
done
mkfs.fat -C -n BENCH "$work/disk.img" 1440 >/dev/null
mcopy -s -i "$work/disk.img" "$work/files/"* ::
free=$(mdir -i "$work/disk.img" :: | awk '/bytes free/ {sub(/bytes free.*/, ""); gsub(/ /, ""); print}')
[ "${free:-0}" -gt 16384 ] || { echo "image_formats_bench.sh: cannot tell the image's free space ('$free')" >&2; exit 1; }
head -c "$((free - 16384))" /dev/urandom >"$work/FILL.BIN"
mcopy -i "$work/disk.img" "$work/FILL.BIN" ::
dsktrans -itype raw -otype imd "$work/disk.img" "$work/disk.imd" >/dev/null
dsktrans -itype raw -otype tele "$work/disk.img" "$work/disk.td0" >/dev/null
forms="img imd td0 cqm img.gz img.xz zip"
if [ -x "$build/bench/teledisk_advanced_writer" ]; then
  "$build/bench/teledisk_advanced_writer" "$work/disk.td0" "$work/disk.adv.td0"
  forms="img imd td0 adv.td0 cqm img.gz img.xz zip"
fi
dsktrans -itype raw -otype copyqm "$work/disk.img" "$work/disk.cqm" >/dev/null
gzip -c "$work/disk.img" >"$work/disk.img.gz"
xz -c "$work/disk.img" >"$work/disk.img.xz"
(cd "$work" && zip -q disk.zip disk.img)
logo=$top/data/MYLOGO.TXT
per_disk() { echo "($2 - $1) * 1000 / $count" | bc -l; }
median() { tr ' ' '\n' | sort -g | awk 'NF {v[++n] = $1} END {if (n) print v[int((n + 1) / 2)]}'; }
for form in $forms; do
  mkdir "$work/$form"
  for i in $(seq 1 "$count"); do cp "$work/disk.$form" "$work/$form/d$i.$form"; done
done
(cd "$work/img" && zip -q ../box.zip ./*.img)
# One batch of every form in each round, the raw disks first: each ratio is
# the median of the rounds' ratios to the raw disks of the same round.
batch() {  # batch NAME DISKS...: ms a disk
  local name=$1 start
  shift
  start=$(now)
  "$build/zeb" batch --jobs=1 --logo="$logo" --stock=4 --kind=1 --printer="file:$work/$name.prn" "$@" >/dev/null 2>&1
  per_disk "$start" "$(now)"
}
declare -A times ratios
gunzip_times=
for round in $(seq 1 "$rounds"); do
  start=$(now)
  for i in $(seq 1 "$count"); do gzip -dc "$work/disk.img.gz" >/dev/null; done
  gunzip=$(per_disk "$start" "$(now)")
  gunzip_times="$gunzip_times $gunzip"
  raw=
  for form in $forms box.zip; do
    if [ "$form" = box.zip ]; then ms=$(batch box "$work/box.zip"); else ms=$(batch "$form" "$work/$form"/*); fi
    raw=${raw:-$ms}
    times[$form]="${times[$form]:-} $ms"
    case $form in
      imd | td0 | adv.td0 | cqm) ratio=$(echo "$ms / $raw" | bc -l) ;;
      img.gz | zip | box.zip) ratio=$(echo "$ms / (2 * $raw + $gunzip)" | bc -l) ;;
      *) ratio= ;;
    esac
    ratios[$form]="${ratios[$form]:-} $ratio"
    cmp -s "$work/img.prn" "$work/${form%.zip}.prn" || echo "DIFFERENT: $form"
  done
done
echo "$count full disks of 1.44 MB (750 files) in each form, zeb batch --jobs=1, ms a disk;"
echo "medians of $rounds rounds ($(nproc) processors, load $(cut -d' ' -f1 /proc/loadavg))"
printf '%-8s %7.2f ms (gzip -dc of the image, the reference)\n' "gzip -dc" "$(echo "$gunzip_times" | median)"
for form in $forms box.zip; do
  ms=$(echo "${times[$form]}" | median)
  ratio=$(echo "${ratios[$form]}" | median)
  case $form in
    imd | td0 | adv.td0 | cqm) goal=$(printf '%5.1fx raw (goal 8x; rounds:%s)' "$ratio" "$(printf ' %.1f' ${ratios[$form]})") ;;
    img.gz | zip | box.zip) goal=$(printf '%5.2fx (2 raw + gzip -dc) (goal 1x)' "$ratio") ;;
    *) goal= ;;
  esac
  printf '%-8s %7.2f ms %s\n' "$form" "$ms" "$goal"
done
