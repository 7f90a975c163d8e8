#!/usr/bin/env bash
# Times zeb batch over the same 1.44 MB disk kept in each form it reads:
# raw, ImageDisk, TeleDisk, CopyQM (through libdsk in zeb-image-reader),
# gzip, xz and zip, as whole processes on one thread.
#   bench/image_formats_bench.sh BUILD-DIR [IMAGES]
. "$(dirname "$0")/common.sh" "image_formats_bench.sh BUILD-DIR [IMAGES]" "$@"
count=${2:-200}
mkdir -p "$work/files/SUB"
for i in $(seq 1 20); do head -c $((i * 2000)) /dev/urandom > "$work/files/FILE$i.DAT"; done
for i in $(seq 1 10); do echo "note $i" > "$work/files/SUB/NOTE$i.TXT"; done
mkfs.fat -C -n BENCH "$work/disk.img" 1440 >/dev/null
mcopy -s -i "$work/disk.img" "$work/files/"* ::
dsktrans -itype raw -otype imd "$work/disk.img" "$work/disk.imd" >/dev/null
dsktrans -itype raw -otype tele "$work/disk.img" "$work/disk.td0" >/dev/null
dsktrans -itype raw -otype copyqm "$work/disk.img" "$work/disk.cqm" >/dev/null
gzip -c "$work/disk.img" > "$work/disk.img.gz"
xz -c "$work/disk.img" > "$work/disk.img.xz"
(cd "$work" && zip -q disk.zip disk.img)
logo=$top/data/MYLOGO.TXT
echo "$count disks of 1.44 MB in each form, 30 files each, zeb batch --jobs=1"
reference=
for form in img imd td0 cqm img.gz img.xz zip; do
  mkdir "$work/$form"
  for i in $(seq 1 "$count"); do cp "$work/disk.$form" "$work/$form/d$i.$form"; done
  start=$(now)
  "$build/zeb" batch --jobs=1 --logo="$logo" --stock=4 --kind=1 --printer="file:$work/$form.prn" \
    "$work/$form"/* >/dev/null 2>&1
  end=$(now)
  printf '%-8s %7.2f ms a disk\n' "$form" "$(echo "($end - $start) * 1000 / $count" | bc -l)"
  reference=${reference:-$work/$form.prn}
  cmp -s "$reference" "$work/$form.prn" || echo "DIFFERENT: $form"
done
