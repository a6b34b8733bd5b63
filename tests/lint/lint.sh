#!/usr/bin/env bash
# clang-tidy over the project's own sources with the checks in .clang-tidy, one process per core.
# Prints the findings of every file that fails; exit 77 (skip) when clang-tidy or the compile
# database is missing. The fuzz targets are checked with the database of their clang sub-build,
# and left out where that sub-build does not exist (no libFuzzer: nothing compiles them).
# Usage: lint.sh SOURCE_DIR BUILD_DIR [CLANG_TIDY]
set -uo pipefail

# The sources checked: every .cpp under these folders except the paths matching `excluded`
# (an extended regular expression over the path relative to the source folder).
folders=(platform core ace roster tools tests)
excluded='^$'

source_dir=$1 build_dir=$2 tidy=${3:-clang-tidy}
if ! command -v "$tidy" >/dev/null 2>&1; then
  echo "clang-tidy not found: lint skipped"
  exit 77
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "no compile_commands.json in $build_dir (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)"
  exit 77
fi

cd "$source_dir" || exit 1
fuzz_build=$build_dir/fuzz-build
if [ ! -f "$fuzz_build/compile_commands.json" ]; then
  echo "no fuzz sub-build: the fuzz targets are not checked"
  excluded="$excluded|^tests/fuzz/"
fi
mapfile -t files < <(find "${folders[@]}" -name '*.cpp' -type f | grep -Ev "$excluded" | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "no sources found under $source_dir"
  exit 1
fi

lint_one() {
  local out database=$build_dir
  case $1 in tests/fuzz/*) database=$fuzz_build ;; esac
  if ! out=$("$tidy" -p "$database" --quiet "$1" 2>&1); then
    printf '%s\n' "$out"
    return 1
  fi
}
export -f lint_one
export tidy build_dir fuzz_build

jobs=$(nproc 2>/dev/null || echo 4)
if printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'lint_one "$1"' _; then
  echo "clang-tidy: ${#files[@]} files clean"
else
  echo "clang-tidy: findings above"
  exit 1
fi
