#!/usr/bin/env bash
# Compares the tests a ctest run skipped with the list of tests expected to
# skip in that build, both ways, and fails on any difference. ctest counts a
# skipped test as passed, so a machine without Chromium, the X tools, the
# generated models or the development set would otherwise give a green run
# that tested none of what they serve; and a test on the list that runs means
# the list no longer says why the build skips what it skips.
#
#   scripts/check-skips.sh BUILD_DIR LIST
#
# BUILD_DIR holds ctest.log, the output scripts/test.sh or aarch64-test.sh
# keeps of its ctest run; LIST has one test name a line (# starts a comment).
# For each test that skipped unexpectedly the reason it gave is printed, which
# names what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${1:?usage: check-skips.sh BUILD_DIR LIST}"
LIST="${2:?usage: check-skips.sh BUILD_DIR LIST}"
LOG="$BUILD_DIR/ctest.log"

fail() {
  echo "check-skips: $*" >&2
  exit 1
}

[ -f "$LOG" ] || fail "no ctest log at $LOG (scripts/test.sh writes it)"
[ -f "$LIST" ] || fail "no list of expected skips at $LIST"
grep -qE "tests passed|tests failed" "$LOG" || fail "$LOG has no ctest summary"

# Test names without the parameter note of value-parameterised tests.
skipped="$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$LOG" | sed 's/[[:space:]]*# .*//' | sort -u)"
expected="$(sed 's/#.*//; s/[[:space:]]*$//; /^$/d' "$LIST" | sort -u)"

# Why a test skipped: the message after gtest's "Skipped" line, from a run of that test alone.
reason() {
  local name="$1"
  ctest --test-dir "$BUILD_DIR" -R "^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')( |\$)" -V 2>&1 |
    sed 's/^[0-9]*: //' | sed -n '/: Skipped$/{n;p;q}'
}

unexpected="$(comm -13 <(echo "$expected") <(echo "$skipped") | sed '/^$/d')"
ran="$(comm -23 <(echo "$expected") <(echo "$skipped") | sed '/^$/d')"
count() { echo "$1" | grep -c . || true; }

if [ -n "$unexpected" ] || [ -n "$ran" ]; then
  # The reasons of the first few are enough to see what is missing.
  shown=0
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    if [ "$shown" -lt 20 ]; then
      echo "check-skips: skipped unexpectedly: $name: $(reason "$name")" >&2
    else
      echo "check-skips: skipped unexpectedly: $name" >&2
    fi
    shown=$((shown + 1))
  done <<<"$unexpected"
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    echo "check-skips: ran, but $LIST says it skips: $name" >&2
  done <<<"$ran"
  fail "$BUILD_DIR: $(count "$unexpected") tests skipped unexpectedly, $(count "$ran") listed in $LIST ran"
fi
echo "check-skips: $BUILD_DIR: the $(count "$skipped") skipped tests are those $LIST names"
