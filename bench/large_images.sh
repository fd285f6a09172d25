#!/bin/sh
# The encoded-data roads on large photos, as whole `qvx convert` processes: JPEG photos of 2, 12
# and 48 megapixels converted to PNG, GIF, TIFF with LZW, TIFF with JPEG and BMP, by qvx on one
# thread (QVX_THREADS=1) and on all, and by ImageMagick's convert and vips on the same files in
# the same run. Prints, per road and size, each command's mean time per megapixel (hyperfine),
# qvx's ratio to ImageMagick and to vips, its file size against ImageMagick's, and its peak
# resident size (/usr/bin/time -f %M) as a multiple of the decoded bitmap (4 bytes a pixel).
#
#   bench/large_images.sh QVX_BINARY [SOURCE_PHOTO]
#
# The photos are made in a temporary folder from SOURCE_PHOTO (default: the corpus's
# jpeg/flower.jpg), upscaled with Lanczos and given Gaussian noise so that they code like a
# camera's (quality 90, 4:2:0), and removed at the end. RUNS (default 3) runs a command;
# WARMUP (default 1) unmeasured runs first; SIZES (default "1888x1062 4608x2592 9216x5184") the photos; ROADS (default "png gif lzw jpeg
# bmp") the roads, of "png gif bmp jpg tiff lzw jpeg" (jpg: JPEG data; tiff: uncompressed
# TIFF; lzw and jpeg: TIFF with LZW or JPEG). PEAKS_ONLY=1 measures only qvx's peak resident
# size on each road (no timing, no other tool; all seven roads unless ROADS says). Needs
# hyperfine, imagemagick and libvips-tools (apt-get install hyperfine imagemagick
# libvips-tools).
set -eu

qvx=${1:?usage: bench/large_images.sh QVX_BINARY [SOURCE_PHOTO]}
here=$(cd "$(dirname "$0")" && pwd)
source_photo=${2:-${QVX_CORPUS:-$here/../../shared/corpus}/jpeg/flower.jpg}
runs=${RUNS:-3}
sizes=${SIZES:-1888x1062 4608x2592 9216x5184}
peaks_only=${PEAKS_ONLY:-0}
if [ "$peaks_only" = 1 ]; then roads=${ROADS:-png gif bmp jpg tiff lzw jpeg}; else roads=${ROADS:-png gif lzw jpeg bmp}; fi
# ImageMagick's own convert, not a wrapper script in front of it.
im=$(command -v /usr/bin/convert || command -v convert)
for tool in hyperfine vips "$im" /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "large_images.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The commands of a road: qvx's options and extension, ImageMagick's, vips's (empty: none).
road() {
  case $1 in
    png) ext=png; q_opts=; im_opts=; vips_cmd="vips copy IN OUT.png" ;;
    gif) ext=gif; q_opts=; im_opts=; vips_cmd="vips copy IN OUT.gif" ;;
    lzw) ext=tif; q_opts="--tiff-compression lzw"; im_opts="-compress lzw -define tiff:predictor=2"
         vips_cmd="vips tiffsave IN OUT.tif --compression lzw --predictor horizontal" ;;
    jpeg) ext=tif; q_opts="--tiff-compression jpeg --quality 0.75"
          im_opts="-compress jpeg -quality 75"
          vips_cmd="vips tiffsave IN OUT.tif --compression jpeg --Q 75" ;;
    bmp) ext=bmp; q_opts=; im_opts=; vips_cmd= ;;
    jpg) ext=jpg; q_opts=; im_opts="-quality 100"; vips_cmd="vips copy IN OUT.jpg[Q=100]" ;;
    tiff) ext=tif; q_opts=; im_opts="-compress none"; vips_cmd="vips tiffsave IN OUT.tif" ;;
  esac
}

peak_rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

for size in $sizes; do
  photo=$work/photo-$size.jpg
  "$im" "$source_photo" -filter Lanczos -resize "$size!" -attenuate 0.6 +noise Gaussian \
    -sampling-factor 2x2 -quality 90 "$photo"
  for r in $roads; do
    road "$r"
    out=$work/out-$size-$r
    if [ "$peaks_only" = 1 ]; then
      # shellcheck disable=SC2086  # the options are word lists
      peak_rss $qvx convert "$photo" "$out.rss.$ext" $q_opts >"$work/rss-$size-$r"
      continue
    fi
    set -- -n "qvx 1 thread" "env QVX_THREADS=1 $qvx convert $photo $out.qvx1.$ext $q_opts" \
      -n "qvx" "$qvx convert $photo $out.qvx.$ext $q_opts" \
      -n "ImageMagick" "$im $photo $im_opts $out.im.$ext"
    if [ -n "$vips_cmd" ]; then
      set -- "$@" -n vips "$(echo "$vips_cmd" | sed "s|IN|$photo|; s|OUT|$out.vips|")"
    fi
    hyperfine -N --warmup "${WARMUP:-1}" --runs "$runs" --export-json "$work/t-$size-$r.json" "$@" >/dev/null
    # shellcheck disable=SC2086  # the options are word lists
    peak_rss $qvx convert "$photo" "$out.rss.$ext" $q_opts >"$work/rss-$size-$r"
    stat -c %s "$out.qvx.$ext" "$out.im.$ext" >"$work/bytes-$size-$r"
  done
done

python3 - "$work" "$sizes" "$roads" "$peaks_only" <<'PY'
import json, sys
work, sizes, roads = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
if sys.argv[4] == "1":
    print("| road | MP | peak / bitmap |")
    print("|---|---|---|")
    for r in roads:
        for s in sizes:
            w, h = map(int, s.split("x"))
            rss = int(open(f"{work}/rss-{s}-{r}").read()) * 1024
            print(f"| {r} | {w * h / 1e6:.1f} | {rss / (w * h * 4):.2f} |")
    sys.exit(0)
print("| road | MP | qvx 1 thread | qvx | ImageMagick | vips | qvx / IM | qvx / vips "
      "| bytes / IM | peak / bitmap |")
print("|---|---|---|---|---|---|---|---|---|---|")
for r in roads:
    for s in sizes:
        w, h = map(int, s.split("x"))
        mp = w * h / 1e6
        t = {x["command"]: x["mean"] for x in json.load(open(f"{work}/t-{s}-{r}.json"))["results"]}
        per = lambda n: f"{t[n] / mp * 1000:.0f}" if n in t else "—"
        q, im, vips = t["qvx"], t["ImageMagick"], t.get("vips")
        qb, ib = map(int, open(f"{work}/bytes-{s}-{r}").read().split())
        rss = int(open(f"{work}/rss-{s}-{r}").read()) * 1024
        print(f"| {r} | {mp:.1f} | {per('qvx 1 thread')} | {per('qvx')} | {per('ImageMagick')} "
              f"| {per('vips')} | {q / im:.2f} | {q / vips:.2f} | " if vips else
              f"| {r} | {mp:.1f} | {per('qvx 1 thread')} | {per('qvx')} | {per('ImageMagick')} "
              f"| — | {q / im:.2f} | — | ", end="")
        print(f"{qb / ib:.3f} | {rss / (w * h * 4):.2f} |")
print("\ntimes in ms per megapixel (hyperfine means)")
PY
