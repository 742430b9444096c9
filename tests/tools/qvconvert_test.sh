#!/usr/bin/env bash
# qvconvert run for real: every pair of a readable format and a writable one (read back
# where the written format has a reader), the load report with reason and line, the exit
# codes, and an existing OUT left as it was when writing fails.
# Usage: qvconvert_test.sh <qvconvert> <character.mqo> <fixture root> <work dir>
set -uo pipefail
convert=$(realpath "$1") girl=$2 root=$3 workdir=$(realpath -m "$4")
fixtures=$root/tools
rm -rf "$workdir" && mkdir -p "$workdir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run <expected status> <arguments...>: output in $workdir/out.txt and err.txt
run() {
  local want=$1; shift
  "$convert" "$@" >"$workdir/out.txt" 2>"$workdir/err.txt"
  local got=$?
  [ "$got" -eq "$want" ] || fail "qvconvert $* ended with $got, expected $want: $(cat "$workdir/out.txt" "$workdir/err.txt")"
  return 0
}
# The faces (and vertices) of the last report line that has counts.
faces() { grep -Eo '[0-9]+ faces?' "$1" | tail -n1 | cut -d' ' -f1; }

run 0 --help
grep -q '^Usage: qvconvert' "$workdir/out.txt" || fail "--help prints no usage"
run 64
run 64 only-one-file.mqo
run 64 --no-such-option a.mqo b.stl
run 64 --merge 2 "$girl" "$workdir/x.stl"

# Every pair: the readable inputs into every writer's extension; what is written is read
# back when its format has a reader, with the same faces.
# One file of every format with a reader (the formats without a writer of ours from the
# fuzz seeds, which are small files of each).
seeds=$root/../fuzz/corpus
inputs=("$girl" "$fixtures/textured-box.mqo" "$fixtures/boxes-in-a-row.mqo" "$root/x/two-bones.x"
        "$root/stl/two-quads.stl" "$seeds/stl/binary-solid-header.stl" "$root/dxf/two-triangles-flag0.dxf"
        "$root/vrml/two-triangles-material.wrl" "$seeds/smf/two-triangles.smf" "$seeds/hrc/quad.hrc"
        "$seeds/3dc/two-groups.3dc")
outputs=(mqo wrl vrml stl dxf)
for input in "${inputs[@]}"; do
  for extension in "${outputs[@]}"; do
    name=$(basename "$input")-to.$extension
    run 0 "$input" "$workdir/$name"
    [ -s "$workdir/$name" ] || { fail "$name not written"; continue; }
    written=$(faces "$workdir/out.txt")
    read_faces=$(grep -Eo '[0-9]+ faces?' "$workdir/out.txt" | head -n1 | cut -d' ' -f1)
    [ "$written" = "$read_faces" ] || fail "$name: read $read_faces faces, wrote $written"
    "$convert" "$workdir/$name" "$workdir/back.mqo" >"$workdir/back.txt" 2>&1
    status=$?
    if grep -q 'there is no reader' "$workdir/back.txt"; then continue; fi
    [ "$status" -eq 0 ] || { fail "$name cannot be read back: $(cat "$workdir/back.txt")"; continue; }
    # The Metasequoia reader cuts quadrilaterals into triangles, and STL holds triangles only.
    expected=$written
    case $extension in
      mqo | stl) grep -q '(quadrilaterals)$' "$workdir/out.txt" && expected=$((written * 2)) ;;
    esac
    [ "$(faces "$workdir/back.txt")" = "$expected" ] || fail "$name read back with $(faces "$workdir/back.txt") faces, expected $expected"
    echo "$name: $written faces, read back"
  done
done

# The DXF triangle flag: with it a triangle has no fourth corner.
run 0 "$fixtures/textured-box.mqo" "$workdir/quads.dxf"
grep -q '^ 13$' "$workdir/quads.dxf" || fail "a DXF triangle without the flag has no fourth corner"
run 0 --dxf-triangles "$fixtures/textured-box.mqo" "$workdir/triangles.dxf"
grep -q '^ 13$' "$workdir/triangles.dxf" && fail "--dxf-triangles still writes a fourth corner"

# Quiet: nothing on success.
run 0 -q "$fixtures/textured-box.mqo" "$workdir/quiet.stl"
[ -s "$workdir/out.txt" ] && fail "-q printed: $(cat "$workdir/out.txt")"

# Unreadable inputs: status 1, the reason and the line on standard error.
run 1 "$root/mqo/vertex-count-mismatch.mqo" "$workdir/never.stl"
grep -Eq 'vertex-count-mismatch.mqo:12: error: could not read as Metasequoia: the vertex chunk declares 8 vertices and holds 7 \(object "box"\)' \
  "$workdir/err.txt" || fail "no reason with its line: $(cat "$workdir/err.txt")"
[ -e "$workdir/never.stl" ] && fail "a file was written for an unreadable input"
# The mesh readers tell their reason and line too: an STL loop without its "endloop"
# (line 3 opens the loop that line 6 opens again), and a DXF face whose y code is misplaced.
printf 'solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nouter loop\n' >"$workdir/broken.stl"
run 1 "$workdir/broken.stl" "$workdir/never.dxf"
grep -Fq 'broken.stl:6: error: could not read as STL: "outer loop" inside a loop: the "endloop" before it is missing' \
  "$workdir/err.txt" || fail "no STL reason with its line: $(cat "$workdir/err.txt")"
printf '  0\n3DFACE\n 10\n0\n 21\n0\n 30\n0\n  0\nEOF\n' >"$workdir/broken.dxf"
run 1 "$workdir/broken.dxf" "$workdir/never.stl"
grep -Fq 'broken.dxf:5: error: could not read as DXF: group code 20 of the first 3DFACE is not two lines after the one before' \
  "$workdir/err.txt" || fail "no DXF reason with its line: $(cat "$workdir/err.txt")"
[ -e "$workdir/never.dxf" ] && fail "a file was written for an unreadable input"
run 1 "$workdir/no-such-file.mqo" "$workdir/never.stl"
grep -q 'cannot open the file' "$workdir/err.txt" || fail "a missing input is not reported: $(cat "$workdir/err.txt")"
printf 'just some text\n' >"$workdir/notes.txt"
run 1 "$workdir/notes.txt" "$workdir/never.stl"
grep -q 'not a kind of file these programs read' "$workdir/err.txt" || fail "an unknown kind is not reported"

# Unwritable outputs: status 2.
run 2 "$girl" "$workdir/out.unknown"
run 2 "$girl" "$workdir/no-such-folder/out.stl"
[ -e "$workdir/no-such-folder" ] && fail "a folder was made"
mkdir -p "$workdir/a-folder.stl"
run 2 "$girl" "$workdir/a-folder.stl"
[ -d "$workdir/a-folder.stl" ] || fail "the folder named like the output is gone"
# A write that fails half-way (the file size limit is reached) leaves an existing OUT as
# it was and no temporary file behind.
mkdir -p "$workdir/limited" && printf 'the old content\n' >"$workdir/limited/out.stl"
(trap '' XFSZ; ulimit -f 8; "$convert" "$girl" "$workdir/limited/out.stl" >"$workdir/out.txt" 2>"$workdir/err.txt")
status=$?
[ "$status" -eq 2 ] || fail "a failed write ended with $status, expected 2"
[ "$(cat "$workdir/limited/out.stl")" = "the old content" ] || fail "a failed write changed the existing OUT"
[ "$(ls "$workdir/limited" | wc -l)" -eq 1 ] || fail "a failed write left files behind: $(ls "$workdir/limited")"
grep -q 'could not write the file as STL' "$workdir/err.txt" || fail "the failed write is not reported"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "qvconvert: all cases pass"
