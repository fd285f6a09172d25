#!/bin/sh
# The thumbnail pipeline as whole processes: a 6000 x 4000 (24-megapixel) photo JPEG to a
# 256-pixel JPEG with `qvx convert`, against vipsthumbnail, ImageMagick's convert -resize and
# djpeg -scale 1/8 (the floor: every coefficient entropy-decoded once); and the start-up of
# `qvx --help` against `djpeg -version`. Prints hyperfine's times, the ratios, the peak resident
# sizes (/usr/bin/time -f %M, the least of several runs) and the PSNR of qvx's result against
# ImageMagick's Lanczos reduction.
#
#   bench/thumbnail.sh QVX_BINARY [SOURCE_PHOTO]
#
# QVX_BINARY is a built qvx (for instance build/bin/qvx). The photo is made in a temporary
# folder from SOURCE_PHOTO (default: the corpus's jpeg/flower.jpg), upscaled with Lanczos and
# given Gaussian noise so that it codes like a camera's photo (about 8 MB at quality 90, 4:2:0),
# and removed at the end. DJPEG names the djpeg to run (default: the one on the PATH); qvx is an
# i386 program, so compare it with the i386 djpeg: `apt-get download libjpeg-turbo-progs:i386`
# and `dpkg -x` it into a folder of its own (installing it would replace the 64-bit one). Needs
# hyperfine, imagemagick and libvips-tools (apt-get install hyperfine imagemagick
# libvips-tools).
set -eu

qvx=${1:?usage: bench/thumbnail.sh QVX_BINARY [SOURCE_PHOTO]}
here=$(cd "$(dirname "$0")" && pwd)
source_photo=${2:-${QVX_CORPUS:-$here/../../shared/corpus}/jpeg/flower.jpg}
runs=${RUNS:-30}
# ImageMagick's own convert, not a wrapper script in front of it.
im=$(command -v /usr/bin/convert || command -v convert)
djpeg=${DJPEG:-djpeg}
for tool in hyperfine vipsthumbnail "$djpeg" compare "$im" /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "thumbnail.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big=$work/big.jpg
"$im" "$source_photo" -filter Lanczos -resize '6000x4000!' -attenuate 0.6 +noise Gaussian \
  -sampling-factor 2x2 -quality 90 "$big"
echo "photo: $(identify -format '%wx%h, %b, quality %Q' "$big")"

qvx_cmd="$qvx convert $big $work/qvx.jpg --size 256"
vips_cmd="vipsthumbnail $big -s 256 -o $work/vips.jpg"
im_cmd="$im $big -resize 256x $work/im.jpg"
djpeg_cmd="$djpeg -scale 1/8 -outfile $work/djpeg.ppm $big"

hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n qvx "$qvx_cmd" -n vipsthumbnail "$vips_cmd" -n convert "$im_cmd" -n djpeg "$djpeg_cmd" \
  -n "qvx --help" "$qvx --help" -n "djpeg -version" "$djpeg -version" >/dev/null

# Peak resident size in KiB: the least of five runs (the others only add noise).
peak_rss() {
  best=
  for _ in 1 2 3 4 5; do
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}
# shellcheck disable=SC2086  # the commands are word lists
{
  rss_qvx=$(peak_rss $qvx_cmd)
  rss_vips=$(peak_rss $vips_cmd)
  rss_im=$(peak_rss $im_cmd)
  rss_djpeg=$(peak_rss $djpeg_cmd)
}

# PSNR against ImageMagick's Lanczos result, kept at 16 bits (its own 8-bit output truncates,
# half a level darker on average): qvx's JPEG output; its PNG output, the same pipeline without
# the final JPEG coding; and, for the JPEG coding's share, ImageMagick's own JPEG output.
"$im" "$big" -filter Lanczos -resize 256x -depth 16 "$work/reference.png"
"$qvx" convert "$big" "$work/qvx.png" --size 256
psnr() { compare -metric PSNR "$1" "$work/reference.png" null: 2>&1 || true; }
psnr_jpeg=$(psnr "$work/qvx.jpg")
psnr_png=$(psnr "$work/qvx.png")
psnr_im=$(psnr "$work/im.jpg")

python3 - "$work/times.json" "$rss_qvx" "$rss_vips" "$rss_im" "$rss_djpeg" "$psnr_jpeg" \
  "$psnr_png" "$psnr_im" <<'EOF'
import json, sys
times = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss = dict(zip(["qvx", "vipsthumbnail", "convert", "djpeg"], map(int, sys.argv[2:6])))
q = times["qvx"]["mean"]
print("| command | mean ± σ (ms) | qvx / this | peak RSS (MiB) | qvx / this |")
print("|---|---|---|---|---|")
for name in ["qvx", "vipsthumbnail", "convert", "djpeg"]:
    t = times[name]
    print(f"| {name} | {t['mean'] * 1e3:.1f} ± {t['stddev'] * 1e3:.1f} | {q / t['mean']:.2f} "
          f"| {rss[name] / 1024:.1f} | {rss['qvx'] / rss[name]:.2f} |")
start, floor = times["qvx --help"]["mean"], times["djpeg -version"]["mean"]
print(f"\nstart-up: qvx --help {start * 1e3:.2f} ms, djpeg -version {floor * 1e3:.2f} ms "
      f"({start / floor:.2f} x)")
print(f"\nPSNR against ImageMagick's Lanczos (16-bit): qvx JPEG output {sys.argv[6]} dB, "
      f"qvx PNG output {sys.argv[7]} dB, ImageMagick's own JPEG output {sys.argv[8]} dB")
EOF
