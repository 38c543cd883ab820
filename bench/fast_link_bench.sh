#!/usr/bin/env bash
# Fast-link benchmark: -m api and -m oss uploads of a 256 MiB package over a link of 10 ms each way
# (20 ms round trip) at 1 Gbit/s, against `curl -T` over the same link (bench/long_link_bench.sh does
# the measuring). Goals: every run uploads on its first attempt, the whole run takes at most 1.05
# times curl's time, and the upload (upload-file) costs at most curl's CPU.
# Usage: bench/fast_link_bench.sh BUILD_DIR   (a release build; the programs are built there)
# Settings: VANTOREL_BENCH_REPEATS (rounds, default 3).
set -euo pipefail
VANTOREL_BENCH_LONG_MIB=256 VANTOREL_BENCH_DELAY_MS=10 VANTOREL_BENCH_RATE_MBIT=1000 VANTOREL_BENCH_KINDS="api oss upload_api upload_oss" \
  VANTOREL_BENCH_WHOLE_GOAL=1.05 VANTOREL_BENCH_CPU=1 exec "$(dirname "$0")/long_link_bench.sh" "$@"
