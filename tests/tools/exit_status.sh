#!/usr/bin/env bash
# Runs a command and checks its exit status and, when given, that its output (standard
# output and error together) matches a pattern.
# Usage: exit_status.sh <status> <pattern or ""> <command...>
set -uo pipefail
want=$1 pattern=$2
shift 2
output=$("$@" 2>&1 </dev/null)
got=$?
if [ "$got" -ne "$want" ]; then
  echo "FAIL: $* ended with $got, expected $want"
  echo "$output"
  exit 1
fi
if [ -n "$pattern" ] && ! grep -Eq -- "$pattern" <<<"$output"; then
  echo "FAIL: the output of $* does not match '$pattern':"
  echo "$output"
  exit 1
fi
echo "$* ended with $got"
