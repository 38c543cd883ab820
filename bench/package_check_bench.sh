#!/usr/bin/env bash
# `vrktool check` against the tools people use to test an archive, on the same files in the same run:
# - a 1 GiB render package (a task, a scene, large stored and large deflated entries) against
#   `unzip -tqq` of it (goal: at most 0.5);
# - a package of stored entries only against `cat FILE > /dev/null`, the floor for reading it once.
# - packages of many entries: 200,000 small stored ones and 1,000,000 empty ones, against
#   `unzip -tqq` (goal: at most 0.5), with vrktool's peak resident memory per entry;
# - a deflated package of four large scenes (64 MiB each, every one read whole by the library's
#   strict reader) against `unzip -tqq` (goal: at most 0.5).
# All are read from the page cache (each file is read once before timing). Prints the median of the
# runs of each, their ratio, and vrktool's peak resident memory.
# Usage: bench/package_check_bench.sh BUILD_DIR   (a release build; vrktool is built there)
set -euo pipefail
build="${1:?usage: package_check_bench.sh BUILD_DIR}"
repeats="${VANTOREL_BENCH_REPEATS:-5}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$build" --target vrktool -j2 >/dev/null 2>&1 || cmake --build "$build" --target vrktool -j2
vrktool="$build/tools/vrktool/vrktool"

work="$(mktemp -d "${TMPDIR:-/tmp}/vrktool-check-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The entries: a task with two cameras, a scene file, two stored entries of random bytes (textures
# are stored, already compressed), two deflated entries of text (meshes, settings) that deflate to
# about three quarters of their size.
mib=$((1024 * 1024))
mkdir -p "$work/entries"
{
  printf 'zcrt\002\000\000\000\002\000\000\000'
  for resolution in '\200\007\000\000\070\004\000\000' '\000\005\000\000\320\002\000\000'; do
    head -c 40 /dev/zero; printf '\001'; printf "$resolution"
  done
} > "$work/entries/CRTask"
cp "$root/fuzz/corpus/scene_file_fuzz/version5.vrk" "$work/entries/scene.vrk"
head -c $((256 * mib)) /dev/urandom > "$work/entries/texture1.bin"
head -c $((256 * mib)) /dev/urandom > "$work/entries/texture2.bin"
head -c $((256 * mib)) /dev/urandom | base64 -w 76 > "$work/entries/mesh1.txt"
head -c $((256 * mib)) /dev/urandom | base64 -w 76 > "$work/entries/mesh2.txt"
(cd "$work/entries" && zip -q -0 "$work/package.zip" CRTask scene.vrk texture1.bin texture2.bin \
   && zip -q -1 "$work/package.zip" mesh1.txt mesh2.txt)
(cd "$work/entries" && zip -q -0 "$work/stored.zip" CRTask scene.vrk texture1.bin texture2.bin)
rm -rf "$work/entries"
echo "package: $(stat -c %s "$work/package.zip") bytes (stored and deflated), stored only: $(stat -c %s "$work/stored.zip") bytes; $repeats runs of each"

now() { date +%s.%N; }

# Runs a command line once; prints its seconds. A failure ends the bench.
timed() {
  local start end
  start="$(now)"
  "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; echo "bench: failed: $*" >&2; exit 1; }
  end="$(now)"
  awk "BEGIN{print $end - $start}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

check_file() { "$vrktool" check "$1"; }
unzip_test() { unzip -tqq "$1"; }
read_floor() { cat "$1" > /dev/null; }

# Runs the two commands alternately on FILE and prints their medians and ratio.
compare() {
  local label="$1" reference="$2" file="$3" ours=() theirs=() i
  cat "$file" > /dev/null
  for i in $(seq "$repeats"); do
    theirs+=("$(timed "$reference" "$file")")
    ours+=("$(timed check_file "$file")")
  done
  local ours_median theirs_median
  ours_median="$(printf '%s\n' "${ours[@]}" | median)"
  theirs_median="$(printf '%s\n' "${theirs[@]}" | median)"
  awk -v label="$label" -v o="$ours_median" -v t="$theirs_median" \
    'BEGIN { printf "%s: vrktool check %.3f s, reference %.3f s, ratio %.3f\n", label, o, t, o / t }'
}

# Many entries, written directly (zip would take minutes): a task, then COUNT stored entries of SIZE
# bytes each, their central directory and end record (zip64 when COUNT passes 65534).
many_entries() {
  /usr/bin/python3 - "$1" "$2" "$3" "$work/CRTask" <<'PY'
import struct, sys, zlib
path, count, size, task = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
entries = [("CRTask", open(task, "rb").read())] + [("e/%07d" % i, bytes([i % 251]) * size) for i in range(count)]
out, directory, offset = bytearray(), bytearray(), 0
for name, data in entries:
    crc, raw = zlib.crc32(data), name.encode()
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, crc, len(data), len(data), len(raw), 0)
    out += header + raw + data
    directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, crc, len(data),
                             len(data), len(raw), 0, 0, 0, 0, 0, offset) + raw
    offset += len(header) + len(raw) + len(data)
out += directory
n = len(entries)
if n > 0xFFFF:
    out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, n, n, len(directory), offset)
    out += struct.pack("<IIQI", 0x07064B50, 0, offset + len(directory), 1)
    n16 = 0xFFFF
else:
    n16 = n
out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, n16, n16, len(directory), offset, 0)
open(path, "wb").write(out)
PY
}
cp "$root/fuzz/corpus/task_file_fuzz/version2.bin" "$work/CRTask"
many_entries "$work/small.zip" 200000 64
many_entries "$work/empty.zip" 1000000 0

# Large scenes, written by the library's serializer (a program built here against the build's vrk):
# meshes of pseudo-random positions that deflate to about a third of their size.
cat > "$work/scenes.cpp" <<'CPP'
#include <cstdint>
#include <cstdlib>
#include <string>
#include "format/FCRSceneSerializer.h"
// Usage: scenes OUT MESHES VERTICES SEED
int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::size_t meshes = std::strtoul(argv[2], nullptr, 10);
    const std::size_t vertices = std::strtoul(argv[3], nullptr, 10);
    std::uint32_t state = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 16) / 64.0f;
    };
    vrk::FCRScene scene;
    scene.Header.Version = 6;
    scene.SceneRoot.Indices.resize(meshes, 1);
    for (std::size_t m = 0; m < meshes; ++m) {
        vrk::FMesh mesh;
        for (std::size_t v = 0; v < vertices; ++v) {
            mesh.Vectors1.emplace_back(next(), next(), next());
            mesh.Vectors2.emplace_back(0.0f, 0.0f, 1.0f);
            mesh.Vectors3.emplace_back(1.0f, 0.0f, 0.0f);
            mesh.Values1.push_back(static_cast<std::uint32_t>(v));
            mesh.Vectors2D.emplace_back(next(), next());
            mesh.Values2.push_back(static_cast<std::uint32_t>(v * 3));
        }
        mesh.MaterialIndex = 0;
        scene.Meshes.push_back(std::move(mesh));
    }
    return vrk::FCRSceneSerializer(scene).serialize(std::string(argv[1])) ? 0 : 1;
}
CPP
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
build_abs="$(cd "$build" && pwd)"
"${compiler:-c++}" -std=c++17 -O2 -I"$root" -I"$build_abs/vrk-include" "$work/scenes.cpp" -L"$build_abs" -Wl,-rpath,"$build_abs" -lvrk \
  -o "$work/scenes"
mkdir -p "$work/scenes.d"
cp "$work/CRTask" "$work/scenes.d/CRTask"
for i in 1 2 3 4; do "$work/scenes" "$work/scenes.d/scene$i.vrk" 16 80000 "$i" 2>/dev/null; done
(cd "$work/scenes.d" && zip -q "$work/scenes.zip" CRTask scene1.vrk scene2.vrk scene3.vrk scene4.vrk)
rm -rf "$work/scenes.d"

compare "1 GiB package vs unzip -tqq (goal <= 0.5)" unzip_test "$work/package.zip"
compare "deflated package of large scenes vs unzip -tqq (goal <= 0.5)" unzip_test "$work/scenes.zip"
compare "200,000 small entries vs unzip -tqq (goal <= 0.5)" unzip_test "$work/small.zip"
compare "1,000,000 empty entries vs unzip -tqq (goal <= 0.5)" unzip_test "$work/empty.zip"
for shape in small empty; do
  /usr/bin/time -f '%M' -o "$work/rss" "$vrktool" check "$work/$shape.zip" > /dev/null || true
  echo "vrktool check peak resident memory, $shape entries: $(( $(cat "$work/rss") / 1024 )) MiB"
done
compare "stored-only package vs cat > /dev/null (read floor)" read_floor "$work/stored.zip"

/usr/bin/time -f '%M' -o "$work/rss" "$vrktool" check "$work/package.zip" > /dev/null
echo "vrktool check peak resident memory: $(( $(cat "$work/rss") / 1024 )) MiB"
start="$(now)"; "$vrktool" check - < "$work/package.zip" > /dev/null; end="$(now)"
awk -v s="$start" -v e="$end" 'BEGIN { printf "the same package from standard input: %.3f s\n", e - s }'
