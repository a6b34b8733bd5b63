# Sourced by the tests of the built programs: strict mode, a work folder removed on exit, the
# failure count with fail, the description file each program reads, and the ending that exits 1
# when a case failed or prints what passed.
# shellcheck shell=bash
set -uo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The description file of PROGRAM (a path or a name).
description_of() {
  case "$(basename "$1")" in
    kvq-ace) echo KVQ_ACE.DAT ;;
    tzroster) echo KVQ_ROS.DAT ;;
  esac
}

# Exits 1 with the count when a case failed; otherwise prints MESSAGE.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
  fi
  echo "$1"
}
