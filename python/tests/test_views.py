"""Mesh lists as numpy views of the scene's own memory."""

import gc

import numpy as np
import pytest

import vrk
from conftest import scene_bytes


def first_mesh_with_vectors(scene):
    return next(m for m in scene.Meshes if len(m.Vectors1) > 0)


def test_views_have_the_described_shapes_and_share_memory(cpp_files):
    mesh = first_mesh_with_vectors(vrk.read_scene(scene_bytes(cpp_files, 6)))
    for name, shape, dtype in [("Vectors1", 3, np.float32), ("Vectors2", 3, np.float32),
                               ("Vectors3", 3, np.float32), ("Vectors2D", 2, np.float32),
                               ("Values1", None, np.uint32), ("Values2", None, np.uint32)]:
        view = getattr(mesh, name)
        assert view.dtype == dtype and (view.ndim == 1 if shape is None else view.shape[1:] == (shape,)), name
        if len(view):
            assert np.shares_memory(view, getattr(mesh, name)), name  # both views of one list


def test_a_view_outlives_its_scene(cpp_files):
    scene = vrk.read_scene(scene_bytes(cpp_files, 6))
    view = first_mesh_with_vectors(scene).Vectors1
    expected = view.copy()
    del scene
    gc.collect()
    garbage = [np.full((1000, 3), 7.0, dtype=np.float32) for _ in range(200)]  # reuse freed memory
    others = [vrk.read_scene(scene_bytes(cpp_files, v)) for v in range(1, 7)]
    np.testing.assert_array_equal(view, expected)
    del garbage, others


def test_writing_through_a_view_changes_the_file(cpp_files):
    scene = vrk.read_scene(scene_bytes(cpp_files, 6))
    mesh = first_mesh_with_vectors(scene)
    mesh.Vectors1[0] = (1.5, 2.5, 3.5)
    mesh.Values1[:] = 42
    back = vrk.read_scene(vrk.write_scene(scene, raise_indices=True))
    index = next(i for i, m in enumerate(scene.Meshes) if len(m.Vectors1) > 0)
    assert back.Meshes[index].Vectors1[0].tolist() == [1.5, 2.5, 3.5]
    assert (back.Meshes[index].Values1 == 42).all()


def test_assigning_replaces_with_a_copy_and_old_views_stay_readable(cpp_files):
    scene = vrk.read_scene(scene_bytes(cpp_files, 6))
    index = next(i for i, m in enumerate(scene.Meshes) if len(m.Vectors1) > 0)
    mesh = scene.Meshes[index]
    old = mesh.Vectors1
    old_values = old.copy()
    source = np.arange(3000, dtype=np.float64).reshape(1000, 3)  # another dtype: converted
    mesh.Vectors1 = source
    source[0, 0] = -1  # a copy was taken
    assert mesh.Vectors1.shape == (1000, 3) and mesh.Vectors1[0, 0] == 0
    np.testing.assert_array_equal(old, old_values)  # the replaced list is kept for its view
    view = mesh.Vectors1
    del scene.Meshes[index]
    gc.collect()
    assert view[999].tolist() == [2997, 2998, 2999]  # the removed mesh's list is kept for its view
    with pytest.raises(ValueError):
        vrk.FMesh().Vectors1 = np.zeros((4, 2))
    with pytest.raises(ValueError):
        vrk.FMesh().Values1 = np.zeros((4, 2))
    with pytest.raises(TypeError):
        vrk.FMesh().Vectors2D = "text"


def test_a_mesh_made_in_python_keeps_its_own_views():
    mesh = vrk.FMesh()
    mesh.Vectors2D = [[1, 2], [3, 4]]
    view = mesh.Vectors2D
    del mesh
    gc.collect()
    assert view.tolist() == [[1, 2], [3, 4]]
    assert vrk.FMesh().Vectors1.shape == (0, 3)
