"""check_package against `vrktool check --json`, and the cameras of a package."""

import io
import json
import random
import zipfile

import pytest

import vrk
from conftest import clean_scene


def make_package(path, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", method) as package:
        for name, data in entries:
            package.writestr(name, data)
    return path


def flip(data, offset):
    changed = bytearray(data)
    changed[offset] ^= 0x5A
    return bytes(changed)


@pytest.fixture(scope="module")
def packages(cpp_files, tmp_path_factory):
    folder = tmp_path_factory.mktemp("packages")
    task = (cpp_files / "task-v2.zcrt").read_bytes()
    scene = clean_scene()
    good = make_package(folder / "good.zip", [("CRTask", task), ("scene.zcrm", scene)])
    stored = make_package(folder / "stored.zip", [("CRTask", task), ("scene.zcrm", scene)], zipfile.ZIP_STORED)
    data = stored.read_bytes()
    table = {
        "good": good,
        "stored": stored,
        "no task": make_package(folder / "no-task.zip", [("scene.zcrm", scene)]),
        "task in a folder": make_package(folder / "folder.zip", [("a/CRTask", task)]),
        "damaged scene inside": make_package(folder / "scene.zip", [("CRTask", task), ("s.zcrm", scene[:200])]),
        "bad checksum": folder / "crc.zip",
        "cut off": folder / "cut.zip",
        "not a zip": folder / "text.zip",
        "empty": folder / "empty.zip",
    }
    table["bad checksum"].write_bytes(flip(data, data.index(scene) + 100))
    table["cut off"].write_bytes(data[: len(data) // 2])
    table["not a zip"].write_bytes(b"just some text\n" * 10)
    table["empty"].write_bytes(b"")
    return table


def test_check_package_agrees_with_vrktool(packages, vrktool):
    for name, path in packages.items():
        code, out = vrktool("--json", "check", path)
        expected = json.loads(out)
        report = vrk.check_package(path)
        assert report == expected, name
        assert report["ok"] == (code == 0), name
        # The same report from bytes and from a file object, bar the package's name.
        data = path.read_bytes()
        for source in (data, io.BytesIO(data), open(path, "rb")):
            other = vrk.check_package(source)
            assert other.pop("package") == "-" and dict(report, package="-") == dict(other, package="-"), name
    assert vrk.check_package(packages["good"])["ok"]
    assert not vrk.check_package(packages["bad checksum"])["ok"]


def test_cameras_as_the_uploader_reads_them(packages):
    expected = ('[{"resolution_x":1920,"resolution_y":1080},{"resolution_x":800,"resolution_y":600},'
                '{"resolution_x":4294967295,"resolution_y":1}]', 2)
    assert vrk.read_cameras(packages["good"]) == expected
    assert vrk.read_cameras(packages["stored"].read_bytes()) == expected
    for name in ("no task", "task in a folder", "not a zip", "empty", "cut off"):
        assert vrk.read_cameras(packages[name]) is None, name
    with pytest.raises(FileNotFoundError):
        vrk.read_cameras(packages["good"].parent / "missing.zip")


def test_a_task_that_is_not_complete_gives_no_cameras(cpp_files, tmp_path):
    task = (cpp_files / "task-v1.zcrt").read_bytes()
    with pytest.warns(UserWarning):  # zipfile warns of the name written twice
        twice = make_package(tmp_path / "twice.zip", [("CRTask", task), ("CRTask", task)])
    assert vrk.read_cameras(twice) is None
    assert vrk.read_cameras(make_package(tmp_path / "bz.zip", [("CRTask", task)], zipfile.ZIP_BZIP2)) is None
    stored = make_package(tmp_path / "stored.zip", [("CRTask", task)], zipfile.ZIP_STORED).read_bytes()
    assert vrk.read_cameras(io.BytesIO(stored))[1] == 1
    assert vrk.read_cameras(flip(stored, stored.index(task) + 20)) is None  # its checksum fails
    assert vrk.read_cameras(make_package(tmp_path / "cut.zip", [("CRTask", task[:-1])])) is None
    assert vrk.read_cameras(make_package(tmp_path / "none.zip", [("CRTask", b"zcrt\1\0\0\0\0\0\0\0")])) == ("[]", 1)
