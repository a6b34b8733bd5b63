#!/usr/bin/env bash
# ./run on a fresh copy of the sources with GoogleTest hidden: it must configure its own build
# without tests, show the build step by step, write the demo folder and start the program (which,
# without a terminal here, ends with status 2 and says why).
# Usage: run_script.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/copy"
trap 'rm -rf "$work"' EXIT
tar -C "$source" --exclude='./build*' --exclude=./demo --exclude=./.git -cf - . |
  tar -C "$work/copy" -xf - || exit 1
# A toolchain file CMake takes from the environment: with it, any find_package(GTest) fails.
echo 'set(CMAKE_DISABLE_FIND_PACKAGE_GTest TRUE)' >"$work/hide_gtest.cmake"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$work/copy" && CMAKE_TOOLCHAIN_FILE="$work/hide_gtest.cmake" ./run ace </dev/null \
  >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 2 ] || fail "./run ace: exit status $status, expected 2 (no terminal)"
grep -q "needs an interactive terminal" "$work/err" ||
  fail "./run ace did not start kvq-ace: $(cat "$work/err")"
grep -qx "building kvq-ace \.\.\." "$work/out" || fail "no 'building kvq-ace ...' line"
steps="$(grep -c '^\[[0-9]*/[0-9]*\] ' "$work/out")"
[ "$steps" -ge 5 ] || fail "the build's steps are not shown line by line ($steps lines)"
grep -q $'\r' "$work/out" && fail "the build's progress overwrites its line"
grep -q '^BUILD_TESTING:BOOL=OFF$' "$work/copy/build-run/CMakeCache.txt" ||
  fail "build-run/ is configured with tests"
[ -f "$work/copy/demo/ACE.DAT" ] && [ -f "$work/copy/demo/KVQ_ACE.DAT" ] ||
  fail "no demo folder: $(ls "$work/copy/demo" 2>&1)"
[ -e "$work/copy/build-run/tests" ] && fail "./run built tests"
[ -e "$work/copy/build-run/bin/tzroster" ] && fail "./run ace built tzroster too"

if [ "$failures" -ne 0 ]; then
  echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
  exit 1
fi
echo "./run builds and starts kvq-ace without GoogleTest ($steps build steps shown)"
