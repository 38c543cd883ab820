"""Threads working at once, and random damage that must never crash the interpreter."""

import random
import threading
import zipfile
import io

import numpy as np
import pytest

import vrk
from conftest import clean_scene, scene_bytes


def test_threads_read_write_and_check_at_once(cpp_files, tmp_path):
    package = tmp_path / "p.zip"
    with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("CRTask", (cpp_files / "task-v2.zcrt").read_bytes())
        archive.writestr("scene.zcrm", clean_scene())
    expected_report = vrk.check_package(package)
    expected_bytes = [scene_bytes(cpp_files, v) for v in range(1, 7)]
    shared = vrk.read_scene(expected_bytes[5])
    failures = []

    def work(seed):
        try:
            for round_ in range(20):
                version = (seed + round_) % 6 + 1
                scene = vrk.read_scene(cpp_files / f"scene-v{version}.zcrm")
                assert vrk.write_scene(scene, raise_indices=True) == expected_bytes[version - 1]
                assert vrk.write_scene(shared) is not None  # many readers of one scene at once
                assert vrk.check_package(package) == expected_report
        except Exception as error:  # noqa: BLE001 (reported below)
            failures.append(repr(error))

    threads = [threading.Thread(target=work, args=(seed,)) for seed in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def test_a_scene_being_written_cannot_be_changed_meanwhile(cpp_files):
    scene = vrk.read_scene(scene_bytes(cpp_files, 6))
    attempts = []

    class Meddling(io.RawIOBase):
        """A target whose write() (called while the scene is being written) tries to change it."""

        def writable(self):
            return True

        def seekable(self):
            return True

        def tell(self):
            return 0

        def seek(self, offset, whence=0):
            return offset

        def write(self, data):
            for change in (lambda: setattr(scene.Materials[0], "Name", "changed"),
                           lambda: scene.Meshes.clear(),
                           lambda: setattr(scene.Meshes[0], "Vectors1", [[1, 2, 3]])):
                try:
                    change()
                    attempts.append("changed")
                except RuntimeError:
                    attempts.append("refused")
            return len(data)

    vrk.write_scene(scene, Meddling(), raise_indices=True)
    assert attempts and set(attempts) == {"refused"}
    # The material line callable runs after the write, when the scene is free again.
    vrk.write_scene(scene, material_lines=lambda line: setattr(scene.Materials[0], "Name", "changed"))
    assert scene.Materials[0].Name == "changed"


def mutate(data, generator):
    data = bytearray(data)
    for _ in range(generator.randint(1, 8)):
        choice = generator.random()
        position = generator.randrange(len(data)) if data else 0
        if choice < 0.5 and data:
            data[position] = generator.randrange(256)
        elif choice < 0.7 and data:
            data[position:position + 4] = generator.choice([b"\xff\xff\xff\xff", b"\0\0\0\0", b"\x00\x00\x00\x80"])
        elif choice < 0.85:
            del data[position:]
        else:
            data[position:position] = bytes(generator.randrange(256) for _ in range(generator.randrange(1, 16)))
    return bytes(data)


def test_random_damage_never_crashes(cpp_files):
    generator = random.Random(20270102)
    originals = [scene_bytes(cpp_files, v) for v in range(1, 7)]
    tasks = [(cpp_files / f"task-v{v}.zcrt").read_bytes() for v in (1, 2)]
    outcomes = {"read": 0, "FormatError": 0}
    for _ in range(1500):
        damaged = mutate(generator.choice(originals), generator)
        try:
            scene = vrk.read_scene(damaged)
            vrk.write_scene(scene, raise_indices=True)
            outcomes["read"] += 1
        except vrk.FormatError as error:
            assert 0 <= error.offset <= max(len(damaged), 2**32)
            outcomes["FormatError"] += 1
            try:
                vrk.read_scene(damaged, strict=False)
            except vrk.FormatError:
                pass
        except (MemoryError, ValueError):
            outcomes["FormatError"] += 1
        try:
            vrk.read_task(mutate(generator.choice(tasks), generator))
        except vrk.FormatError:
            pass
    assert outcomes["read"] > 0 and outcomes["FormatError"] > 0


def test_random_damage_to_packages_never_crashes(cpp_files):
    generator = random.Random(7)
    stream = io.BytesIO()
    with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("CRTask", (cpp_files / "task-v2.zcrt").read_bytes())
        archive.writestr("scene.zcrm", scene_bytes(cpp_files, 6))
    package = stream.getvalue()
    for _ in range(300):
        damaged = mutate(package, generator)
        report = vrk.check_package(damaged)
        assert set(report) >= {"ok", "problems"}
        vrk.read_cameras(damaged)


def test_whole_array_conversions_agree_with_single_ones():
    positions = np.random.default_rng(3).normal(size=(1000, 3)).astype(np.float32)
    converted = vrk.convert_position_ue2vrk(positions)
    np.testing.assert_array_equal(converted, positions * np.array([1, -1, 1], dtype=np.float32))
    single = vrk.convert_direction_vrk2ue(vrk.FVector(*positions[5]))
    assert list(single) == converted[5].tolist()
    assert vrk.convert_position_vrk2ue(positions[5].astype(np.float64)).tolist() == converted[5].tolist()
    with pytest.raises(TypeError):
        vrk.convert_position_ue2vrk(np.zeros((3, 2)))


def test_transforms_as_matrices():
    transform = vrk.FTransform(Translation=(5, 6, 7), Scale=(2, 3, 4))
    matrix = vrk.transform_to_vrk_matrix(transform)
    expected = np.zeros((4, 4), dtype=np.float32)
    expected[0, 0], expected[1, 1], expected[2, 2], expected[3] = 2, 3, 4, (5, -6, 7, 1)
    np.testing.assert_array_equal(matrix, expected)
    direct = transform.toVRKMatrix()
    assert direct.shape == (4, 4) and direct[3].tolist() == [5, 6, 7, 1]
    assert transform.getMatrix3().tolist() == [[2, 0, 0], [0, 3, 0], [0, 0, 4]]
    mirrored = vrk.convert_transform_ue2vrk(transform)
    assert list(mirrored.Translation) == [5, -6, 7]
    assert list(vrk.convert_transform_ue2vrk(mirrored).Translation) == [5, 6, 7]
    assert vrk.quaternion_to_vrk_matrix(vrk.FQuaternion()).tolist() == np.eye(3).tolist()
