#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from the seed corpus; new inputs go to a work folder in
# the build tree, never into the repository. Exit 77 (skip) when the target was not built.
# Usage: run_fuzzer.sh FUZZER SEED_CORPUS WORK_DIR SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
if [ ! -x "$fuzzer" ]; then
  echo "libFuzzer unavailable: $fuzzer was not built"
  exit 77
fi
mkdir -p "$work/corpus" "$work/artifacts"
# Every seed must still pass on its own before the timed run.
"$fuzzer" -runs=0 "$seeds"
exec "$fuzzer" -max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
