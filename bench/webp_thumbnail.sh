#!/bin/sh
# A 256-pixel-wide thumbnail of a 12-megapixel (4000 x 3000) WebP photo as whole processes:
# `qvx convert` (libwebp's scaled decoding at an eighth, then the drawing's reduction) against
# vipsthumbnail (libwebp's shrink-on-load). Prints hyperfine's times and the ratio.
#
#   bench/webp_thumbnail.sh BUILD_DIR
#
# BUILD_DIR holds bin/qvx and bin/make_photos (the photo is made there in a temporary folder
# and removed at the end). Needs hyperfine and libvips-tools.
set -eu

build=${1:?usage: bench/webp_thumbnail.sh BUILD_DIR}
runs=${RUNS:-20}
for tool in hyperfine vipsthumbnail python3; do
  command -v "$tool" >/dev/null || { echo "webp_thumbnail.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make_photos" "$work"
echo "photo: 4000x3000 WebP, $(wc -c < "$work/photo.webp") bytes"

hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n qvx "$build/bin/qvx convert $work/photo.webp $work/qvx.jpg --size 256x192" \
  -n vipsthumbnail "vipsthumbnail $work/photo.webp -s 256 -o $work/vips.jpg" >/dev/null

python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
q, v = r["qvx"], r["vipsthumbnail"]
for name, x in (("qvx", q), ("vipsthumbnail", v)):
    print(f"{name:14s} mean {x['mean']*1e3:7.1f} ms  min {x['min']*1e3:7.1f} ms")
print(f"qvx / vipsthumbnail: {q['mean'] / v['mean']:.2f} (mean), {q['min'] / v['min']:.2f} (min)")
PY
