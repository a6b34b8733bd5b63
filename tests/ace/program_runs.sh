#!/bin/sh
# Starts the ace editor in an empty folder: it must report the missing description file with its
# module name and exit with status 1, creating nothing.
program="$1"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
output="$("$program" </dev/null 2>&1)"
status=$?
echo "$output"
if [ "$status" -ne 1 ]; then
  echo "exit status $status, expected 1"
  exit 1
fi
case "$output" in
  *"File not found in module KVQ-ACE  at address "*) ;;
  *) echo "the report is missing"; exit 1 ;;
esac
if [ -e ACE.DAT ]; then
  echo "ACE.DAT was created"
  exit 1
fi
