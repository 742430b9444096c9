#!/usr/bin/env bash
# Every program on every fuzz seed and past finding (tests/fuzz/corpus/*, regressions/*):
# none may crash, and each ends with an exit status that means something: 0 or 1 for
# qvconvert, qvrender and qvcheck. A seed that is a texture is checked as the texture of a
# small model; joint setups and motions are checked against our character.
# Usage: seeds_test.sh <qvconvert> <qvrender> <qvcheck> <character dir> <work dir> <seed folders...>
set -uo pipefail
convert=$(realpath "$1") render=$(realpath "$2") check=$(realpath "$3") girl=$(realpath "$4")
workdir=$(realpath -m "$5")
shift 5
rm -rf "$workdir" && mkdir -p "$workdir" || exit 1
failures=0 runs=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect <allowed statuses> <command...>
expect() {
  local allowed=$1; shift
  "$@" >"$workdir/out.txt" 2>&1 </dev/null
  local status=$?
  runs=$((runs + 1))
  case " $allowed " in
    *" $status "*) ;;
    *) fail "$(basename "$1") ${*:2} ended with $status: $(tail -n3 "$workdir/out.txt")" ;;
  esac
}

for folder in "$@"; do
  found=0
  for seed in "$folder"/*/*; do
    [ -f "$seed" ] || continue
    found=1
    name=$(basename "$seed")
    extension=""
    [[ "$name" == *.* ]] && extension=${name##*.}
    expect "0 1" "$convert" "$seed" "$workdir/out.mqo"
    expect "0 1" "$render" -q "$seed" --size 64x64 -o "$workdir/out.png"
    case "$extension" in
      mqo) expect "0 1" "$check" "$seed" ;;
      qvc) expect "0 1" "$check" "$girl/girl.mqo" "$seed" ;;
      qvm) expect "0 1" "$check" "$girl/girl.mqo" "$girl/girl_setup.qvc" "$seed" ;;
      *)
        # Anything else is given to a model as its texture.
        rm -rf "$workdir/model" && mkdir -p "$workdir/model"
        texture=texture${extension:+.$extension}
        cp "$seed" "$workdir/model/$texture"
        printf '%s\n' "Metasequoia Document" "Format Text Ver 1.0" "Material 1 {" \
          "	\"m\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00) tex(\"$texture\")" \
          "}" "Object \"o\" {" "	vertex 3 {" "		0 0 0" "		1 0 0" "		0 1 0" "	}" "	face 1 {" \
          "		3 V(0 1 2) M(0) UV(0 0 1 0 0 1)" "	}" "}" "Eof" >"$workdir/model/model.mqo"
        expect "0 1" "$check" "$workdir/model/model.mqo"
        expect "0 1" "$render" -q "$workdir/model/model.mqo" --size 64x64 -o "$workdir/out.png"
        ;;
    esac
  done
  [ "$found" -eq 1 ] || fail "no seed in $folder"
done
echo "$runs runs"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "every program ended soundly on every seed"
