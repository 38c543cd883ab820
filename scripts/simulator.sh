# Sourced by scripts/demo and the upload benchmarks: starts the local service simulator in the
# background and stops it again when the calling script exits.
#
#   start_simulator SIMULATOR STATE_DIR LIFETIME_SECONDS [more simulator options...]
#
# sets sim_pid, port, base ("https://localhost:PORT") and ca (its throwaway CA file), and installs
# an EXIT trap that ends the simulator (only this pid) and then calls on_exit, when the caller
# defines it. Fails with the simulator's output when it does not get ready within 30 s.

sim_pid=""

stop_simulator() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=""
}

_simulator_exit() {
  stop_simulator
  if declare -F on_exit >/dev/null; then on_exit; fi
}

# Waits up to 30 s for PID to write READY_FILE. When it does not, shows the program's OUTPUT, says
# that WHAT did not get ready, and fails.
wait_until_ready() {
  local pid="$1" ready_file="$2" output="$3" what="$4"
  for _ in $(seq 1 300); do
    [ -s "$ready_file" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$ready_file" ] && return 0
  cat "$output" >&2
  echo "$what did not get ready" >&2
  return 1
}

start_simulator() {
  local simulator="$1" state="$2" lifetime="$3"
  shift 3
  trap _simulator_exit EXIT
  "$simulator" --port 0 --state-dir "$state" --lifetime "$lifetime" "$@" >"$state.out" 2>&1 &
  sim_pid=$!
  wait_until_ready "$sim_pid" "$state/ready.json" "$state.out" "the service simulator" || return 1
  port="$(sed -n 's/.*"port" *: *\([0-9]*\).*/\1/p' "$state/ready.json")"
  base="https://localhost:$port"
  ca="$state/ca.pem"
}
