#!/bin/sh
# Runs the program in an empty folder: it must print the error report and exit with status 1.
program="$1"
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 2
"$program" </dev/null >out.txt 2>&1
status=$?
cat out.txt
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1, got $status"
  exit 1
fi
if ! grep -q "File not found in module TZROSTER at address " out.txt; then
  echo "report line missing"
  exit 1
fi
