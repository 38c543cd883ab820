"""Benchmarks of the Python module, each a ratio against its reference measured in the same run.

    python_bench.py REFERENCE VRKTOOL WORK

REFERENCE is vrk_python_bench_reference (the C++ read and write), VRKTOOL the vrktool program, WORK
a folder for the files (several GiB free).
"""

import base64
import os
import statistics
import subprocess
import sys
import threading
import time
import zipfile

import numpy as np

import vrk

RUNS = int(os.environ.get("VANTOREL_BENCH_REPEATS", "5"))


def median_seconds(action, runs=RUNS):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def report(label, ours, reference, goal):
    ratio = ours / reference
    print(f"{label}: {ours:.3f} s against {reference:.3f} s, ratio {ratio:.2f} (goal {goal})")


def read_with_arrays(path):
    scene = vrk.read_scene(path)
    for mesh in scene.Meshes:
        mesh.Vectors1, mesh.Vectors2, mesh.Vectors3, mesh.Vectors2D, mesh.Values1, mesh.Values2
    return scene


# The peak resident memory of a fresh interpreter (VmHWM: getrusage's maximum would include the
# parent's, which a child inherits), before and after the read.
PEAK_SCRIPT = """
import sys, vrk, numpy
def peak():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmHWM:"))
before = peak()
scene = vrk.read_scene(sys.argv[1])
arrays = [m.Vectors1 for m in scene.Meshes] + [m.Values1 for m in scene.Meshes]
print(peak() - before)
"""


def scene_benchmarks(reference, work):
    path = os.path.join(work, "mesh-heavy.zcrm")
    subprocess.run([reference, "make", path, "64"], check=True)
    size = os.path.getsize(path)
    print(f"scene: {size / 2**20:.1f} MiB, 64 meshes; {RUNS} runs of each")
    read_with_arrays(path)  # in the page cache
    cpp_read = float(subprocess.run([reference, "read", path, str(RUNS)], check=True, capture_output=True).stdout)
    report("read into a Python scene with its arrays vs C++ read", median_seconds(lambda: read_with_arrays(path)),
           cpp_read, "<= 1.2")
    peak = int(subprocess.run([sys.executable, "-c", PEAK_SCRIPT, path], check=True, capture_output=True,
                              env=os.environ).stdout)
    print(f"peak memory of the read: {peak / 2**20:.1f} MiB, {peak / size:.2f} x the file (goal <= 1.3)")
    scene = vrk.read_scene(path)
    target = path + ".py.out"

    def write_file():
        with open(target, "wb", buffering=0) as file:
            vrk.write_scene(scene, file, raise_indices=True)

    cpp_write = float(subprocess.run([reference, "write", path, str(RUNS)], check=True, capture_output=True).stdout)
    report("write from Python (to a file object) vs C++ write", median_seconds(write_file), cpp_write, "<= 1.2")
    path_write = median_seconds(lambda: vrk.write_scene(scene, target, raise_indices=True))
    print(f"  to a path (temporary file, fsync, rename): {path_write:.3f} s")
    os.remove(target)
    os.remove(path)


def make_package(path, mebibytes, generator):
    """A task, a scene, stored random data (textures) and deflated text (meshes, settings), as the
    package of vrktool's check benchmark: about `mebibytes` in all."""
    half = mebibytes * 2**20 // 4
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("CRTask", b"zcrt\2\0\0\0\1\0\0\0" + bytes(37) + (1920).to_bytes(4, "little")
                         + (1080).to_bytes(4, "little"))
        scene = vrk.FCRScene()
        scene.Materials.append(vrk.FMaterial(Name="m"))
        scene.Meshes.append(vrk.FMesh(MaterialIndex=1))
        package.writestr("scene.zcrm", vrk.write_scene(scene))
        for i in range(2):
            package.writestr(f"texture{i}.bin", generator.bytes(half), zipfile.ZIP_STORED)
        for i in range(2):
            text = base64.encodebytes(generator.bytes(half))  # deflates to about three quarters
            package.writestr(f"mesh{i}.txt", text, zipfile.ZIP_DEFLATED, compresslevel=1)


def check_benchmarks(vrktool, work):
    generator = np.random.default_rng(1)
    big = os.path.join(work, "package.zip")
    make_package(big, 1024, generator)
    print(f"package: {os.path.getsize(big) / 2**30:.2f} GiB; {RUNS} runs of each")
    vrk.check_package(big)

    def tool():
        subprocess.run([vrktool, "check", big], check=False, capture_output=True)

    tool_time = median_seconds(tool)
    report("check_package vs vrktool check", median_seconds(lambda: vrk.check_package(big)), tool_time, "<= 1.05")
    os.remove(big)

    small = [os.path.join(work, f"package{i}.zip") for i in range(4)]
    for path in small:
        make_package(path, 256, generator)
        vrk.check_package(path)
    one = median_seconds(lambda: [vrk.check_package(path) for path in small], 3)

    def four_threads():
        threads = [threading.Thread(target=vrk.check_package, args=(path,)) for path in small]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    four = median_seconds(four_threads, 3)
    print(f"four 256 MiB packages: one thread {one:.3f} s, four threads {four:.3f} s, "
          f"throughput x{one / four:.2f} (goal >= 3, {os.cpu_count()} cores, shared)")
    for path in small:
        os.remove(path)


def conversion_benchmark():
    count = 10_000_000
    positions = np.random.default_rng(2).normal(size=(count, 3)).astype(np.float32)
    one_call = median_seconds(lambda: vrk.convert_position_ue2vrk(positions), 3)
    rows = positions.tolist()

    def python_loop():
        return [(x, -y, z) for x, y, z in rows]

    loop = median_seconds(python_loop, 1)
    print(f"converting {count:,} positions: one call {one_call:.3f} s, a Python loop {loop:.3f} s, "
          f"x{loop / one_call:.1f} (goal >= 20)")


def main():
    reference, vrktool, work = sys.argv[1:4]
    scene_benchmarks(reference, work)
    conversion_benchmark()
    check_benchmarks(vrktool, work)


if __name__ == "__main__":
    main()
