#!/usr/bin/env bash
# qvcheck run for real: our character passes (files given, and found beside the model),
# the broken character made for the tests reports each of its faults with file and line,
# warnings fail only with --strict, and wrong command lines give 64.
# Usage: qvcheck_test.sh <qvcheck> <character dir> <fixtures> <work dir>
set -uo pipefail
check=$(realpath "$1") girl=$2 fixtures=$3 workdir=$(realpath -m "$4")
rm -rf "$workdir" && mkdir -p "$workdir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() {
  local want=$1; shift
  "$check" "$@" >"$workdir/out.txt" 2>"$workdir/err.txt"
  local got=$?
  [ "$got" -eq "$want" ] || fail "qvcheck $* ended with $got, expected $want: $(cat "$workdir/out.txt" "$workdir/err.txt")"
  return 0
}

run 0 --help
grep -q '^Usage: qvcheck' "$workdir/out.txt" || fail "--help prints no usage"
run 64
run 64 "$girl/girl_setup.qvc"
run 64 "$girl/girl.mqo" "$girl/girl_setup.qvc" "$girl/girl_setup.qvc"
run 64 "$girl/girl.mqo" "$girl/girl_face.png"

run 0 "$girl/girl.mqo" "$girl/girl_setup.qvc" "$girl/walk.qvm" "$girl/punch2.qvm" "$girl/kick2.qvm"
grep -q 'and 3 motions fit together$' "$workdir/out.txt" || fail "our character: $(cat "$workdir/out.txt")"
run 0 --strict "$girl/girl.mqo"
grep -q "girl_setup.qvc and 3 motions fit together" "$workdir/out.txt" || fail "beside the model: $(cat "$workdir/out.txt")"

# Warnings alone: nothing wrong unless --strict.
run 0 "$girl/girl.mqo" "$girl/girl_setup.qvc" "$fixtures/hips-only.qvm"
grep -q 'object 2 "chest" has no keys in this motion' "$workdir/out.txt" || fail "no warning: $(cat "$workdir/out.txt")"
grep -q ': 0 errors, 16 warnings$' "$workdir/out.txt" || fail "summary: $(tail -n1 "$workdir/out.txt")"
run 1 --strict "$girl/girl.mqo" "$girl/girl_setup.qvc" "$fixtures/hips-only.qvm"

# The broken character: every fault on its own line with file and line.
b=$fixtures/broken-character
run 1 -q "$b/broken.mqo" "$b/broken.qvc" "$b/broken.qvm" "$b/cut-short.qvm"
expected=(
  "broken.mqo:64: error: object 3 \"arm_l\" cannot be read: a face names a vertex the object does not have"
  "broken.mqo:81: warning: object 4 \"arm_r\" uses material 9 but the file has 3"
  "broken.mqo:5: error: texture \"missing.png\" is missing"
  "broken.mqo:6: error: texture \"not-an-image.bmp\" cannot be read"
  "broken.qvc:4: error: object 2 \"head\" is given itself as parent"
  "broken.qvc:7: error: parent row 7,1 names a joint outside the table"
  "broken.qvc:8: warning: a second parent row for object 1 \"body\""
  "broken.qvc:5: error: parents form a cycle (joints 3, 4)"
  "broken.qvc: error: object 2 \"head\" has no parent row"
  "broken.qvc:13: error: 3 pivot rows for 5 joints"
  "broken.qvm:22: error: a block beyond the character's 5 objects"
  "broken.qvm:8: error: the key's quaternion has length 0.5000, not 1"
  "broken.qvm:9: error: span 0"
  "broken.qvm:10: error: the key's quaternion has the opposite sign of the key before"
  "broken.qvm:11: error: interpolation type 9 is unknown"
  "broken.qvm:13: error: the block labelled \"arm_l\" moves object 2 \"head\""
  "broken.qvm:16: warning: the block labelled \"nothing\" names no object"
  "broken.qvm:20: error: span -2"
  "cut-short.qvm:8: error: a key line needs 9 comma-separated fields"
)
for line in "${expected[@]}"; do
  grep -qF "$b/$line" "$workdir/out.txt" || fail "not reported: $line"
done
[ "$(wc -l <"$workdir/out.txt")" -eq "${#expected[@]}" ] || fail "$(wc -l <"$workdir/out.txt") lines for ${#expected[@]} faults: $(cat "$workdir/out.txt")"
# Fields that are not numbers: loading reads them as 0 (or as the number they begin with);
# the check names each of them, so it never says the files fit together.
n=$fixtures/not-numbers
run 1 -q "$n/box.mqo" "$n/box.qvc" "$n/box.qvm"
expected=(
  "box.qvc:3: error: the field \"x\" is not a number: it reads as 0"
  "box.qvc:7: error: the field \"abc\" is not a number: it reads as 0"
  "box.qvc:7: error: the field \"zz\" is not a number: it reads as 0"
  "box.qvm:3: error: the field \"eight\" is not a number: it reads as 0"
  "box.qvm:3: error: span 0"
  "box.qvm:8: error: the field \"4x\" is not a number: it reads as the number it begins with"
)
for line in "${expected[@]}"; do
  grep -qF "$n/$line" "$workdir/out.txt" || fail "not reported: $line"
done
[ "$(wc -l <"$workdir/out.txt")" -eq "${#expected[@]}" ] || fail "$(wc -l <"$workdir/out.txt") lines for ${#expected[@]} faults: $(cat "$workdir/out.txt")"

# Without a joint setup the files are not said to fit together.
cp "$n/box.mqo" "$n/checker.png" "$workdir/"
run 0 "$workdir/box.mqo"
grep -q 'box.mqo: warning: no joint setup' "$workdir/out.txt" || fail "no setup: $(cat "$workdir/out.txt")"
! grep -q 'fit together' "$workdir/out.txt" || fail "no setup, yet: $(cat "$workdir/out.txt")"

run 1 "$workdir/no-such-model.mqo"
grep -q 'no-such-model.mqo: error: cannot open the file' "$workdir/out.txt" || fail "a missing model: $(cat "$workdir/out.txt")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "qvcheck: all cases pass"
