#!/usr/bin/env bash
# Open-ended fuzzing of every reader: builds the fuzz targets (clang, build-fuzz/) and runs
# each for a time budget, one after the other.
#   tools/fuzz.sh [seconds-per-target] [reader...]      (default 600 s, every reader)
# New inputs collect in build-fuzz/fuzz-work/<reader>/ (outside git) and are the starting
# point of the next run; inputs that crash, hang or allocate too much land in
# build-fuzz/fuzz-findings/. Prints, per reader, the executions, the coverage before and
# after, and the findings, and appends them to build-fuzz/fuzz-work/runs.tsv.
# Targets are the fuzz_* executables that qv_add_fuzz_target built: a new reader's target
# is fuzzed without a change here.
# Slow inputs are findings too: an input that runs longer than QV_FUZZ_UNIT_SECONDS (default
# 2) is a timeout finding, one that takes a whole second or more and is the slowest so far is
# kept as a slow unit, and a run above 2 GB of memory is an out-of-memory finding (inputs are
# at most 64 KiB: a second is far beyond what a reader that is linear in its input takes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: tools/fuzz.sh [seconds-per-target] [reader...]" >&2; exit 2; }
build=$root/build-fuzz
work=$build/fuzz-work
findings=$build/fuzz-findings
unit_seconds=${QV_FUZZ_UNIT_SECONDS:-2}
[[ "$unit_seconds" =~ ^[0-9]+$ ]] || { echo "QV_FUZZ_UNIT_SECONDS must be whole seconds" >&2; exit 2; }

"$root/tools/deps.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DQV_FUZZ=ON -DQV_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" --target qv_fuzz_targets
# The commit the targets were built from (the tree may move on during a long run).
commit=$(git -C "$root" rev-parse --short HEAD)
mkdir -p "$work" "$findings"

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for exe in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && readers+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi
[ ${#readers[@]} -gt 0 ] || { echo "no fuzz targets built" >&2; exit 1; }

# "cov ft" of running every input of the folders once (edges and features reached).
coverage() {
  "$exe" -runs=0 -max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=60 "$@" 2>&1 |
    awk '/INITED/ {for (i = 1; i <= NF; ++i) { if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1) }}
         END {print (c == "" ? 0 : c), (f == "" ? 0 : f)}'
}

summary=()
total_findings=0
for reader in "${readers[@]}"; do
  exe=$build/tests/fuzz/fuzz_$reader
  [ -x "$exe" ] || { echo "no target fuzz_$reader" >&2; exit 1; }
  dict="" max_len=65536 corpus="" regressions=""
  # shellcheck disable=SC1090
  . "$build/tests/fuzz/fuzz_$reader.flags"
  mkdir -p "$work/$reader"
  dirs=("$work/$reader" "$corpus")
  [ -d "$regressions" ] && dirs+=("$regressions")
  options=(-max_len="$max_len" -timeout="$unit_seconds" -report_slow_units=1 -rss_limit_mb=2048
           -malloc_limit_mb=256)
  [ -n "$dict" ] && options+=(-dict="$dict")

  echo "== $reader: $seconds s"
  read -r cov_before ft_before < <(coverage "${dirs[@]}")
  before=$(ls "$findings" | grep -c "^$reader-" || true)
  log=$work/$reader.log
  : >"$log"
  # A run ends at a finding; it is started again (from the corpus, now larger) until the
  # budget is spent, so one finding does not end the target's turn. A target that keeps
  # finding is left after five.
  deadline=$((SECONDS + seconds))
  execs=0 runs=0
  while [ "$SECONDS" -lt "$deadline" ] && [ "$runs" -lt 5 ]; do
    (cd "$work" && "$exe" "${options[@]}" -max_total_time=$((deadline - SECONDS)) -print_final_stats=1 \
       -artifact_prefix="$findings/$reader-" "${dirs[@]}") >>"$log" 2>&1 && break
    runs=$((runs + 1))
  done
  execs=$(awk '/^stat::number_of_executed_units:/ {n += $2} END {print n + 0}' "$log")
  read -r cov_after ft_after < <(coverage "${dirs[@]}")
  after=$(ls "$findings" | grep -c "^$reader-" || true)
  found=$((after - before))
  total_findings=$((total_findings + found))
  entries=$(ls "$work/$reader" | wc -l)
  line="$reader: $execs executions in $seconds s, coverage $cov_before -> $cov_after edges ($ft_before -> $ft_after features), $entries inputs kept, $found new findings"
  echo "$line"
  summary+=("$line")
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$commit" \
    "$reader" "$seconds" "$execs" "$cov_before" "$cov_after" "$ft_after" "$found" >>"$work/runs.tsv"
done

echo
echo "== summary (log of every run: $work/runs.tsv; date, commit, reader, seconds, executions, edges before/after, features, findings)"
printf '%s\n' "${summary[@]}"
if [ "$total_findings" -gt 0 ] || ls "$findings" | grep -q .; then
  cat <<EOT

Findings are in $findings/ (<reader>-crash-*, -leak-*, -oom-*, -timeout-*, -slow-unit-*).
For each one:
  1. Reproduce:  $build/tests/fuzz/fuzz_<reader> <finding>   (the sanitizer report names the fault)
  2. Keep it:    cp <finding> tests/fuzz/regressions/<reader>/<what-it-shows>
                 (a short name saying what the input does; the replay tests of every build
                 run it from then on)
  3. Unit test:  a small test in the reader's suite (tests/formats/<format>/ or tests/actor/)
                 that builds the smallest input showing the fault and checks the documented
                 failure result; then fix the reader.
  4. Log it:     add the finding and its fix to docs/fuzzing.md, then delete the file here.
EOT
fi
