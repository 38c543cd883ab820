#!/usr/bin/python3
"""vrktool check against the zip readers users have.

Packages are written by the zip writers users have (Python's zipfile with every method it knows,
Info-ZIP zip plain, stored, zip64 and to a pipe, bsdtar plain and zip64, 7z); each must check clean.
Then a seeded campaign damages them one byte at a time and asks vrktool check, `unzip -t` and
zipfile: a package unzip rejects must not be called OK, and one both others read must not be called
damaged. A failure names the package, the seed and the byte to reproduce it.

Usage: package_agreement_test.py VRKTOOL SCENE_FILE TASK_FILE [SEED [MUTATIONS]]
"""

import concurrent.futures
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zipfile

VRKTOOL, SCENE, TASK = sys.argv[1:4]
SEED = int(sys.argv[4]) if len(sys.argv) > 4 else 26
MUTATIONS = int(sys.argv[5]) if len(sys.argv) > 5 else 3000
WORKERS = min(6, os.cpu_count() or 2)


def texture(seed):
    """A few KiB of which half compresses well, so every method has work to do."""
    rng = random.Random(seed)
    noise = bytes(rng.randrange(256) for _ in range(2048))
    return noise + b"texel row " * 300


def write_inputs(folder):
    """The entries of a render package: the task, a scene, a texture under a folder."""
    shutil.copy(TASK, os.path.join(folder, "CRTask"))
    shutil.copy(SCENE, os.path.join(folder, "scene.vrk"))
    os.mkdir(os.path.join(folder, "maps"))
    with open(os.path.join(folder, "maps", "wood.png"), "wb") as out:
        out.write(texture(1))
    return ["CRTask", "scene.vrk", "maps/wood.png"]


def run(command, cwd, stdout=subprocess.DEVNULL):
    subprocess.run(command, cwd=cwd, check=True, stdout=stdout, stderr=subprocess.DEVNULL)


def zipfile_package(path, inputs, names, method, streamed=False, zip64=False):
    buffer = io.BytesIO()

    class Unseekable(io.RawIOBase):
        """What a pipe looks like to zipfile: it must write data descriptors."""

        def writable(self):
            return True

        def write(self, data):
            buffer.write(data)
            return len(data)

    target = Unseekable() if streamed else buffer
    with zipfile.ZipFile(target, "w", compression=method) as archive:
        for name in names:
            with open(os.path.join(inputs, name), "rb") as source:
                with archive.open(name, "w", force_zip64=zip64) as entry:
                    entry.write(source.read())
    with open(path, "wb") as out:
        out.write(buffer.getvalue())


def make_packages(folder):
    """name -> (path, warning codes allowed when it is checked, whether to damage it)."""
    inputs = os.path.join(folder, "in")
    os.mkdir(inputs)
    names = write_inputs(inputs)
    packages = {}

    def path(name):
        return os.path.join(folder, name + ".zip")

    for label, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED),
                          ("bzip2", zipfile.ZIP_BZIP2), ("lzma", zipfile.ZIP_LZMA)):
        zipfile_package(path("zipfile-" + label), inputs, names, method)
        packages["zipfile-" + label] = (path("zipfile-" + label), set(), method != zipfile.ZIP_LZMA)
    zipfile_package(path("zipfile-pipe"), inputs, names, zipfile.ZIP_DEFLATED, streamed=True)
    packages["zipfile-pipe"] = (path("zipfile-pipe"), set(), True)
    zipfile_package(path("zipfile-stored-pipe"), inputs, names, zipfile.ZIP_STORED, streamed=True)
    packages["zipfile-stored-pipe"] = (path("zipfile-stored-pipe"), set(), True)
    zipfile_package(path("zipfile-zip64"), inputs, names, zipfile.ZIP_DEFLATED, zip64=True)
    packages["zipfile-zip64"] = (path("zipfile-zip64"), set(), True)

    for label, options in (("zip", []), ("zip-stored", ["-0"]), ("zip-zip64", ["-fz"])):
        run(["zip", "-q", "-X"] + options + [path(label)] + names, inputs)
        packages[label] = (path(label), set(), True)
    with open(path("zip-pipe"), "wb") as out:
        run(["zip", "-q", "-X", "-"] + names, inputs, stdout=out)
    packages["zip-pipe"] = (path("zip-pipe"), set(), True)
    # A self-extractor: a program in front, the offsets adjusted to it (zip -A).
    with open(path("zip-sfx"), "wb") as out:
        out.write(b"#!/bin/sh\necho this program unpacks what follows\nexit 0\n" + bytes(200))
        with open(path("zip"), "rb") as archive:
            out.write(archive.read())
    run(["zip", "-q", "-A", path("zip-sfx")], inputs)
    packages["zip-sfx"] = (path("zip-sfx"), {"prefix"}, True)

    run(["bsdtar", "--format", "zip", "-cf", path("bsdtar")] + names, inputs)
    packages["bsdtar"] = (path("bsdtar"), set(), True)
    run(["bsdtar", "--format", "zip", "--options", "zip:zip64", "-cf", path("bsdtar-zip64")] + names, inputs)
    packages["bsdtar-zip64"] = (path("bsdtar-zip64"), set(), True)

    for label, method in (("7z", "Deflate"), ("7z-stored", "Copy"), ("7z-bzip2", "BZip2"),
                          ("7z-lzma", "LZMA"), ("7z-deflate64", "Deflate64")):
        run(["7z", "a", "-tzip", "-mm=" + method, path(label)] + names, inputs)
        # Deflate64 cannot be verified (no library reads it): a warning, never damage; other readers
        # do read it, so it is left out of the damage campaign. unzip cannot read LZMA: with it
        # rejecting every copy, there is nothing to compare with.
        unverifiable = method == "Deflate64"
        packages[label] = (path(label), {"unverifiable"} if unverifiable else set(),
                           method not in ("Deflate64", "LZMA"))
    return packages


def check(path):
    """vrktool check's verdict: (True for OK, the report), or raises on anything but 0 and 3."""
    result = subprocess.run([VRKTOOL, "check", "--json", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    if result.returncode not in (0, 3):
        raise RuntimeError("vrktool check ended with %d: %s" % (result.returncode, result.stderr.decode()))
    return result.returncode == 0, json.loads(result.stdout)


def unzip_accepts(path):
    """True or False; None when unzip gave no verdict."""
    # 0: no problem; 1: warnings only (unzip still read every entry); 2 and more: errors. Some
    # damaged bzip2 data makes unzip loop for ever: it then gave no verdict.
    try:
        return subprocess.run(["unzip", "-t", "-qq", path], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=3).returncode <= 1
    except subprocess.TimeoutExpired:
        return None


def zipfile_accepts(path):
    try:
        with zipfile.ZipFile(path) as archive:
            return archive.testzip() is None
    except Exception:  # noqa: BLE001 - any failure of the reader is its verdict
        return False


def readers_extract_the_same(path):
    """Whether unzip and zipfile give the same entries' bytes: where they do not, one of them reads
    something else than was written (an entry emptied by its local header, say), which is damage
    even when both pass their own test."""
    try:
        unzipped = subprocess.run(["unzip", "-p", "-qq", path], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=3).stdout
        with zipfile.ZipFile(path) as archive:
            read = b"".join(archive.read(info) for info in archive.infolist())
    except Exception:  # noqa: BLE001 - a reader that fails to extract does not agree
        return False
    return unzipped == read


def structure_positions(data):
    """Offsets of the zip records' bytes (headers, descriptors, directory, end records): where a
    one-byte change is most telling."""
    positions = []
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        infos = archive.infolist()
        directory = archive.start_dir if hasattr(archive, "start_dir") else None
    for info in infos:
        start = info.header_offset
        positions.extend(range(start, min(len(data), start + 30 + 64)))
        end = start + 30 + len(info.filename.encode()) + len(info.extra) + info.compress_size
        positions.extend(range(end, min(len(data), end + 24)))
    if directory is not None:
        positions.extend(range(directory, len(data)))
    return [p for p in positions if p < len(data)] or list(range(len(data)))


def verdicts(job):
    number, name, data, offset, value, folder, readers = job
    damaged = bytearray(data)
    damaged[offset] = value
    path = os.path.join(folder, "damaged-%d.zip" % number)
    with open(path, "wb") as out:
        out.write(damaged)
    try:
        ok, report = check(path)
        unzip = unzip_accepts(path)
        python = zipfile_accepts(path)
        same = readers_extract_the_same(path) if not ok and unzip and python else True
    finally:
        os.remove(path)
    # The uploader reads the task entry by the size the central directory gives: a wrong one is damage
    # to it, whatever the zip readers (which go by the data) think.
    codes = {p["code"] for p in report["problems"] if p["severity"] == "error"}
    failure = None
    # The readers that read the undamaged package judge the damaged one: unzip first (zipfile where
    # unzip cannot read the method).
    both = unzip is not None
    if "unzip" not in readers or unzip is None:
        unzip = python
    if "zipfile" not in readers:
        python = unzip
    if ok and not unzip:
        failure = "unzip -t rejects it, check says OK"
    elif not ok and both and unzip and python and codes - {"task-size"} and same:
        failure = "unzip -t and zipfile read it, check says damaged (%s)" % ", ".join(sorted(codes))
    if failure is None:
        return None
    return "%s: byte %d set to 0x%02x (was 0x%02x): %s" % (name, offset, value, data[offset], failure)


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="vrk-agreement-") as folder:
        packages = make_packages(folder)
        readers = {}
        for name, (path, allowed, _) in sorted(packages.items()):
            ok, report = check(path)
            # The scene's materials name maps this package does not hold: about its contents, not the zip.
            unexpected = [p for p in report["problems"]
                          if p["severity"] == "error" or p["code"] not in allowed | {"map-missing"}]
            if not ok or unexpected:
                failures.append("%s does not check clean: %s" % (name, json.dumps(unexpected)))
            readers[name] = {reader for reader, accepts in (("unzip", unzip_accepts), ("zipfile", zipfile_accepts))
                             if accepts(path)}
            if not readers[name]:
                failures.append("%s: the other readers reject it (a fault of this test)" % name)
        rng = random.Random(SEED)
        jobs = []
        damageable = sorted(name for name, (_, _, damage) in packages.items() if damage)
        contents = {}
        for name in damageable:
            with open(packages[name][0], "rb") as source:
                contents[name] = source.read()
        structure = {name: structure_positions(contents[name]) for name in damageable}
        for _ in range(MUTATIONS):
            name = rng.choice(damageable)
            data = contents[name]
            offset = rng.choice(structure[name]) if rng.random() < 0.8 else rng.randrange(len(data))
            value = data[offset] ^ rng.randrange(1, 256)
            jobs.append((len(jobs), name, data, offset, value, folder, readers[name]))
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for failure in pool.map(verdicts, jobs):
                if failure is not None:
                    failures.append(failure)
    for failure in failures:
        print(failure)
    print("%d packages, %d damaged copies (seed %d): %d disagreements"
          % (len(packages), MUTATIONS, SEED, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
