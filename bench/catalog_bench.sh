#!/usr/bin/env bash
# Times zeb batch and zeb catalog over 1000 generated 1.44 MB images, with
# one thread and with the default pool, as whole processes, beside
# `mdir -/` over the same images.
#   bench/catalog_bench.sh BUILD-DIR [IMAGES]
. "$(dirname "$0")/common.sh" "catalog_bench.sh BUILD-DIR [IMAGES]" "$@"
count=${2:-1000}
for dir in SRC DOCS "Long Names"; do mkdir -p "$work/files/$dir"; done
for i in $(seq 1 12); do head -c $((i * 3000)) /dev/urandom > "$work/files/FILE$i.DAT"; done
for i in $(seq 1 6); do
  echo "note $i" > "$work/files/DOCS/NOTE$i.TXT"
  echo "x" > "$work/files/SRC/M$i.C"
  echo "letter $i" > "$work/files/Long Names/A letter of some length $i.txt"
done
mkfs.fat -C -n TEMPLATE "$work/template.img" 1440 >/dev/null
mcopy -s -i "$work/template.img" "$work/files/"* ::
images=()
for i in $(seq 1 "$count"); do
  cp "$work/template.img" "$work/disk$i.img"
  mlabel -i "$work/disk$i.img" "::DISK$i"
  images+=("$work/disk$i.img")
done
seconds() { echo "$2 - $1" | bc; }
run() {  # run LABEL COMMAND...: times the command, prints the label and seconds
  local start end
  start=$(now)
  "${@:2}" >/dev/null 2>&1 || [ $? -eq 1 ]
  end=$(now)
  printf '%-52s %6.2f s\n' "$1" "$(seconds "$start" "$end")"
}
cores=$(nproc)
logo=$top/data/MYLOGO.TXT
echo "$count images of 1.44 MB, 30 files each; $cores processors"
run "zeb batch --jobs=1 (labels + catalogue)" "$build/zeb" batch --jobs=1 --logo="$logo" --stock=4 --kind=1 \
  --printer="file:$work/one.prn" --catalog="$work/one.csv" "${images[@]}"
run "zeb batch (default: $cores jobs)" "$build/zeb" batch --logo="$logo" --stock=4 --kind=1 \
  --printer="file:$work/many.prn" --catalog="$work/many.csv" "${images[@]}"
run "zeb catalog --jobs=1" "$build/zeb" catalog --jobs=1 --catalog="$work/c-one.csv" "${images[@]}"
run "zeb catalog (default: $cores jobs)" "$build/zeb" catalog --catalog="$work/c-many.csv" "${images[@]}"
mdir_all() { for image in "${images[@]}"; do mdir -/ -i "$image" >/dev/null; done; }
run "mdir -/ over the same images, one after another" mdir_all
for pair in "one.prn many.prn" "one.csv many.csv" "one-disks.csv many-disks.csv" "c-one.csv c-many.csv"; do
  set -- $pair
  cmp -s "$work/$1" "$work/$2" || echo "DIFFERENT: $1 $2"
done
echo "files catalogued: $(($(wc -l < "$work/c-one.csv") - 1))"
