#!/usr/bin/env bash
# Files that are not plain model files or pictures: a pipe is refused with a reason and never
# waited on; a model file cut short says so; a picture is written in the format its name's
# extension gives.
# Usage: file_kinds_test.sh <qvconvert> <qvrender> <model file> <scratch folder>
set -uo pipefail
qvconvert=$1 qvrender=$2 model=$3 scratch=$4
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkfifo "$scratch/pipe.stl"
output=$(timeout 30 "$qvconvert" "$scratch/pipe.stl" "$scratch/out.wrl" 2>&1 </dev/null)
status=$?
[ "$status" -eq 1 ] || fail "a pipe as IN: status $status, expected 1 ($output)"
grep -q "not a regular file" <<<"$output" || fail "a pipe as IN: no reason given ($output)"

# A Metasequoia file without its last line reads, with a note that it may be cut short.
grep -v '^Eof' "$model" >"$scratch/cut.mqo"
output=$("$qvconvert" "$scratch/cut.mqo" "$scratch/cut.stl" 2>&1 </dev/null) || fail "a file without Eof: status $?"
grep -q "note: the file ends at line .* without its Eof line" <<<"$output" || fail "a file without Eof: no note ($output)"
output=$("$qvconvert" "$model" "$scratch/whole.stl" 2>&1 </dev/null) || fail "the whole file: status $?"
! grep -q "Eof" <<<"$output" || fail "the whole file: a note of a cut ($output)"

# The first bytes of each picture format.
for case in "png|89504e47" "bmp|424d" "jpg|ffd8ff" "jpeg|ffd8ff"; do
  extension=${case%%|*} magic=${case#*|}
  out="$scratch/picture.$extension"
  env -u DISPLAY "$qvrender" "$model" --size 32x32 -q -o "$out" </dev/null || { fail "-o $out: status $?"; continue; }
  head=$(head -c $(( ${#magic} / 2 )) "$out" | od -An -tx1 | tr -d ' \n')
  [ "$head" = "$magic" ] || fail "-o $out starts with $head, expected $magic"
done
[ "$failed" -eq 0 ] && echo "file kinds: all checks passed"
exit "$failed"
