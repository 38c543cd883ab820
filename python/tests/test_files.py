"""Scene and task files written by the C++ library, read and written back from Python."""

import io
import pathlib

import pytest

import vrk
from conftest import assert_matches_json, dump, scene_bytes


def sources(path):
    """The same file as each kind of source: str, PathLike, bytes, bytearray, memoryview, file objects."""
    data = path.read_bytes()
    return {
        "str": str(path),
        "PathLike": pathlib.Path(path),
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "raw file": open(path, "rb", buffering=0),
        "buffered file": open(path, "rb"),
        "BytesIO": io.BytesIO(data),
    }


@pytest.mark.parametrize("version", range(1, 7))
def test_every_version_reads_as_vrktool_dumps_it_and_writes_back_the_same_bytes(cpp_files, vrktool, version):
    path = cpp_files / f"scene-v{version}.zcrm"
    expected = dump(vrktool, path)
    for kind, source in sources(path).items():
        scene = vrk.read_scene(source)
        if hasattr(source, "close"):
            source.close()
        assert_matches_json(scene, expected, kind)
        # Written back as it was stored: the writer is lossless, so the bytes are the C++ writer's.
        assert vrk.write_scene(scene, raise_indices=True) == path.read_bytes(), kind


@pytest.mark.parametrize("version", [1, 2])
def test_tasks_read_as_vrktool_dumps_them(cpp_files, vrktool, version):
    path = cpp_files / f"task-v{version}.zcrt"
    task = vrk.read_task(path)
    assert_matches_json(task, dump(vrktool, path))
    assert [(c.resolution_x, c.resolution_y) for c in task.Cameras] == [(1920, 1080), (800, 600), (4294967295, 1)]


def test_a_file_object_is_read_from_its_position_and_written_at_it(cpp_files):
    data = scene_bytes(cpp_files, 3)
    stream = io.BytesIO(b"prefix" + data)
    stream.seek(6)
    scene = vrk.read_scene(stream)
    out = io.BytesIO()
    out.write(b"head")
    vrk.write_scene(scene, out, raise_indices=True)
    assert out.getvalue() == b"head" + data


class Unseekable(io.RawIOBase):
    """A pipe-like file object: reads and writes, never seeks."""

    def __init__(self, data=b""):
        self.data, self.taken = data, bytearray()

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, buffer):
        count = min(len(buffer), len(self.data), 7)  # short reads, as a pipe gives them
        buffer[:count] = self.data[:count]
        self.data = self.data[count:]
        return count

    def write(self, data):
        self.taken += bytes(data[:5])  # short writes
        return min(len(data), 5)


def test_streams_that_cannot_seek(cpp_files):
    data = scene_bytes(cpp_files, 6)
    scene = vrk.read_scene(Unseekable(data))
    target = Unseekable()
    vrk.write_scene(scene, target, raise_indices=True)
    assert bytes(target.taken) == data


def test_writing_to_a_path_replaces_the_file_whole_and_keeps_its_mode(cpp_files, tmp_path):
    scene = vrk.read_scene(cpp_files / "scene-v4.zcrm")
    target = tmp_path / "out.zcrm"
    target.write_bytes(b"old")
    target.chmod(0o640)
    vrk.write_scene(scene, target, raise_indices=True)
    assert target.read_bytes() == scene_bytes(cpp_files, 4)
    assert target.stat().st_mode & 0o777 == 0o640
    assert [p.name for p in tmp_path.iterdir()] == ["out.zcrm"]
    # A failed write leaves the file as it was and no temporary file behind.
    with pytest.raises(TypeError):
        vrk.write_scene("not a scene", target)
    assert target.read_bytes() == scene_bytes(cpp_files, 4)
    with pytest.raises(FileNotFoundError):
        vrk.write_scene(scene, tmp_path / "missing" / "out.zcrm")
    assert [p.name for p in tmp_path.iterdir()] == ["out.zcrm"]


def test_raise_indices_leaves_the_scene_as_it_was(cpp_files):
    scene = vrk.read_scene(cpp_files / "scene-v5.zcrm")
    before = [m.MaterialIndex for m in scene.Meshes], list(scene.SceneRoot.Indices)
    lines = []
    written = vrk.write_scene(scene, raise_indices=True, material_lines=lines.append)
    assert ([m.MaterialIndex for m in scene.Meshes], list(scene.SceneRoot.Indices)) == before
    assert len(lines) == len(scene.Materials) and all(line.startswith(" Category:") for line in lines)
    # raise_indices_for_writing does it in place, once.
    vrk.raise_indices_for_writing(scene)
    assert [m.MaterialIndex for m in scene.Meshes] == [i + 1 for i in before[0]]
    assert vrk.write_scene(scene) == written


def test_nothing_is_printed(cpp_files, capfd):
    scene = vrk.read_scene(cpp_files / "scene-v6.zcrm")
    assert len(scene.Materials) > 0
    vrk.write_scene(scene, raise_indices=True)
    assert capfd.readouterr() == ("", "")


def test_a_scene_built_from_nothing(tmp_path):
    scene = vrk.FCRScene()
    scene.Header.Version = 6
    red = scene.Materials.append(vrk.FMaterial(Name="red", DiffuseMap="maps/red.png", Color=(1, 0, 0, 1)))
    red.HasExtra = True
    red.Extra1 = "extra \U0001F600 \ud800"  # beyond the BMP, and a lone surrogate, both kept
    scene.Materials.append(red)  # a copy: the optimizer merges it
    scene.Materials.append(vrk.FMaterial(Name="blue"))
    mesh = vrk.FMesh(MaterialIndex=2, Flag=True)
    mesh.Vectors1 = [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
    mesh.Values1 = [0, 1, 2]
    mesh.Vectors2D = [[0.5, 0.5]] * 3
    scene.Meshes.append(mesh)
    scene.Meshes.append(vrk.FMesh(MaterialIndex=3))
    child = scene.SceneRoot.Children.append(vrk.FSceneNode(Indices=[1, 2]))
    child.Transform.Translation = (1, 2, 3)
    scene.Models.append(vrk.FModel(Name="m"))
    scene.LightPoints.append(vrk.FLightPoint(Name="sun", Flag2=True))
    scene.LightLines.append(vrk.FMeshLight(Index=1))
    scene.Properties.append(vrk.FProperty(Name="p", Entries={"a": 1, "b": 2}))
    assert vrk.optimize_scene(scene) == 1
    assert [m.Name for m in scene.Materials] == ["red", "blue"]
    assert [m.MaterialIndex for m in scene.Meshes] == [1, 2]

    path = tmp_path / "built.zcrm"
    vrk.write_scene(scene, path)
    back = vrk.read_scene(path)
    assert back.Materials[0].Extra1 == "extra \U0001F600 \ud800"
    assert [m.MaterialIndex for m in back.Meshes] == [0, 1]
    assert back.Meshes[0].Vectors1.tolist() == [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
    assert back.Meshes[0].Flag is True
    assert list(back.SceneRoot.Children[0].Transform.Translation) == [1, 2, 3]
    assert back.SceneRoot.Children[0].Indices == [0, 1]
    assert back.LightPoints[0].Name == "sun" and back.LightPoints[0].Flag2
    assert back.LightLines[0].Index == 0
    assert back.Properties[0].Entries == {"a": 1, "b": 2}
    assert vrk.write_scene(back, raise_indices=True) == path.read_bytes()


def test_records_refuse_what_does_not_fit():
    material = vrk.FMaterial()
    with pytest.raises(TypeError):
        material.Name = 3
    with pytest.raises(TypeError):
        material.HasExtra = 1
    with pytest.raises(TypeError):
        vrk.FMeshLight().Index = -1  # an unsigned 32-bit field
    with pytest.raises(TypeError):
        vrk.FHeader().Version = 2**32
    with pytest.raises(TypeError):
        material.Color = (1, 2)
    with pytest.raises(ValueError):
        vrk.FHeader().Magic = b"zcr"
    scene = vrk.FCRScene()
    with pytest.raises(IndexError):
        scene.Meshes[0]
    scene.Meshes.append(vrk.FMesh())
    mesh = scene.Meshes[0]
    del scene.Meshes[0]
    with pytest.raises(IndexError):  # a reference to a removed record reads nothing freed
        mesh.MaterialIndex


def test_a_tree_too_deep_to_reach_raises_instead_of_crashing():
    scene = vrk.FCRScene()
    node = scene.SceneRoot
    with pytest.raises(RecursionError):
        for _ in range(100_000):
            node = node.Children.append(vrk.FSceneNode())
    depth = 0
    node = scene.SceneRoot
    while len(node.Children) > 0 and depth < 1024:
        node, depth = node.Children[0], depth + 1
    assert depth == 1024  # trees as deep as the reader reads from files are reached
    back = vrk.read_scene(vrk.write_scene(scene), strict=False)
    assert len(back.SceneRoot.Children) == 1
