#!/usr/bin/env bash
# Labels 200 generated 1.44 MB images into one PDF sheet file, as whole
# processes, beside `mdir -/` over the same images.
#   bench/batch_bench.sh BUILD-DIR
. "$(dirname "$0")/common.sh" "batch_bench.sh BUILD-DIR" "$@"
for dir in SRC DOCS; do mkdir -p "$work/files/$dir"; done
for i in $(seq 1 12); do head -c $((i * 3000)) /dev/urandom > "$work/files/FILE$i.DAT"; done
for i in $(seq 1 6); do echo "note $i" > "$work/files/DOCS/NOTE$i.TXT"; echo "x" > "$work/files/SRC/M$i.C"; done
mkfs.fat -C -n TEMPLATE "$work/template.img" 1440 >/dev/null
mcopy -s -i "$work/template.img" "$work/files/"* ::
images=()
for i in $(seq 1 200); do
  cp "$work/template.img" "$work/disk$i.img"
  mlabel -i "$work/disk$i.img" "::DISK$i"
  images+=("$work/disk$i.img")
done
start=$(now)
"$build/zeb" batch --logo="$top/data/MYLOGO.TXT" --stock=4 --kind=1 --printer="file:$work/labels.prn" \
  "${images[@]}" 2>/dev/null
render=$build/zeb-render; [ -x "$render" ] || render=$build/src/render/zeb-render
"$render" --layout=sheet --paper=a4 -o "$work/labels.pdf" "$work/labels.prn"
middle=$(now)
for image in "${images[@]}"; do mdir -/ -i "$image" >/dev/null; done
end=$(now)
pages=$(pdfinfo "$work/labels.pdf" 2>/dev/null | awk '/^Pages/ {print $2}')
printf 'zeb batch + zeb-render, 200 images -> one PDF sheet file (%s pages): %.2f s\n' "$pages" \
  "$(echo "$middle - $start" | bc)"
printf 'mdir -/ over the same 200 images: %.2f s\n' "$(echo "$end - $middle" | bc)"
