#!/usr/bin/env bash
# Faces without a material draw in the programs' plain colour whatever format they come
# from: a flat square written by qvconvert as Metasequoia (no material chunk, every face
# material -1) renders like the same square written as VRML (no appearance), not black.
# Usage: plain_colour_test.sh <qvconvert> <qvrender> <png_probe> <work dir>
set -uo pipefail
convert=$1 render=$2 probe=$3 workdir=$(realpath -m "$4")
rm -rf "$workdir" && mkdir -p "$workdir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One square 3DFACE in the plane z = 0.
printf '  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n  8\n0\n 10\n-1\n 20\n-1\n 30\n0\n 11\n1\n 21\n-1\n 31\n0\n 12\n1\n 22\n1\n 32\n0\n 13\n-1\n 23\n1\n 33\n0\n  0\nENDSEC\n  0\nEOF\n' \
  >"$workdir/square.dxf"
declare -A colour
for extension in mqo wrl; do
  "$convert" -q "$workdir/square.dxf" "$workdir/square.$extension" || { fail "qvconvert to .$extension failed"; continue; }
  "$render" -q "$workdir/square.$extension" --size 64x64 -o "$workdir/$extension.png" ||
    { fail "qvrender square.$extension failed"; continue; }
  colour[$extension]=$("$probe" colour "$workdir/$extension.png" 32 32)
  echo "square.$extension: centre $(printf '%s' "${colour[$extension]}")"
done
grep -q 'M(-1)' "$workdir/square.mqo" || fail "the written square has a material: $(cat "$workdir/square.mqo")"

read -r r g b <<<"${colour[mqo]:-0 0 0}"
read -r vr vg vb <<<"${colour[wrl]:-0 0 0}"
# The white background would pass the comparison too: the square must be there.
[ "$vr" -lt 245 ] || fail "the VRML square is not drawn at the centre (${colour[wrl]:-})"
[ $((r + g + b)) -gt 150 ] || fail "the Metasequoia square draws dark: $r $g $b"
for pair in "$r $vr" "$g $vg" "$b $vb"; do
  read -r a v <<<"$pair"
  [ $((a - v)) -le 3 ] && [ $((v - a)) -le 3 ] || fail "the Metasequoia square ($r $g $b) differs from the VRML one ($vr $vg $vb)"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "plain colour: all cases pass"
