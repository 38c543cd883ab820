#!/usr/bin/env bash
# Whole-run benchmark of the uploader: one vantorel run with a 1 GiB render package against the
# service simulator, compared with the baseline measured in the same run: `cp` of the package plus
# `curl -T` of the copy to the same simulator. Prints each run's time as a ratio to the baseline
# (goal: at most 1.2) and the uploader's peak resident memory (goal: at most 32 MiB).
# Usage: bench/e2e_bench.sh BUILD_DIR   (a release build; vantorel and kestrova-sim are built there)
set -euo pipefail
build="${1:?usage: e2e_bench.sh BUILD_DIR}"
repeats="${VANTOREL_BENCH_REPEATS:-5}"
size_mib="${VANTOREL_BENCH_PACKAGE_MIB:-1024}"
cmake --build "$build" --target vantorel kestrova-sim -j2 >/dev/null 2>&1 || cmake --build "$build" --target vantorel kestrova-sim -j2
program="$build/vantorel"
simulator="$build/tools/simulator/kestrova-sim"

work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-bench.XXXXXX")"
. "$(dirname "$0")/../scripts/simulator.sh"
. "$(dirname "$0")/uploader_setup.sh"
on_exit() { rm -rf "$work"; }

start_simulator "$simulator" "$work/simulator" 1800

# The uploader's configuration beside a copy of the program, so the build tree stays untouched.
mkdir -p "$work/bin" "$work/runs"
cp "$program" "$work/bin/vantorel"
write_uploader_settings "$work/bin" "$base" BENCHKEYBENCHKEYBENCHKEYBENCHKEY BENCHSECRETBENCHSECRETBENCHSECRE

# A package of about 1 GiB: a task file with two cameras and incompressible scene data, stored.
make_sample_package "$work/scene.zip" "$size_mib" "$work"
package="$work/scene.zip"
echo "package: $(stat -c %s "$package") bytes, $repeats runs of each"

now() { date +%s.%N; }

baseline_once() {
  local start end
  start="$(now)"
  cp "$package" "$work/baseline.zip"
  curl -sS --fail --cacert "$ca" -T "$work/baseline.zip" -H 'Content-Type: application/octet-stream' \
       -H 'authorization: Bearer sim-access-token' "$base/upload?name=baseline.zip" >/dev/null
  end="$(now)"
  rm -f "$work/baseline.zip"
  awk "BEGIN{print $end - $start}"
}

# One vantorel run; prints "seconds peak_kib".
vantorel_once() {
  local start end code
  start="$(now)"
  set +e
  TMPDIR="$work/runs" SSL_CERT_FILE="$ca" /usr/bin/time -f '%M' -o "$work/rss" \
    "$work/bin/vantorel" -f "$package" "$@" -config "username=bench;password=YmVuY2g=;projectname=bench" \
    >"$work/run.out" 2>"$work/run.err"
  code=$?
  set -e
  end="$(now)"
  if [ "$code" -ne 100 ]; then
    tail -20 "$work/run.err" >&2
    echo "bench: vantorel ended with $code" >&2
    exit 1
  fi
  echo "$(awk "BEGIN{print $end - $start}") $(tail -1 "$work/rss")"
}

median() { sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

baseline_times=(); api_times=(); oss_times=(); api_rss=(); oss_rss=()
measure_api() { read -r seconds rss < <(vantorel_once -m api); api_times+=("$seconds"); api_rss+=("$rss"); }
measure_oss() { read -r seconds rss < <(vantorel_once -m oss); oss_times+=("$seconds"); oss_rss+=("$rss"); }
# The order rotates from one round to the next, so no kind of run always follows the same one.
for round in $(seq 1 "$repeats"); do
  case $((round % 3)) in
    1) baseline_times+=("$(baseline_once)"); measure_api; measure_oss ;;
    2) measure_api; measure_oss; baseline_times+=("$(baseline_once)") ;;
    0) measure_oss; baseline_times+=("$(baseline_once)"); measure_api ;;
  esac
done

baseline="$(printf '%s\n' "${baseline_times[@]}" | median)"
api="$(printf '%s\n' "${api_times[@]}" | median)"
oss="$(printf '%s\n' "${oss_times[@]}" | median)"
api_peak="$(printf '%s\n' "${api_rss[@]}" | sort -g | tail -1)"
oss_peak="$(printf '%s\n' "${oss_rss[@]}" | sort -g | tail -1)"
verdict() { awk "BEGIN{print ($1 <= $2) ? \"ok\" : \"ABOVE GOAL\"}"; }
api_ratio="$(awk "BEGIN{printf \"%.2f\", $api / $baseline}")"
oss_ratio="$(awk "BEGIN{printf \"%.2f\", $oss / $baseline}")"
echo "baseline cp + curl -T: median ${baseline}s"
echo "vantorel -m api: median ${api}s, ratio to baseline ${api_ratio} (goal <= 1.2: $(verdict "$api_ratio" 1.2))"
echo "vantorel -m oss: median ${oss}s, ratio to baseline ${oss_ratio} (goal <= 1.2: $(verdict "$oss_ratio" 1.2))"
echo "peak resident memory: api $((api_peak / 1024)) MiB, oss $((oss_peak / 1024)) MiB (goal <= 32 MiB: $(verdict "$api_peak" 32768) / $(verdict "$oss_peak" 32768))"
