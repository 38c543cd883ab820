#!/usr/bin/env bash
# The Python module against the C++ library and vrktool, in the same run (python/bench/python_bench.py):
# reading and writing a 64 MiB mesh-heavy scene, the peak memory of the read, check_package of a 1 GiB
# package against `vrktool check`, four threads checking four packages, and converting 10 million
# positions in one call against a Python loop.
# Usage: bench/python_bench.sh BUILD_DIR   (a release build with the Python module)
set -euo pipefail
build="${1:?usage: python_bench.sh BUILD_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! cmake --build "$build" --target vrk_python vrk_python_bench_reference vrktool -j2 >/dev/null 2>&1; then
  echo "python bench: the Python module is not built in $build (left out)"
  exit 0
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/vrk-python-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$build/python" /usr/bin/python3 "$root/python/bench/python_bench.py" \
  "$build/python/vrk_python_bench_reference" "$build/tools/vrktool/vrktool" "$work"
