#!/usr/bin/env bash
# clang-format over the project's own sources with the style in .clang-format: fails on any file
# whose formatting drifts from it and names each one. Exit 77 (skip) when clang-format is missing.
# Usage: format.sh SOURCE_DIR [CLANG_FORMAT]
set -uo pipefail

# The sources checked: every .cpp, .h and .c under these folders.
folders=(platform core ace roster tools tests bench)

source_dir=$1 format=${2:-clang-format}
if [ -z "$format" ] || ! command -v "$format" >/dev/null 2>&1; then
  echo "clang-format not found: format check skipped (apt-get install clang-format)"
  exit 77
fi

cd "$source_dir" || exit 1
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) \
                       | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "no sources found under $source_dir"
  exit 1
fi

drifted=()
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then drifted+=("$file"); fi
done
if [ ${#drifted[@]} -eq 0 ]; then
  echo "clang-format: ${#files[@]} files formatted"
  exit 0
fi
echo "clang-format: ${#drifted[@]} of ${#files[@]} files drift from .clang-format:"
printf '  %s\n' "${drifted[@]}"
echo "fix with: clang-format -i ${drifted[*]}"
exit 1
