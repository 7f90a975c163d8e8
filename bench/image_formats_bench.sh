#!/usr/bin/env bash
# Times zeb batch --jobs=1 over the same full 1.44 MB disk (750 small files,
# the rest of its space one file, so that every sector holds data) kept in
# each form it reads: raw, ImageDisk, TeleDisk, CopyQM (through libdsk in
# zeb-image-reader), gzip, xz and zip, beside `gzip -dc` of the image in the
# same run, and then all the raw disks in one zip. The goals: the libdsk
# forms within 8x of raw, gzip and zip within 2x raw plus gzip -dc.
#   bench/image_formats_bench.sh BUILD-DIR [IMAGES]
. "$(dirname "$0")/common.sh" "image_formats_bench.sh BUILD-DIR [IMAGES]" "$@"
count=${2:-200}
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
dsktrans -itype raw -otype copyqm "$work/disk.img" "$work/disk.cqm" >/dev/null
gzip -c "$work/disk.img" >"$work/disk.img.gz"
xz -c "$work/disk.img" >"$work/disk.img.xz"
(cd "$work" && zip -q disk.zip disk.img)
logo=$top/data/MYLOGO.TXT
per_disk() { echo "($2 - $1) * 1000 / $count" | bc -l; }
echo "$count full disks of 1.44 MB (750 files) in each form, zeb batch --jobs=1, ms a disk"
start=$(now)
for i in $(seq 1 "$count"); do gzip -dc "$work/disk.img.gz" >/dev/null; done
gunzip_ms=$(per_disk "$start" "$(now)")
printf '%-8s %7.2f ms (gzip -dc of the image, the reference)\n' "gzip -dc" "$gunzip_ms"
raw_ms=
reference=
for form in img imd td0 cqm img.gz img.xz zip; do
  mkdir "$work/$form"
  for i in $(seq 1 "$count"); do cp "$work/disk.$form" "$work/$form/d$i.$form"; done
  start=$(now)
  "$build/zeb" batch --jobs=1 --logo="$logo" --stock=4 --kind=1 --printer="file:$work/$form.prn" \
    "$work/$form"/* >/dev/null 2>&1
  ms=$(per_disk "$start" "$(now)")
  raw_ms=${raw_ms:-$ms}
  case $form in
    imd | td0 | cqm) goal=$(printf '%5.1fx raw (goal 8x)' "$(echo "$ms / $raw_ms" | bc -l)") ;;
    img.gz | zip) goal=$(printf '%5.2fx (2 raw + gzip -dc) (goal 1x)' "$(echo "$ms / (2 * $raw_ms + $gunzip_ms)" | bc -l)") ;;
    *) goal= ;;
  esac
  printf '%-8s %7.2f ms %s\n' "$form" "$ms" "$goal"
  reference=${reference:-$work/$form.prn}
  cmp -s "$reference" "$work/$form.prn" || echo "DIFFERENT: $form"
done
# All the disks in one zip: each member is read on from the one before, so
# that a disk costs what it does in a zip of its own.
(cd "$work/img" && zip -q ../box.zip ./*.img)
start=$(now)
"$build/zeb" batch --jobs=1 --logo="$logo" --stock=4 --kind=1 --printer="file:$work/box.prn" \
  "$work/box.zip" >/dev/null 2>&1
ms=$(per_disk "$start" "$(now)")
printf '%-8s %7.2f ms %5.2fx (2 raw + gzip -dc) (goal 1x)\n' "box.zip" "$ms" \
  "$(echo "$ms / (2 * $raw_ms + $gunzip_ms)" | bc -l)"
cmp -s "$reference" "$work/box.prn" || echo "DIFFERENT: box.zip"
