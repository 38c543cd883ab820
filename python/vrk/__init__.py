"""vrk: scene files, task files and render packages.

Read and write scene files ("zcrm", versions 1 to 6) and read task files ("zcrt") with the same
C++ library the uploader and vrktool use; check a render package as ``vrktool check --json`` does.

Records keep the library's names (``scene.Meshes[0].Vectors1``, ``material.DiffuseMap``,
``scene.Header.Version``). Attributes read and write the C++ records in place; mesh lists are numpy
arrays over the scene's own memory. Storing a record into another (``scene.Materials.append(m)``,
``model.Transform = t``) copies it.

Sources are a path (str or os.PathLike), a bytes-like object, or a binary file object (read from its
current position). A path that cannot be opened raises the OSError subclass ``open`` raises; content
that is no scene or task file, or is damaged, raises :class:`FormatError` with the byte offset.
Reading, writing and checking run without the GIL, so threads work in parallel. Nothing is printed.
"""

import os as _os
import stat as _stat
import tempfile as _tempfile
import zlib as _zlib

from . import _vrk
from ._vrk import (  # noqa: F401  (the public classes and functions)
    FAuxiliaryLightPoint,
    FAuxiliaryLightPointList,
    FAuxiliaryLightSpot,
    FAuxiliaryLightSpotList,
    FCamera,
    FCameraList,
    FCRScene,
    FCRTask,
    FHeader,
    FLightDirect,
    FLightDirectList,
    FLightPoint,
    FLightPointList,
    FLightSpot,
    FLightSpotList,
    FLinearColor,
    FMaterial,
    FMaterialList,
    FMesh,
    FMeshLight,
    FMeshLightList,
    FMeshList,
    FModel,
    FModelList,
    FormatError,
    FProperty,
    FPropertyList,
    FQuaternion,
    FRectangleLight,
    FRectangleLightList,
    FSceneNode,
    FSceneNodeList,
    FTaskHeader,
    FTransform,
    FTransformList,
    FVector,
    FVector2D,
    convert_direction_ue2vrk,
    convert_direction_vrk2ue,
    convert_position_ue2vrk,
    convert_position_vrk2ue,
    convert_transform_ue2vrk,
    convert_transform_vrk2ue,
    optimize_scene,
    quaternion_to_vrk_matrix,
    raise_indices_for_writing,
    transform_to_vrk_matrix,
)

#: The version of the vrk library the module was built with.
__version__ = _vrk.__version__

__all__ = [name for name in dir(_vrk) if not name.startswith("_")] + [
    "read_scene",
    "read_task",
    "write_scene",
    "read_cameras",
    "check_package",
]

# A task file lists cameras of a few dozen bytes each: the uploader never inflates a larger entry.
_LARGEST_TASK_ENTRY = 4 << 20
_TASK_ENTRY = "CRTask"


def _is_path(source):
    return isinstance(source, str) or hasattr(source, "__fspath__")


def read_scene(source, *, strict=True):
    """Reads a scene file and returns its :class:`FCRScene`.

    Index fields come out 0-based (-1 for none), as the library's reader gives them.
    With ``strict`` (the default) a damaged file raises :class:`FormatError` saying what is wrong
    and at which byte; with ``strict=False`` the scene holds what could be read. A file that is no
    scene file raises FormatError either way; a path that cannot be opened raises OSError.
    """
    return _vrk._read_scene(source, strict)


def read_task(source, *, strict=True):
    """Reads a task file and returns its :class:`FCRTask` (header and cameras).

    Errors as for :func:`read_scene`.
    """
    return _vrk._read_task(source, strict)


def write_scene(scene, target=None, *, raise_indices=False, material_lines=None):
    """Writes ``scene`` as a scene file in the layout of ``scene.Header.Version``.

    ``target``: None (the file is returned as bytes), a path, or a binary file object (written from
    its current position; one that cannot seek gets the whole file in one go). A path is written
    under a temporary name beside it and renamed over it only once complete, so a failed write
    leaves an existing file as it was; its permission bits are kept. A path naming a device or FIFO
    is written into directly.

    The scene must hold the indices 1-based (the form for writing). ``raise_indices=True`` writes a
    scene that was read (0-based) as it was stored, without changing the scene.
    ``material_lines``: a callable that receives the console line of each material written (as
    str, in order); by default the lines are dropped.
    """
    if not _is_path(target):
        return _vrk._write_scene(scene, target, raise_indices, material_lines)
    path = _os.fsdecode(_os.fspath(target))
    try:
        existing = _os.stat(path)
    except FileNotFoundError:
        existing = None
    if existing is not None and not _stat.S_ISREG(existing.st_mode) and not _stat.S_ISDIR(existing.st_mode):
        with open(path, "wb", buffering=0) as file:
            _vrk._write_scene(scene, file, raise_indices, material_lines)
        return None
    folder, name = _os.path.split(_os.path.abspath(path))
    handle, temporary = _tempfile.mkstemp(prefix="." + _os.fsdecode(name) + ".", suffix=".tmp", dir=folder)
    try:
        with open(handle, "wb", buffering=0) as file:
            _vrk._write_scene(scene, file, raise_indices, material_lines)
            _os.fsync(file.fileno())
        if existing is not None:
            _os.chmod(temporary, _stat.S_IMODE(existing.st_mode))
        else:
            mask = _os.umask(0)
            _os.umask(mask)
            _os.chmod(temporary, 0o666 & ~mask)
        _os.replace(temporary, path)
    except BaseException:
        try:
            _os.unlink(temporary)
        except OSError:
            pass
        raise
    return None


def _read_at(source, offset, count):
    """`count` bytes (fewer at the end) at `offset` of a path, a bytes-like object or a file object."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        return bytes(memoryview(source)[offset:offset + count])
    if _is_path(source):
        with open(source, "rb") as file:
            file.seek(offset)
            return file.read(count)
    source.seek(offset)
    return source.read(count)


def _task_entry_bytes(source):
    """The inflated bytes of the root entry "CRTask" as the uploader reads them, or None."""
    entry = _vrk._locate_entry(source, _TASK_ENTRY)
    if entry is None or entry["uncompressed_size"] > _LARGEST_TASK_ENTRY or entry["flags"] & 1:
        return None
    offset = entry["local_header_offset"]
    header = _read_at(source, offset, 30)
    if len(header) < 30 or header[:4] != b"PK\3\4":
        return None
    name_length, extra_length = int.from_bytes(header[26:28], "little"), int.from_bytes(header[28:30], "little")
    if _read_at(source, offset + 30, name_length) != _TASK_ENTRY.encode():
        return None  # the local header does not match the directory
    data = _read_at(source, offset + 30 + name_length + extra_length, entry["compressed_size"])
    if len(data) != entry["compressed_size"]:
        return None
    if entry["method"] == 0:
        task = data
    elif entry["method"] == 8:
        inflater = _zlib.decompressobj(-15)
        try:
            task = inflater.decompress(data, entry["uncompressed_size"] + 1)
        except _zlib.error:
            return None
    else:
        return None
    if len(task) != entry["uncompressed_size"] or _zlib.crc32(task) != entry["crc"]:
        return None
    return task


def read_cameras(source):
    """The cameras of a render package as the uploader sends them.

    Returns ``(cameras_json, camera_version)``: the compact JSON text of the task file's cameras,
    ``[{"resolution_x":W,"resolution_y":H},...]``, and the task file's version; or None when the
    uploader would find no cameras: the package is no readable zip, it has no root entry named
    exactly "CRTask" (or has it twice), the entry is larger than 4 MiB, is encrypted or compressed
    with a method other than stored or deflated, fails its checksum, or is not a complete task file.
    The entry is found with the library's zip directory reader, the one the uploader uses. A path
    that cannot be opened raises OSError.
    """
    task = _task_entry_bytes(source)
    return None if task is None else _vrk._cameras_json(task)


def check_package(source):
    """Checks a render package (a zip) as ``vrktool check --json`` does and returns its report.

    The report is that JSON document as Python objects: "package" (the path, or "-" for other
    sources), "ok", the counts, "problems" (each with "severity", "code", "message", "entry",
    "offset", "offsetIn"), "scenes" and "tasks". The package is read as vrktool reads it (a
    seekable one has its central directory read first); a pipe or socket file object will do. A
    path that cannot be opened, or a read that fails, raises OSError; problems in the package are in
    the report, never raised.
    """
    name = _os.fsdecode(_os.fspath(source)) if _is_path(source) else "-"
    return _vrk._check_package(source, name)
