#!/usr/bin/env bash
# Fault soak of the uploader: 200 runs of vantorel against ONE service simulator, each run with faults
# drawn at random (seeded) from the simulator's scenarios, half of them sent SIGTERM at a random
# moment; then every run is checked against what the simulator's journal says happened.
#
# Usage: bench/fault_soak.sh BUILD_DIR     (a release build; vantorel, kestrova-sim and the driver
#                                           fault-soak are built there)
# Environment: FAULT_SOAK_SEED=N repeats a soak (the seed is printed), FAULT_SOAK_RUNS=N (default 200),
#              FAULT_SOAK_ONLY=3,17 performs only those runs of the seed's soak (to reproduce one),
#              FAULT_SOAK_LIMIT=S kills a run still going after S seconds (default 60),
#              FAULT_SOAK_STOP_MS=M is how long a run may take to end after SIGTERM (default 1000),
#              FAULT_SOAK_KEEP=1 keeps the work folder.
#
# Each run (bench/soak/SoakPlan.cpp draws it from the soak seed and the run number):
# - its own folder with a copy of one package (a zip with a CRTask entry and 384 KiB of data) and its
#   own TMPDIR (so its own working folder and log); in half the runs `<job id>.zip` beside the package
#   is already another file (the job id is chosen through the scenario), so the copy goes to the
#   private folder under the working folder;
# - -m api or oss, -n 1 to 3, tokens, user name and job id of its own (so every journal record is
#   given to the run that sent it);
# - 0 to 3 faults: a status (5xx, 401, 403, 404, 429) on any call; refusal codes (account 1001/1002,
#   service token -1/1/2, a refused job, a task answer that is no task number, "authentication.failed",
#   "file.type.not.support" or "quota.exceeded" from the file service); malformed JSON; delays
#   (past the time-outs of the upload, 3 s, and of the policy, 300 ms; on render-side calls and the
#   bucket only well below their time-outs); connection resets after a random number of upload
#   bytes; the first uploads failed with a status; answers with members left out;
# - in half the runs SIGTERM: in most of them 0 to 3 s after the start (half of these moments within
#   the first 0.5 s, where most runs are busy; not sent when the run has ended before); in a fifth of
#   them 0 to 40 ms after the log says the copy begins, the run's package then being a large one
#   (128 MiB) so that the signal lands in the copy, half of these followed by a second SIGTERM 0 to
#   5 ms later; in another fifth 50 to 500 ms after the upload begins, with the first progress report
#   held by the simulator for 20 s, so that the run waits for it;
# - runs one at a time; a run still going after FAULT_SOAK_LIMIT seconds is killed with SIGKILL.
#
# Printed at the end: the runs, the exit codes seen (code: count) and three figures that must be 0.
# 1. packages changed: the SHA-256 of the package, and of the file that held `<job id>.zip`
#    beforehand, differ after the run (or the file is gone).
# 2. copies or temporary files left behind: `<job id>.zip` made beside the package, an `upload-*`
#    folder (or anything else but `log`) in the working folder, anything else new in the package
#    folder or in TMPDIR (runs killed with SIGKILL are not counted here; they count in 3).
# 3. runs whose exit code or log disagrees with the journal. The rules (app/UploadWorkflow.cpp,
#    app/ProgramEntry.cpp, client/KestrovaClient.cpp, README "Exit codes"):
#    a. every run: the run ends within the limit; its log has at most one line ending in
#       "exit code: N" (two, both 143, when SIGTERM came twice), and N is the process's exit code;
#       one log file per run; every upload or
#       bucket post the simulator read completely carried the package's size and SHA-256; no task
#       submission unless an upload before it succeeded as the client sees it.
#    b. exit 143 only when SIGTERM was sent, and then the log has "[Main] interrupted by SIGTERM, the
#       upload was stopped. exit code: 143" (or, after a second SIGTERM, "interrupted again by SIGTERM,
#       ending at once. exit code: 143"). A run sent SIGTERM may end at any step: it is only
#       checked to exit 143 (or an ordinary code when it had ended when the signal came, checked as
#       below), to clean up, and to end within FAULT_SOAK_STOP_MS of the signal (the exchange in
#       progress fails at once, client/KestrovaClient.h). SIGTERM's default action (no orderly end)
#       is accepted only before the run has sent anything or after all of its requests are done.
#    c. a run that ends with an ordinary code went all the way, so its journal records, taken in
#       order of arrival, say which code it must end with:
#       - account token call not answered 200 with a token (status, malformed JSON, code not 0, member
#         missing) -> 105; the same for the service token call -> 105; nothing is sent after it;
#       - job creation not answered 200 with an "id" of at least 0 that is a plain file name -> 104;
#       - then each attempt (-n of them at most): api: PUT /upload; oss: the policy, and when it is
#         issued the bucket post. An attempt gives 107 when the simulator reset or lost the
#         connection, delayed the answer past the client's time-out (upload 3 s, policy 300 ms) or
#         sent something that is not a JSON object with a code (or success without data.fileId);
#         104 for a status other than 200; 105 for "authentication.failed", 106 for
#         "file.type.not.support", 108 for any other code; success when the code is "success";
#       - after a successful attempt the task submission follows at once: 100 when answered 200 with
#         a body that is a task number above 0, else 104; after a failed attempt the next attempt
#         follows, and when it was the last the exit code is its result;
#       - progress reports in between do not count (their answers are only logged);
#       - nothing else follows; no request is refused by the simulator as malformed (status 400);
#         every token is the issued one;
#       - exit 100 exactly when the journal holds a task submission answered 200 with an accepted
#         body and an upload or bucket post answered 200 (success) whose SHA-256 is the package's.
# Each disagreement is printed with its seed and run number (and a command that repeats it), the
# drawn faults, the scenario JSON, the command line, the signal timing, the exit code, its journal
# records and its log. The script exits 1 when a figure is not 0 (after printing everything).
set -euo pipefail
build="${1:?usage: fault_soak.sh BUILD_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$build" --target vantorel kestrova-sim fault-soak -j2 >/dev/null 2>&1 ||
  cmake --build "$build" --target vantorel kestrova-sim fault-soak -j2
program="$build/vantorel"
simulator="$build/tools/simulator/kestrova-sim"
driver="$build/bench/soak/fault-soak"

work="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-fault-soak.XXXXXX")"
driver_pid=""
keep_work="${FAULT_SOAK_KEEP:-}"
. "$root/scripts/simulator.sh"
. "$root/bench/uploader_setup.sh"
on_exit() {
  if [ -n "$driver_pid" ] && kill -0 "$driver_pid" 2>/dev/null; then
    kill "$driver_pid" 2>/dev/null || true
    wait "$driver_pid" 2>/dev/null || true
  fi
  if [ -n "$keep_work" ]; then echo "fault soak: work folder kept: $work"; else rm -rf "$work"; fi
}
# A signal ends the script through its EXIT trap, which stops the driver and the simulator by pid.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# One simulator for the whole soak; it stops by itself after 40 minutes should this script not.
start_simulator "$simulator" "$work/simulator" 2400

# The uploader's configuration beside a copy of the program, so the build tree stays untouched.
mkdir -p "$work/bin"
cp "$program" "$work/bin/vantorel"
write_uploader_settings "$work/bin" "$base" SOAKKEYSOAKKEYSOAKKEYSOAKKEY0001 SOAKSECRETSOAKSECRETSOAKSECRET01

# The driver runs in the background so that a signal to this script is handled at once.
set +e
"$driver" --program "$work/bin/vantorel" --state-dir "$work/simulator" --work "$work/soak" \
  --runs "${FAULT_SOAK_RUNS:-200}" --seed "${FAULT_SOAK_SEED:-}" --only "${FAULT_SOAK_ONLY:-}" \
  --limit "${FAULT_SOAK_LIMIT:-60}" --stop-limit "${FAULT_SOAK_STOP_MS:-1000}" &
driver_pid=$!
wait "$driver_pid"
status=$?
driver_pid=""
set -e
if [ "$status" -ne 0 ] && [ -z "$keep_work" ]; then
  keep_work=1   # the runs that disagreed keep their folders for a look
fi
exit "$status"
