#!/usr/bin/env bash
# Far-link benchmark: -m api and -m oss uploads of a 1 MiB package over a link of 300 ms each way
# (600 ms round trip, a satellite link or an intercontinental VPN) at 20 Mbit/s, against `curl -T`
# over the same link (bench/long_link_bench.sh does the measuring). Goals: every run uploads on its
# first attempt, and the whole run takes at most curl's time plus 7 round trips: the first
# connection's set-up and the answers that must come one after another (login, token, job, policy,
# upload, task).
# Usage: bench/far_link_bench.sh BUILD_DIR   (a release build; the programs are built there)
# Settings: VANTOREL_BENCH_REPEATS (rounds, default 3).
set -euo pipefail
VANTOREL_BENCH_LONG_MIB=1 VANTOREL_BENCH_DELAY_MS=300 VANTOREL_BENCH_RATE_MBIT=20 VANTOREL_BENCH_KINDS="api oss" \
  VANTOREL_BENCH_EXTRA_ROUND_TRIPS=7 exec "$(dirname "$0")/long_link_bench.sh" "$@"
