#!/usr/bin/env bash
# Upload benchmark of KestrovaClient: a 1 GiB file sent to the service simulator in "api" mode
# (PUT /upload) against `curl -T` of the same file to the same endpoint, and in "oss" mode (policy,
# then the multipart form to the bucket) against `curl` getting the policy and posting the same
# form with -F. Prints, per mode, the throughput ratio client/curl (goal: at least 1.0) and the
# uploading process's peak resident memory from /usr/bin/time -v (goal: at most 32 MiB).
# Usage: bench/upload_bench.sh BUILD_DIR   (a release build; upload-file and kestrova-sim are built there)
set -euo pipefail
build="${1:?usage: upload_bench.sh BUILD_DIR}"
repeats="${VANTOREL_BENCH_REPEATS:-3}"   # VANTOREL_BENCH_UPLOAD_MODES="api oss" and VANTOREL_BENCH_UPLOAD_MIB=1024 too
size_mib="${VANTOREL_BENCH_UPLOAD_MIB:-1024}"
cmake --build "$build" --target upload-file kestrova-sim -j2 >/dev/null
uploader="$build/tools/upload-file/upload-file"
simulator="$build/tools/simulator/kestrova-sim"

work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-upload-bench.XXXXXX")"
. "$(dirname "$0")/../scripts/simulator.sh"
on_exit() { rm -rf "$work"; }

start_simulator "$simulator" "$work/simulator" 3600

file="$work/bench.zip"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$file"
echo "file: $(stat -c %s "$file") bytes, best of $repeats runs each"

now() { date +%s.%N; }
elapsed() { awk "BEGIN{print $2 - $1}"; }

# Prints "seconds peak_kib cpu_seconds" of one upload-file run; fails unless the upload succeeded.
client_once() {
  local mode="$1" start end code
  start="$(now)"
  set +e
  SSL_CERT_FILE="$ca" /usr/bin/time -v -o "$work/time.txt" "$uploader" "$base" "$mode" "$file" 2>"$work/client.err"
  code=$?
  set -e
  end="$(now)"
  [ "$code" -eq 100 ] || { cat "$work/client.err" "$work/time.txt" >&2; echo "bench: upload failed ($code)" >&2; exit 1; }
  echo "$(elapsed "$start" "$end") $(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")" \
       "$(awk -F': ' '/User time|System time/ {sum += $2} END {print sum}' "$work/time.txt")"
}

# The curl runs print "seconds cpu_seconds".
curl_api_once() {
  local start end
  start="$(now)"
  /usr/bin/time -f '%U %S' -a -o "$work/curl_cpu.txt" curl -sS --fail --cacert "$ca" -T "$file" -H 'Content-Type: application/octet-stream' \
       -H 'authorization: Bearer sim-access-token' "$base/upload?name=bench.zip" >/dev/null
  end="$(now)"
  echo "$(elapsed "$start" "$end") $(curl_cpu)"
}

# curl asks for the policy too, then posts the same form fields and file part.
curl_oss_once() {
  local start end
  start="$(now)"
  /usr/bin/time -f '%U %S' -a -o "$work/curl_cpu.txt" curl -sS --fail --cacert "$ca" \
       -H 'Content-Type: application/octet-stream' \
       -H 'authorization: Bearer sim-access-token' "$base/upload/policy?name=bench.zip" >/dev/null
  /usr/bin/time -f '%U %S' -a -o "$work/curl_cpu.txt" curl -sS --fail --cacert "$ca" \
       --form-string key=scenes/bench.zip --form-string name=bench.zip \
       --form-string 'Content-Disposition=attachment;filename=bench.zip' \
       --form-string success_action_status=200 --form-string OSSAccessKeyId=SIMACCESSID0001 \
       --form-string policy=eyJleHBpcmF0aW9uIjoiMjA5OS0wMS0wMVQwMDowMDowMFoifQ== \
       --form-string Signature=c2ltdWxhdGVkLXNpZ25hdHVyZQ== \
       --form-string callback=eyJjYWxsYmFja1VybCI6Imh0dHBzOi8vbG9jYWxob3N0L2NhbGxiYWNrIn0= \
       -F "file=@$file;filename=bench.zip;type=application/octet-stream" "$base/bucket" >/dev/null
  end="$(now)"
  echo "$(elapsed "$start" "$end") $(curl_cpu)"
}

# CPU seconds of the curl processes of one run (read and reset).
curl_cpu() {
  awk '{sum += $1 + $2} END {print sum + 0}' "$work/curl_cpu.txt"
  rm -f "$work/curl_cpu.txt"
}

min() { sort -g | head -n 1; }

for mode in ${VANTOREL_BENCH_UPLOAD_MODES:-api oss}; do
  client_times=() peaks=() client_cpus=() curl_times=() curl_cpus=()
  for _ in $(seq 1 "$repeats"); do
    read -r seconds peak cpu < <(client_once "$mode")
    client_times+=("$seconds"); peaks+=("$peak"); client_cpus+=("$cpu")
    read -r seconds cpu < <("curl_${mode}_once")
    curl_times+=("$seconds"); curl_cpus+=("$cpu")
  done
  client_best="$(printf '%s\n' "${client_times[@]}" | min)"
  curl_best="$(printf '%s\n' "${curl_times[@]}" | min)"
  client_cpu="$(printf '%s\n' "${client_cpus[@]}" | min)"
  curl_cpu_best="$(printf '%s\n' "${curl_cpus[@]}" | min)"
  peak_max="$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)"
  awk -v mode="$mode" -v c="$client_best" -v r="$curl_best" -v p="$peak_max" -v mib="$size_mib" \
      -v cc="$client_cpu" -v rc="$curl_cpu_best" 'BEGIN{
    printf "%s mode: client %.2f s (%.0f MiB/s), curl %.2f s (%.0f MiB/s), throughput ratio client/curl %.2f (goal >= 1.0)\n",
           mode, c, mib / c, r, mib / r, r / c
    printf "%s mode: processor time client %.2f s, curl %.2f s, ratio curl/client %.2f (the wall time also holds the simulator'"'"'s share of the 2 cores)\n",
           mode, cc, rc, (cc > 0 ? rc / cc : 0)
    printf "%s mode: peak resident memory of the uploading process %.1f MiB (goal <= 32 MiB)\n", mode, p / 1024
  }'
done
