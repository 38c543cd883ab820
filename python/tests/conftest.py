"""Shared fixtures: the files the C++ library writes, vrktool, and small helpers."""

import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

import vrk


@pytest.fixture(scope="session")
def cpp_files(tmp_path_factory):
    """Scene files of versions 1 to 6 and task files of versions 1 and 2 written by the C++ library."""
    folder = tmp_path_factory.mktemp("cpp-files")
    subprocess.run([os.environ["VRK_PYTHON_FIXTURES"], str(folder)], check=True)
    return folder


@pytest.fixture(scope="session")
def vrktool():
    """Runs vrktool with the arguments given; returns (exit code, standard output)."""

    def run(*arguments):
        done = subprocess.run([os.environ["VRKTOOL"], *map(str, arguments)], capture_output=True)
        return done.returncode, done.stdout

    return run


def assert_matches_json(record, expected, where="scene"):
    """Every member of vrktool's JSON form of a record equals the module's attribute of that name."""
    if isinstance(expected, dict):
        for name, value in expected.items():
            attribute = getattr(record, name)
            if name == "Magic":
                assert attribute == value.encode("latin-1"), where
            elif name == "Entries":
                assert attribute == value, where
            else:
                assert_matches_json(attribute, value, f"{where}.{name}")
    elif isinstance(expected, list):
        if isinstance(record, np.ndarray):
            if record.ndim == 1:
                assert record.tolist() == expected, where
            else:
                names = "XYZ"[: record.shape[1]]
                want = np.array([[item[n] for n in names] for item in expected], dtype=np.float32)
                np.testing.assert_array_equal(record, want.reshape(record.shape), err_msg=where)
        else:
            assert len(record) == len(expected), where
            for index, (item, value) in enumerate(zip(record, expected)):
                assert_matches_json(item, value, f"{where}[{index}]")
    elif isinstance(expected, float) or (isinstance(expected, int) and isinstance(record, float)):
        assert np.float32(record) == np.float32(expected), where
    else:
        assert record == expected, where


def dump(vrktool, path):
    code, out = vrktool("dump", path)
    assert code == 0
    return json.loads(out)


def scene_bytes(cpp_files, version):
    return (cpp_files / f"scene-v{version}.zcrm").read_bytes()


def clean_scene(version=6):
    """A small scene whose every index names something that exists (a package check finds nothing)."""
    scene = vrk.FCRScene()
    scene.Header.Version = version
    scene.Materials.append(vrk.FMaterial(Name="paint", Category="metal"))
    mesh = scene.Meshes.append(vrk.FMesh(MaterialIndex=1))
    mesh.Vectors1 = np.arange(30, dtype=np.float32).reshape(10, 3)
    mesh.Values1 = np.arange(10)
    return vrk.write_scene(scene)
