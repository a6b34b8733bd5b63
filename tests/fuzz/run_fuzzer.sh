#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from the seed corpus; new inputs go to a work folder in
# the build tree, never into the repository. Exit 77 (skip) when the target was not built.
# libFuzzer's progress goes to a log in the work folder; the test shows its summary, or the whole
# log when the run fails.
# Usage: run_fuzzer.sh FUZZER SEED_CORPUS WORK_DIR SECONDS
set -uo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
if [ ! -x "$fuzzer" ]; then
  echo "libFuzzer unavailable: $fuzzer was not built"
  exit 77
fi
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/fuzz.log"
# libFuzzer's own status for a found fault is 77, the skip code here: -error_exitcode=1 keeps a
# fault a failure. Every seed must still pass on its own before the timed run.
"$fuzzer" -error_exitcode=1 -runs=0 "$seeds" >"$log" 2>&1 || { cat "$log"; exit 1; }
"$fuzzer" -error_exitcode=1 -max_total_time="$seconds" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" >>"$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  cat "$log"
  exit $status
fi
grep -E "INITED|DONE|^Done|stat::" "$log"
