"""Writes the type stubs of the vrk module (vrk/__init__.pyi) from the built module's classes and
docstrings:

    PYTHONPATH=<build>/python /usr/bin/python3 python/tools/make_stubs.py > python/vrk/__init__.pyi

Attribute types come from the first word of each attribute's docstring (float, int, str, FVector,
"(n, 3) float32", ...). tests/test_stub.py checks that the stub names everything the module offers.
"""
import inspect, re, vrk, vrk._vrk as native
out = ['"""Type stubs of the vrk module (scene files, task files, render packages)."""', "",
       "import os", "from typing import Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple, Union, overload", "",
       "import numpy as np", "import numpy.typing as npt", "",
       "Source = Union[str, os.PathLike, bytes, bytearray, memoryview, Any]",
       '"""A path, a bytes-like object, or a binary file object."""',
       "VectorLike = Union['FVector', Sequence[float]]", "",
       "__version__: str", '"""The version of the vrk library the module was built with."""', ""]
def typ(doc, name):
    d = (doc or "").split(":")[0].split(" (")[0].strip()
    m = {"float": "float", "int": "int", "bool": "bool", "str": "str", "bytes": "bytes",
         "dict[str, int]": "Dict[str, int]", "list[int]": "List[int]"}
    if d in m: return m[d]
    if d.startswith("(n, 3) float32") or d.startswith("(n, 2) float32"): return "npt.NDArray[np.float32]"
    if d.startswith("(n,) uint32"): return "npt.NDArray[np.uint32]"
    if re.match(r"^F[A-Za-z0-9]+$", d): return d
    raise SystemExit(f"no type for {name}: {doc!r}")
setter_types = {"FVector": "VectorLike", "FVector2D": "Union['FVector2D', Sequence[float]]",
                "FLinearColor": "Union['FLinearColor', Sequence[float]]", "FQuaternion": "Union['FQuaternion', Sequence[float]]",
                "npt.NDArray[np.float32]": "npt.ArrayLike", "npt.NDArray[np.uint32]": "npt.ArrayLike"}
classes = [n for n in dir(native) if isinstance(getattr(native, n), type) and n != "FormatError"]
out += ["class FormatError(ValueError):", '    """' + native.FormatError.__doc__ + '"""', "    offset: int", ""]
for n in classes:
    c = getattr(native, n)
    out.append(f"class {n}:")
    out.append(f'    """{c.__doc__}"""')
    if n.endswith("List"):
        e = n[:-4]
        out += [f"    def __len__(self) -> int: ...",
                f"    @overload\n    def __getitem__(self, index: int) -> {e}: ...",
                f"    @overload\n    def __getitem__(self, index: slice) -> List[{e}]: ...",
                f"    def __setitem__(self, index: int, value: {e}) -> None: ...",
                f"    def __delitem__(self, index: int) -> None: ...",
                f"    def __iter__(self) -> Iterator[{e}]: ...",
                f"    def append(self, value: {e}) -> {e}:\n        \"\"\"Appends a copy of the record; returns the new element.\"\"\"",
                f"    def insert(self, index: int, value: {e}) -> None: ...",
                f"    def extend(self, values: Iterator[{e}]) -> None: ...",
                f"    def clear(self) -> None: ...", ""]
        continue
    props = [(k, v) for k, v in c.__dict__.items() if isinstance(v, property)]
    init = ", ".join(f"{k}: {setter_types.get(typ(v.__doc__, k), typ(v.__doc__, k))} = ..." for k, v in props)
    if n in ("FVector",): out.append("    @overload\n    def __init__(self, X: float, Y: float, Z: float) -> None: ...")
    if n in ("FVector2D",): out.append("    @overload\n    def __init__(self, X: float, Y: float) -> None: ...")
    if n in ("FQuaternion",): out.append("    @overload\n    def __init__(self, X: float, Y: float, Z: float, W: float) -> None: ...")
    if n in ("FLinearColor",): out.append("    @overload\n    def __init__(self, R: float, G: float, B: float, A: float) -> None: ...")
    over = "    @overload\n" if n in ("FVector", "FVector2D", "FQuaternion", "FLinearColor") else ""
    out.append(f"{over}    def __init__(self, *, {init}) -> None:\n        \"\"\"A new record with the library's defaults; keywords set fields by name.\"\"\"")
    for k, v in props:
        t = typ(v.__doc__, k)
        st = setter_types.get(t, t)
        out.append("    @property")
        out.append(f"    def {k}(self) -> {t}:\n        \"\"\"{v.__doc__}\"\"\"")
        out.append(f"    @{k}.setter")
        out.append(f"    def {k}(self, value: {st}) -> None: ...")
    out.append(f"    def copy(self) -> {n}:\n        \"\"\"An independent copy of the record.\"\"\"")
    extra = {"FHeader": ["def isVaild(self) -> bool: ..."], "FTaskHeader": ["def isVaild(self) -> bool: ..."],
             "FMaterial": ["def hash_code(self) -> int: ..."],
             "FTransform": ["def toVRKMatrix(self) -> npt.NDArray[np.float32]:\n        \"\"\"" + c.toVRKMatrix.__doc__.split("\n",2)[-1].strip() + "\"\"\"" if n == "FTransform" else "",
                            "def getMatrix3(self) -> npt.NDArray[np.float32]: ..."],
             "FVector": ["def __iter__(self) -> Iterator[float]: ..."], "FVector2D": ["def __iter__(self) -> Iterator[float]: ..."]}
    for x in extra.get(n, []):
        out.append("    " + x)
    out.append("")
def fdoc(f):
    return f.__doc__.strip().split("\n", 2)[-1].strip() if f.__doc__ else ""
funcs = {
 "read_scene": "def read_scene(source: Source, *, strict: bool = True) -> FCRScene:",
 "read_task": "def read_task(source: Source, *, strict: bool = True) -> FCRTask:",
 "write_scene": "def write_scene(scene: FCRScene, target: Union[None, str, os.PathLike, Any] = None, *, raise_indices: bool = False, material_lines: Optional[Callable[[str], Any]] = None) -> Optional[bytes]:",
 "read_cameras": "def read_cameras(source: Source) -> Optional[Tuple[str, int]]:",
 "check_package": "def check_package(source: Source) -> Dict[str, Any]:",
 "raise_indices_for_writing": "def raise_indices_for_writing(scene: FCRScene) -> None:",
 "optimize_scene": "def optimize_scene(scene: FCRScene) -> int:",
 "quaternion_to_vrk_matrix": "def quaternion_to_vrk_matrix(rotation: FQuaternion) -> npt.NDArray[np.float32]:",
 "transform_to_vrk_matrix": "def transform_to_vrk_matrix(transform: FTransform) -> npt.NDArray[np.float32]:",
 "convert_transform_ue2vrk": "def convert_transform_ue2vrk(transform: FTransform) -> FTransform:",
 "convert_transform_vrk2ue": "def convert_transform_vrk2ue(transform: FTransform) -> FTransform:",
}
for name in ["convert_position_ue2vrk", "convert_position_vrk2ue", "convert_direction_ue2vrk", "convert_direction_vrk2ue"]:
    f = getattr(vrk, name)
    out += ["@overload", f"def {name}(positions: FVector) -> FVector: ...", "@overload",
            f"def {name}(positions: npt.ArrayLike) -> npt.NDArray[np.float32]:", f'    """{fdoc(f)}"""']
for name, sig in funcs.items():
    f = getattr(vrk, name)
    d = inspect.getdoc(f) if not name.startswith(("raise","opt","quat","trans","conv")) else fdoc(f)
    out += [sig, '    """' + d.replace('\\', '\\\\').replace('\n', '\n    ') + '"""']
print("\n".join(line.rstrip() for line in "\n".join(out).split("\n")))
