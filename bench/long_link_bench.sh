#!/usr/bin/env bash
# Long-link benchmark of the uploader: every connection to the service simulator goes through
# link-relay, which adds a one-way delay, connection set-up and a rate cap per direction. Measured
# in the same run, medians over rounds in rotating order:
#   baseline        `curl -T` of the package to the relay's /upload (the headers of e2e_bench.sh,
#                   without the 100-continue round trip)
#   whole run       vantorel -m api and -m oss (login, job, upload, progress, task; exit code 100)
#   upload phase    upload-file api and oss: its upload call alone, as the program reports it (without
#                   that line the whole upload-file process is timed, and the report says so)
# Each is printed as a ratio to the baseline with its goal: whole run <= 1.10, upload phase <= 1.02;
# for the whole runs also the upload attempts each run took (goal: one, a retry sends it all again),
# and the share of the whole run that the package check before the job took (from the run's events;
# goal <= 3 %).
# With VANTOREL_BENCH_CPU=1 also the CPU seconds (user + system) of each process, as a ratio to
# curl's (goal <= 1.0 for the upload phase; the whole run's figure includes the package's copy).
# The figures are reported, not asserted: the script fails only when a run fails.
# Usage: bench/long_link_bench.sh BUILD_DIR   (a release build; the programs are built there)
# Settings: VANTOREL_BENCH_LONG_MIB (package size, default 256), VANTOREL_BENCH_REPEATS (rounds,
# default 3), VANTOREL_BENCH_DELAY_MS (one way, default 75), VANTOREL_BENCH_RATE_MBIT (default 100),
# VANTOREL_BENCH_KINDS (the runs measured besides the baseline, default "api oss upload_api upload_oss"),
# VANTOREL_BENCH_WHOLE_GOAL (the whole run's ratio goal, default 1.10), VANTOREL_BENCH_EXTRA_ROUND_TRIPS
# (when set, the whole run's goal is instead curl's time plus that many round trips of the link).
set -euo pipefail
build="${1:?usage: long_link_bench.sh BUILD_DIR}"
repeats="${VANTOREL_BENCH_REPEATS:-3}"
size_mib="${VANTOREL_BENCH_LONG_MIB:-256}"
delay_ms="${VANTOREL_BENCH_DELAY_MS:-75}"
rate_mbit="${VANTOREL_BENCH_RATE_MBIT:-100}"
whole_goal="${VANTOREL_BENCH_WHOLE_GOAL:-1.10}"
extra_round_trips="${VANTOREL_BENCH_EXTRA_ROUND_TRIPS:-}"
read -r -a measured <<<"${VANTOREL_BENCH_KINDS:-api oss upload_api upload_oss}"
targets=(vantorel kestrova-sim link-relay upload-file)
cmake --build "$build" --target "${targets[@]}" -j2 >/dev/null 2>&1 || cmake --build "$build" --target "${targets[@]}" -j2
program="$build/vantorel"
simulator="$build/tools/simulator/kestrova-sim"
relay_program="$build/tools/link-relay/link-relay"
uploader="$build/tools/upload-file/upload-file"

work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-long-link-bench.XXXXXX")"
. "$(dirname "$0")/../scripts/simulator.sh"
. "$(dirname "$0")/uploader_setup.sh"
relay_pid=""
on_exit() {
  if [ -n "$relay_pid" ] && kill -0 "$relay_pid" 2>/dev/null; then
    kill "$relay_pid" 2>/dev/null || true
    wait "$relay_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}

# Both programs outlive the longest plausible bench: every transfer at the link's rate, twice over.
transfer_seconds="$(awk "BEGIN{print int($size_mib * 8.39 / $rate_mbit) + 1}")"
lifetime=$((600 + repeats * 5 * (2 * transfer_seconds + 60)))
start_simulator "$simulator" "$work/simulator" "$lifetime"

# The relay in front of the simulator.
"$relay_program" --target "127.0.0.1:$port" --delay-ms "$delay_ms" --rate-mbit "$rate_mbit" \
  --lifetime "$lifetime" --ready-file "$work/relay.json" >"$work/relay.out" 2>&1 &
relay_pid=$!
wait_until_ready "$relay_pid" "$work/relay.json" "$work/relay.out" "bench: the link relay" || exit 1
relay="https://localhost:$(sed 's/.*"port" *: *\([0-9]*\).*/\1/' "$work/relay.json")"

# Every address the services hand out names the relay too (the certificate is for localhost).
curl -sS --fail --cacert "$ca" -o /dev/null --data-binary @- "$base/_sim/scenario" <<JSON
{"service": {"jobBaseUrl": "$relay", "fileBaseUrl": "$relay", "renderBaseUrl": "$relay"},
 "policy": {"host": "$relay/bucket"}}
JSON

# The uploader's configuration beside a copy of the program, so the build tree stays untouched.
mkdir -p "$work/bin" "$work/runs"
cp "$program" "$work/bin/vantorel"
write_uploader_settings "$work/bin" "$relay" BENCHKEYBENCHKEYBENCHKEYBENCHKEY BENCHSECRETBENCHSECRETBENCHSECRE

# The package: a task file with two cameras and incompressible scene data, stored.
make_sample_package "$work/scene.zip" "$size_mib" "$work"
package="$work/scene.zip"
package_bytes="$(stat -c %s "$package")"
echo "link: ${delay_ms} ms one way, ${rate_mbit} Mbit/s each way; package: $package_bytes bytes; $repeats rounds"

now() { date +%s.%N; }
# Runs a command (its output and errors go where the caller's go) and writes its CPU seconds, user
# and system, to the millisecond to cpu.txt (GNU time's are to 10 ms, a twentieth of an upload's).
cpu_timed() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" 2>&3 3>&-; } 3>&2 2>"$work/cpu.txt"
}
# The CPU seconds (user + system) of the last timed process.
cpu_seconds() { awk '{sum = $1 + $2} END {print sum + 0}' "$work/cpu.txt"; }
elapsed() { awk "BEGIN{print $2 - $1}"; }
fail() {
  tail -20 "$1" >&2
  echo "bench: $2" >&2
  exit 1
}

baseline_once() {
  local start end
  start="$(now)"
  # Without "Expect: 100-continue", which would cost curl a round trip the uploader does not spend.
  cpu_timed curl -sS --fail --cacert "$ca" -T "$package" -H 'Content-Type: application/octet-stream' -H 'Expect:' \
       -H 'authorization: Bearer sim-access-token' "$relay/upload?name=baseline.zip" >/dev/null 2>"$work/curl.err" ||
    fail "$work/curl.err" "curl -T through the relay failed"
  end="$(now)"
  cpu_seconds >>"$work/cpu-baseline"
  elapsed "$start" "$end"
}

vantorel_once() {
  local mode="$1" start end code
  start="$(now)"
  set +e
  TMPDIR="$work/runs" SSL_CERT_FILE="$ca" cpu_timed "$work/bin/vantorel" -f "$package" -m "$mode" \
    -config "username=bench;password=YmVuY2g=;projectname=bench" -events "$work/events.jsonl" \
    >"$work/run.out" 2>"$work/run.err"
  code=$?
  set -e
  end="$(now)"
  [ "$code" -eq 100 ] || fail "$work/run.err" "vantorel -m $mode ended with $code"
  cpu_seconds >>"$work/cpu-$mode"
  # Every attempt logs its start; this runs in a subshell, so the count goes through a file.
  grep -c "start upload file" "$work/run.err" >>"$work/attempts-$mode" || true
  # The check's share of the run: its two events' times against the end event's.
  awk -F'"elapsedMs":' '/"step":"check"/ && /stepBegin/ {split($2, a, ","); b = a[1]}
    /"step":"check"/ && /stepEnd/ {split($2, a, ","); e = a[1]} /"event":"end"/ {split($2, a, ","); t = a[1]}
    END {if (t > 0) printf "%.3f %.1f\n", (e - b) / 1000, 100 * (e - b) / t}' "$work/events.jsonl" >>"$work/check-$mode"
  elapsed "$start" "$end"
}

# The upload call of one upload-file run: the duration the program prints for it ("upload call
# seconds N" on standard error), or else the whole process (noted in the report).
upload_once() {
  local mode="$1" start end code seconds
  start="$(now)"
  set +e
  SSL_CERT_FILE="$ca" cpu_timed "$uploader" "$relay" "$mode" "$package" >"$work/upload.out" 2>"$work/upload.err"
  code=$?
  set -e
  end="$(now)"
  [ "$code" -eq 100 ] || fail "$work/upload.err" "upload-file $mode ended with $code"
  cpu_seconds >>"$work/cpu-upload_$mode"
  seconds="$(sed -n 's/^upload call seconds \([0-9.e+-]*\)$/\1/p' "$work/upload.err" | tail -1)"
  if [ -z "$seconds" ]; then
    : > "$work/upload-timed-as-process"  # this runs in a subshell: the note goes through a file
    seconds="$(elapsed "$start" "$end")"
  fi
  echo "$seconds"
}

median() { sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

kinds=(baseline "${measured[@]}")
declare -A times
measure() {
  local seconds
  case "$1" in
    baseline) seconds="$(baseline_once)" ;;
    api | oss) seconds="$(vantorel_once "$1")" ;;
    upload_api) seconds="$(upload_once api)" ;;
    upload_oss) seconds="$(upload_once oss)" ;;
  esac
  times[$1]+="$seconds"$'\n'
  echo "round $round: $1 ${seconds}s"
}
# The order rotates from one round to the next, so no kind of run always follows the same one.
for round in $(seq 1 "$repeats"); do
  for i in "${!kinds[@]}"; do
    measure "${kinds[$(((i + round - 1) % ${#kinds[@]}))]}"
  done
done

median_of() { printf '%s' "${times[$1]}" | median; }
baseline="$(median_of baseline)"
verdict() { awk "BEGIN{print ($1 <= $2) ? \"ok\" : \"ABOVE GOAL\"}"; }
report() {
  local label="$1" kind="$2" goal="$3" note="${4:-}" tail="${5:-}" seconds ratio
  seconds="$(median_of "$kind")"
  ratio="$(awk "BEGIN{printf \"%.3f\", $seconds / $baseline}")"
  echo "$label: median ${seconds}s${note}, ratio to baseline $ratio (goal <= $goal: $(verdict "$ratio" "$goal"))$tail"
}
upload_phase_note=""
if [ -e "$work/upload-timed-as-process" ]; then
  upload_phase_note=" (timed as the whole upload-file process, service token call included)"
fi
baseline_cpu="$(median <"$work/cpu-baseline")"
echo "baseline curl -T through the link: median ${baseline}s, CPU ${baseline_cpu}s"
cpu_note() {
  local cpu
  [ "${VANTOREL_BENCH_CPU:-0}" = 1 ] || return 0
  cpu="$(median <"$work/cpu-$1")"
  awk -v cpu="$cpu" -v base="$baseline_cpu" 'BEGIN{ratio = base > 0 ? cpu / base : 0;
    printf "; CPU %ss, ratio to curl %.3f (goal <= 1.0: %s)", cpu, ratio, ratio <= 1.0 ? "ok" : "ABOVE GOAL"}'
}
# The whole run's goal: a ratio to curl's time, or curl's time plus a number of the link's round trips.
whole_report() {
  local label="$1" kind="$2" seconds goal
  if [ -z "$extra_round_trips" ]; then
    report "$label" "$kind" "$whole_goal" "" "$(attempts_note "$kind")$(check_note "$kind")$(cpu_note "$kind")"
    return
  fi
  seconds="$(median_of "$kind")"
  goal="$(awk "BEGIN{printf \"%.3f\", $baseline + $extra_round_trips * 2 * $delay_ms / 1000}")"
  echo "$label: median ${seconds}s (goal <= ${goal}s, curl + $extra_round_trips round trips:" \
       "$(verdict "$seconds" "$goal"))$(attempts_note "$kind")$(check_note "$kind")$(cpu_note "$kind")"
}
attempts_note() {
  local counts
  counts="$(tr '\n' ' ' <"$work/attempts-$1" | sed 's/ $//')"
  awk -v counts="$counts" 'BEGIN{n = split(counts, a, " "); more = 0; for (i = 1; i <= n; ++i) if (a[i] != 1) more = 1;
    printf "; upload attempts per run: %s (goal 1: %s)", counts, more ? "RETRIED" : "ok"}'
}
wanted() { [[ " ${measured[*]} " == *" $1 "* ]]; }
check_note() {
  [ -s "$work/check-$1" ] || return 0
  sort -k2 -g "$work/check-$1" | awk '{s[NR] = $1; p[NR] = $2} END {m = int((NR + 1) / 2);
    printf "; package check: median %ss, %s %% of the run (goal <= 3 %%: %s)", s[m], p[m], p[m] <= 3 ? "ok" : "ABOVE GOAL"}'
}
wanted api && whole_report "vantorel -m api, whole run" api
wanted oss && whole_report "vantorel -m oss, whole run" oss
wanted upload_api && report "upload phase, api (upload-file)" upload_api 1.02 "$upload_phase_note" "$(cpu_note upload_api)"
wanted upload_oss && report "upload phase, oss (upload-file)" upload_oss 1.02 "$upload_phase_note" "$(cpu_note upload_oss)"
true
