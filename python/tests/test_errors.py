"""What a damaged or foreign file raises: FormatError with the offset, OSError for paths."""

import struct

import pytest

import vrk
from conftest import scene_bytes


def header_field(data, index):
    return struct.unpack_from("<I", data, 4 * index)[0]


def with_field(data, index, value):
    changed = bytearray(data)
    struct.pack_into("<I", changed, 4 * index, value)
    return bytes(changed)


def damaged_scenes(data):
    """(name, bytes, expected offset, a word of the message) for one C++-written scene of version 6."""
    geometry = header_field(data, 9)
    yield "cut in the header", data[:30], 0, "cut off"
    yield "another magic", b"zcrx" + data[4:], 0, "b'zcrx'"
    yield "a section past the end", with_field(data, 5, len(data) + 100), 20, "past the end"
    yield "a section inside the header", with_field(data, 9, 8), 36, "inside the header"
    yield "a mesh count beyond the data", data[:geometry] + struct.pack("<I", 10**8) + data[geometry + 4:], \
        geometry, "count"
    # Sections are checked in the file's order of the header: a cut shows in the last section.
    properties = header_field(data, 13)
    assert properties + header_field(data, 14) == len(data)
    yield "cut inside the last section", data[:-2], properties, "property count"


def test_damaged_scenes_raise_format_error_with_the_offset(cpp_files):
    data = scene_bytes(cpp_files, 6)
    for name, damaged, offset, word in damaged_scenes(data):
        with pytest.raises(vrk.FormatError) as raised:
            vrk.read_scene(damaged)
        assert isinstance(raised.value, ValueError), name
        assert raised.value.offset == offset, (name, str(raised.value))
        assert word in str(raised.value), (name, str(raised.value))


def test_without_strict_a_damaged_scene_gives_what_could_be_read(cpp_files):
    data = scene_bytes(cpp_files, 6)
    geometry = header_field(data, 9)
    scene = vrk.read_scene(data[: geometry + 10], strict=False)
    assert len(scene.Meshes) == 1  # the mesh being read when the data ended
    with pytest.raises(vrk.FormatError):
        vrk.read_scene(b"zcrt" + data[4:], strict=False)  # another kind of file still raises


def test_damaged_tasks(cpp_files):
    data = (cpp_files / "task-v2.zcrt").read_bytes()
    # A cut camera list shows at the count, which the bytes left cannot hold.
    for damaged, offset in [(data[:6], 0), (b"zcrm" + data[4:], 0), (data[:-3], 8)]:
        with pytest.raises(vrk.FormatError) as raised:
            vrk.read_task(damaged)
        assert raised.value.offset == offset, str(raised.value)


def test_paths_that_cannot_be_opened_raise_oserror_with_the_path(tmp_path):
    missing = tmp_path / "missing.zcrm"
    with pytest.raises(FileNotFoundError) as raised:
        vrk.read_scene(missing)
    assert raised.value.filename == str(missing)
    with pytest.raises(IsADirectoryError):
        vrk.read_task(str(tmp_path))
    with pytest.raises(FileNotFoundError):
        vrk.check_package(missing)
    with pytest.raises(TypeError):
        vrk.read_scene(42)


def test_errors_of_the_file_object_come_through():
    class Failing:
        def readinto(self, buffer):
            raise OSError(5, "device failed")

        def seekable(self):
            return False

        def read(self, *size):
            raise OSError(5, "device failed")

    with pytest.raises(OSError, match="device failed"):
        vrk.read_scene(Failing())
    with pytest.raises(OSError, match="device failed"):
        vrk.check_package(Failing())


def test_file_objects_that_claim_too_much_raise():
    class Boasting:
        def seekable(self):
            return False

        def readinto(self, buffer):
            return len(buffer) * 1000

        def writable(self):
            return True

        def tell(self):
            return 0

        def write(self, data):
            return len(data) + 1

    with pytest.raises(ValueError, match="readinto"):
        vrk.check_package(Boasting())
    target = Boasting()
    target.seekable = lambda: True
    with pytest.raises(ValueError, match="write"):
        vrk.write_scene(vrk.FCRScene(), target)
