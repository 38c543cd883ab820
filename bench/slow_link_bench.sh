#!/usr/bin/env bash
# Slow-uplink benchmark: an -m api upload of a 16 MiB package over a link of 40 ms each way (80 ms
# round trip) capped at 10 Mbit/s, an ordinary office or home uplink, against `curl -T` over the
# same link (bench/long_link_bench.sh does the measuring). Goals: every run uploads on its first
# attempt, and the whole run takes at most 1.10 times curl's time.
# Usage: bench/slow_link_bench.sh BUILD_DIR   (a release build; the programs are built there)
# Settings: VANTOREL_BENCH_REPEATS (rounds, default 3).
set -euo pipefail
VANTOREL_BENCH_LONG_MIB=16 VANTOREL_BENCH_DELAY_MS=40 VANTOREL_BENCH_RATE_MBIT=10 VANTOREL_BENCH_KINDS=api \
  exec "$(dirname "$0")/long_link_bench.sh" "$@"
