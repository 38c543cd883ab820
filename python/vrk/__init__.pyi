"""Type stubs of the vrk module (scene files, task files, render packages)."""

import os
from typing import Any, Callable, Dict, Iterator, List, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

Source = Union[str, os.PathLike, bytes, bytearray, memoryview, Any]
"""A path, a bytes-like object, or a binary file object."""
VectorLike = Union['FVector', Sequence[float]]

__version__: str
"""The version of the vrk library the module was built with."""

class FormatError(ValueError):
    """A scene or task file that is not one (another magic) or is damaged. A ValueError; `offset` is the byte offset from the file's start where the problem lies."""
    offset: int

class FAuxiliaryLightPoint:
    """An auxiliary point light."""
    def __init__(self, *, Vector: VectorLike = ..., Flag1: bool = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Value2: float = ..., Name: str = ..., Value3: float = ..., Value4: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector(self) -> FVector:
        """FVector"""
    @Vector.setter
    def Vector(self, value: VectorLike) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 2)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Value3(self) -> float:
        """float (version 2)"""
    @Value3.setter
    def Value3(self, value: float) -> None: ...
    @property
    def Value4(self) -> float:
        """float: stored as a byte, read as 2.0 or 1.0"""
    @Value4.setter
    def Value4(self, value: float) -> None: ...
    def copy(self) -> FAuxiliaryLightPoint:
        """An independent copy of the record."""

class FAuxiliaryLightPointList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FAuxiliaryLightPoint: ...
    @overload
    def __getitem__(self, index: slice) -> List[FAuxiliaryLightPoint]: ...
    def __setitem__(self, index: int, value: FAuxiliaryLightPoint) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FAuxiliaryLightPoint]: ...
    def append(self, value: FAuxiliaryLightPoint) -> FAuxiliaryLightPoint:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FAuxiliaryLightPoint) -> None: ...
    def extend(self, values: Iterator[FAuxiliaryLightPoint]) -> None: ...
    def clear(self) -> None: ...

class FAuxiliaryLightSpot:
    """An auxiliary spot light."""
    def __init__(self, *, Vector1: VectorLike = ..., Vector2: VectorLike = ..., Flag1: bool = ..., Value1: float = ..., Value2: float = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value3: float = ..., Value4: float = ..., Name: str = ..., Value5: float = ..., Value6: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector1(self) -> FVector:
        """FVector"""
    @Vector1.setter
    def Vector1(self, value: VectorLike) -> None: ...
    @property
    def Vector2(self) -> FVector:
        """FVector"""
    @Vector2.setter
    def Vector2(self, value: VectorLike) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 2)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value3(self) -> float:
        """float"""
    @Value3.setter
    def Value3(self, value: float) -> None: ...
    @property
    def Value4(self) -> float:
        """float"""
    @Value4.setter
    def Value4(self, value: float) -> None: ...
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Value5(self) -> float:
        """float (version 2)"""
    @Value5.setter
    def Value5(self, value: float) -> None: ...
    @property
    def Value6(self) -> float:
        """float: stored as a byte, read as 2.0 or 1.0"""
    @Value6.setter
    def Value6(self, value: float) -> None: ...
    def copy(self) -> FAuxiliaryLightSpot:
        """An independent copy of the record."""

class FAuxiliaryLightSpotList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FAuxiliaryLightSpot: ...
    @overload
    def __getitem__(self, index: slice) -> List[FAuxiliaryLightSpot]: ...
    def __setitem__(self, index: int, value: FAuxiliaryLightSpot) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FAuxiliaryLightSpot]: ...
    def append(self, value: FAuxiliaryLightSpot) -> FAuxiliaryLightSpot:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FAuxiliaryLightSpot) -> None: ...
    def extend(self, values: Iterator[FAuxiliaryLightSpot]) -> None: ...
    def clear(self) -> None: ...

class FCRScene:
    """A whole scene: header, meshes, models, the node tree, materials, eight light lists, properties. A scene read from a file holds 0-based indices; one built for writing holds them 1-based (see raise_indices_for_writing)."""
    def __init__(self, *, Header: FHeader = ..., Meshes: FMeshList = ..., Models: FModelList = ..., SceneRoot: FSceneNode = ..., Materials: FMaterialList = ..., LightPoints: FLightPointList = ..., LightSpots: FLightSpotList = ..., LightDirects: FLightDirectList = ..., AuxLightPoints: FAuxiliaryLightPointList = ..., AuxLightSpots: FAuxiliaryLightSpotList = ..., LightLines: FMeshLightList = ..., LightMeshes: FMeshLightList = ..., LightRects: FRectangleLightList = ..., Properties: FPropertyList = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Header(self) -> FHeader:
        """FHeader"""
    @Header.setter
    def Header(self, value: FHeader) -> None: ...
    @property
    def Meshes(self) -> FMeshList:
        """FMeshList"""
    @Meshes.setter
    def Meshes(self, value: FMeshList) -> None: ...
    @property
    def Models(self) -> FModelList:
        """FModelList"""
    @Models.setter
    def Models(self, value: FModelList) -> None: ...
    @property
    def SceneRoot(self) -> FSceneNode:
        """FSceneNode: the root of the node tree"""
    @SceneRoot.setter
    def SceneRoot(self, value: FSceneNode) -> None: ...
    @property
    def Materials(self) -> FMaterialList:
        """FMaterialList"""
    @Materials.setter
    def Materials(self, value: FMaterialList) -> None: ...
    @property
    def LightPoints(self) -> FLightPointList:
        """FLightPointList"""
    @LightPoints.setter
    def LightPoints(self, value: FLightPointList) -> None: ...
    @property
    def LightSpots(self) -> FLightSpotList:
        """FLightSpotList"""
    @LightSpots.setter
    def LightSpots(self, value: FLightSpotList) -> None: ...
    @property
    def LightDirects(self) -> FLightDirectList:
        """FLightDirectList"""
    @LightDirects.setter
    def LightDirects(self, value: FLightDirectList) -> None: ...
    @property
    def AuxLightPoints(self) -> FAuxiliaryLightPointList:
        """FAuxiliaryLightPointList"""
    @AuxLightPoints.setter
    def AuxLightPoints(self, value: FAuxiliaryLightPointList) -> None: ...
    @property
    def AuxLightSpots(self) -> FAuxiliaryLightSpotList:
        """FAuxiliaryLightSpotList"""
    @AuxLightSpots.setter
    def AuxLightSpots(self, value: FAuxiliaryLightSpotList) -> None: ...
    @property
    def LightLines(self) -> FMeshLightList:
        """FMeshLightList: line lights"""
    @LightLines.setter
    def LightLines(self, value: FMeshLightList) -> None: ...
    @property
    def LightMeshes(self) -> FMeshLightList:
        """FMeshLightList: mesh lights"""
    @LightMeshes.setter
    def LightMeshes(self, value: FMeshLightList) -> None: ...
    @property
    def LightRects(self) -> FRectangleLightList:
        """FRectangleLightList"""
    @LightRects.setter
    def LightRects(self, value: FRectangleLightList) -> None: ...
    @property
    def Properties(self) -> FPropertyList:
        """FPropertyList"""
    @Properties.setter
    def Properties(self, value: FPropertyList) -> None: ...
    def copy(self) -> FCRScene:
        """An independent copy of the record."""

class FCRTask:
    """A task file: header and cameras."""
    def __init__(self, *, Header: FTaskHeader = ..., Cameras: FCameraList = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Header(self) -> FTaskHeader:
        """FTaskHeader"""
    @Header.setter
    def Header(self, value: FTaskHeader) -> None: ...
    @property
    def Cameras(self) -> FCameraList:
        """FCameraList"""
    @Cameras.setter
    def Cameras(self, value: FCameraList) -> None: ...
    def copy(self) -> FCRTask:
        """An independent copy of the record."""

class FCamera:
    """A camera of a task: three vectors, a flag and the resolution."""
    def __init__(self, *, Vector1: VectorLike = ..., Vector2: VectorLike = ..., Vector3: VectorLike = ..., Flag: bool = ..., Value1: float = ..., resolution_x: int = ..., resolution_y: int = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector1(self) -> FVector:
        """FVector"""
    @Vector1.setter
    def Vector1(self, value: VectorLike) -> None: ...
    @property
    def Vector2(self) -> FVector:
        """FVector"""
    @Vector2.setter
    def Vector2(self, value: VectorLike) -> None: ...
    @property
    def Vector3(self) -> FVector:
        """FVector"""
    @Vector3.setter
    def Vector3(self, value: VectorLike) -> None: ...
    @property
    def Flag(self) -> bool:
        """bool (version 2; default True)"""
    @Flag.setter
    def Flag(self, value: bool) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def resolution_x(self) -> int:
        """int: image width in pixels"""
    @resolution_x.setter
    def resolution_x(self, value: int) -> None: ...
    @property
    def resolution_y(self) -> int:
        """int: image height in pixels"""
    @resolution_y.setter
    def resolution_y(self, value: int) -> None: ...
    def copy(self) -> FCamera:
        """An independent copy of the record."""

class FCameraList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FCamera: ...
    @overload
    def __getitem__(self, index: slice) -> List[FCamera]: ...
    def __setitem__(self, index: int, value: FCamera) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FCamera]: ...
    def append(self, value: FCamera) -> FCamera:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FCamera) -> None: ...
    def extend(self, values: Iterator[FCamera]) -> None: ...
    def clear(self) -> None: ...

class FHeader:
    """The scene file header: magic, version and section places."""
    def __init__(self, *, Magic: bytes = ..., Version: int = ..., Reserved: int = ..., SceneNodeOffset: int = ..., SceneNodeSize: int = ..., ModelOffset: int = ..., ModelSize: int = ..., LightOffset: int = ..., LightSize: int = ..., GeometryOffset: int = ..., GeometrySize: int = ..., MaterialOffset: int = ..., MaterialSize: int = ..., PropertyOffset: int = ..., PropertySize: int = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Magic(self) -> bytes:
        """bytes: the file kind, b'zcrm' for a scene"""
    @Magic.setter
    def Magic(self, value: bytes) -> None: ...
    @property
    def Version(self) -> int:
        """int: format version 1 to 6; decides the record layouts"""
    @Version.setter
    def Version(self, value: int) -> None: ...
    @property
    def Reserved(self) -> int:
        """int: carried through unchanged"""
    @Reserved.setter
    def Reserved(self, value: int) -> None: ...
    @property
    def SceneNodeOffset(self) -> int:
        """int"""
    @SceneNodeOffset.setter
    def SceneNodeOffset(self, value: int) -> None: ...
    @property
    def SceneNodeSize(self) -> int:
        """int"""
    @SceneNodeSize.setter
    def SceneNodeSize(self, value: int) -> None: ...
    @property
    def ModelOffset(self) -> int:
        """int"""
    @ModelOffset.setter
    def ModelOffset(self, value: int) -> None: ...
    @property
    def ModelSize(self) -> int:
        """int"""
    @ModelSize.setter
    def ModelSize(self, value: int) -> None: ...
    @property
    def LightOffset(self) -> int:
        """int"""
    @LightOffset.setter
    def LightOffset(self, value: int) -> None: ...
    @property
    def LightSize(self) -> int:
        """int"""
    @LightSize.setter
    def LightSize(self, value: int) -> None: ...
    @property
    def GeometryOffset(self) -> int:
        """int"""
    @GeometryOffset.setter
    def GeometryOffset(self, value: int) -> None: ...
    @property
    def GeometrySize(self) -> int:
        """int"""
    @GeometrySize.setter
    def GeometrySize(self, value: int) -> None: ...
    @property
    def MaterialOffset(self) -> int:
        """int"""
    @MaterialOffset.setter
    def MaterialOffset(self, value: int) -> None: ...
    @property
    def MaterialSize(self) -> int:
        """int"""
    @MaterialSize.setter
    def MaterialSize(self, value: int) -> None: ...
    @property
    def PropertyOffset(self) -> int:
        """int"""
    @PropertyOffset.setter
    def PropertyOffset(self, value: int) -> None: ...
    @property
    def PropertySize(self) -> int:
        """int"""
    @PropertySize.setter
    def PropertySize(self, value: int) -> None: ...
    def copy(self) -> FHeader:
        """An independent copy of the record."""
    def isVaild(self) -> bool: ...

class FLightDirect:
    """A directional light."""
    def __init__(self, *, Vector: VectorLike = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Value2: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector(self) -> FVector:
        """FVector"""
    @Vector.setter
    def Vector(self, value: VectorLike) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    def copy(self) -> FLightDirect:
        """An independent copy of the record."""

class FLightDirectList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FLightDirect: ...
    @overload
    def __getitem__(self, index: slice) -> List[FLightDirect]: ...
    def __setitem__(self, index: int, value: FLightDirect) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FLightDirect]: ...
    def append(self, value: FLightDirect) -> FLightDirect:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FLightDirect) -> None: ...
    def extend(self, values: Iterator[FLightDirect]) -> None: ...
    def clear(self) -> None: ...

class FLightPoint:
    """A point light."""
    def __init__(self, *, Vector: VectorLike = ..., Flag1: bool = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Value2: float = ..., Name: str = ..., Value3: float = ..., Flag2: bool = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector(self) -> FVector:
        """FVector"""
    @Vector.setter
    def Vector(self, value: VectorLike) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 2)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Value3(self) -> float:
        """float (version 2)"""
    @Value3.setter
    def Value3(self, value: float) -> None: ...
    @property
    def Flag2(self) -> bool:
        """bool (version 2)"""
    @Flag2.setter
    def Flag2(self, value: bool) -> None: ...
    def copy(self) -> FLightPoint:
        """An independent copy of the record."""

class FLightPointList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FLightPoint: ...
    @overload
    def __getitem__(self, index: slice) -> List[FLightPoint]: ...
    def __setitem__(self, index: int, value: FLightPoint) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FLightPoint]: ...
    def append(self, value: FLightPoint) -> FLightPoint:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FLightPoint) -> None: ...
    def extend(self, values: Iterator[FLightPoint]) -> None: ...
    def clear(self) -> None: ...

class FLightSpot:
    """A spot light."""
    def __init__(self, *, Vector1: VectorLike = ..., Vector2: VectorLike = ..., Flag1: bool = ..., Value1: float = ..., Value2: float = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value3: float = ..., Value4: float = ..., Name: str = ..., Value5: float = ..., Flag2: bool = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector1(self) -> FVector:
        """FVector"""
    @Vector1.setter
    def Vector1(self, value: VectorLike) -> None: ...
    @property
    def Vector2(self) -> FVector:
        """FVector"""
    @Vector2.setter
    def Vector2(self, value: VectorLike) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 2)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value3(self) -> float:
        """float"""
    @Value3.setter
    def Value3(self, value: float) -> None: ...
    @property
    def Value4(self) -> float:
        """float"""
    @Value4.setter
    def Value4(self, value: float) -> None: ...
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Value5(self) -> float:
        """float (version 2)"""
    @Value5.setter
    def Value5(self, value: float) -> None: ...
    @property
    def Flag2(self) -> bool:
        """bool (version 2)"""
    @Flag2.setter
    def Flag2(self, value: bool) -> None: ...
    def copy(self) -> FLightSpot:
        """An independent copy of the record."""

class FLightSpotList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FLightSpot: ...
    @overload
    def __getitem__(self, index: slice) -> List[FLightSpot]: ...
    def __setitem__(self, index: int, value: FLightSpot) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FLightSpot]: ...
    def append(self, value: FLightSpot) -> FLightSpot:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FLightSpot) -> None: ...
    def extend(self, values: Iterator[FLightSpot]) -> None: ...
    def clear(self) -> None: ...

class FLinearColor:
    """A colour (R, G, B, A), 32-bit floats; default all 0."""
    @overload
    def __init__(self, R: float, G: float, B: float, A: float) -> None: ...
    @overload
    def __init__(self, *, R: float = ..., G: float = ..., B: float = ..., A: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def R(self) -> float:
        """float"""
    @R.setter
    def R(self, value: float) -> None: ...
    @property
    def G(self) -> float:
        """float"""
    @G.setter
    def G(self, value: float) -> None: ...
    @property
    def B(self) -> float:
        """float"""
    @B.setter
    def B(self, value: float) -> None: ...
    @property
    def A(self) -> float:
        """float"""
    @A.setter
    def A(self, value: float) -> None: ...
    def copy(self) -> FLinearColor:
        """An independent copy of the record."""

class FMaterial:
    """A material: names, maps and shading values."""
    def __init__(self, *, HashName: bool = ..., Name: str = ..., Category: str = ..., DiffuseMap: str = ..., NormalMap: str = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Rotation: float = ..., Vector2D1: Union['FVector2D', Sequence[float]] = ..., Vector2D2: Union['FVector2D', Sequence[float]] = ..., Value2: float = ..., Vector2D3: Union['FVector2D', Sequence[float]] = ..., Vector2D4: Union['FVector2D', Sequence[float]] = ..., Shininess: float = ..., Metal: float = ..., Specular: float = ..., NormalIntensity: float = ..., Value3: float = ..., Value4: float = ..., Value5: float = ..., Value6: float = ..., Value7: float = ..., Value8: float = ..., HasExtra: bool = ..., Extra1: str = ..., Extra2: str = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def HashName(self) -> bool:
        """bool: Name takes part in hash_code"""
    @HashName.setter
    def HashName(self, value: bool) -> None: ...
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Category(self) -> str:
        """str"""
    @Category.setter
    def Category(self, value: str) -> None: ...
    @property
    def DiffuseMap(self) -> str:
        """str"""
    @DiffuseMap.setter
    def DiffuseMap(self, value: str) -> None: ...
    @property
    def NormalMap(self) -> str:
        """str"""
    @NormalMap.setter
    def NormalMap(self, value: str) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Rotation(self) -> float:
        """float"""
    @Rotation.setter
    def Rotation(self, value: float) -> None: ...
    @property
    def Vector2D1(self) -> FVector2D:
        """FVector2D"""
    @Vector2D1.setter
    def Vector2D1(self, value: Union['FVector2D', Sequence[float]]) -> None: ...
    @property
    def Vector2D2(self) -> FVector2D:
        """FVector2D"""
    @Vector2D2.setter
    def Vector2D2(self, value: Union['FVector2D', Sequence[float]]) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Vector2D3(self) -> FVector2D:
        """FVector2D"""
    @Vector2D3.setter
    def Vector2D3(self, value: Union['FVector2D', Sequence[float]]) -> None: ...
    @property
    def Vector2D4(self) -> FVector2D:
        """FVector2D"""
    @Vector2D4.setter
    def Vector2D4(self, value: Union['FVector2D', Sequence[float]]) -> None: ...
    @property
    def Shininess(self) -> float:
        """float"""
    @Shininess.setter
    def Shininess(self, value: float) -> None: ...
    @property
    def Metal(self) -> float:
        """float"""
    @Metal.setter
    def Metal(self, value: float) -> None: ...
    @property
    def Specular(self) -> float:
        """float"""
    @Specular.setter
    def Specular(self, value: float) -> None: ...
    @property
    def NormalIntensity(self) -> float:
        """float"""
    @NormalIntensity.setter
    def NormalIntensity(self, value: float) -> None: ...
    @property
    def Value3(self) -> float:
        """float"""
    @Value3.setter
    def Value3(self, value: float) -> None: ...
    @property
    def Value4(self) -> float:
        """float"""
    @Value4.setter
    def Value4(self, value: float) -> None: ...
    @property
    def Value5(self) -> float:
        """float"""
    @Value5.setter
    def Value5(self, value: float) -> None: ...
    @property
    def Value6(self) -> float:
        """float"""
    @Value6.setter
    def Value6(self, value: float) -> None: ...
    @property
    def Value7(self) -> float:
        """float"""
    @Value7.setter
    def Value7(self, value: float) -> None: ...
    @property
    def Value8(self) -> float:
        """float (default 1.0)"""
    @Value8.setter
    def Value8(self, value: float) -> None: ...
    @property
    def HasExtra(self) -> bool:
        """bool: Extra1 and Extra2 are stored (version 6)"""
    @HasExtra.setter
    def HasExtra(self, value: bool) -> None: ...
    @property
    def Extra1(self) -> str:
        """str"""
    @Extra1.setter
    def Extra1(self, value: str) -> None: ...
    @property
    def Extra2(self) -> str:
        """str"""
    @Extra2.setter
    def Extra2(self, value: str) -> None: ...
    def copy(self) -> FMaterial:
        """An independent copy of the record."""
    def hash_code(self) -> int: ...

class FMaterialList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FMaterial: ...
    @overload
    def __getitem__(self, index: slice) -> List[FMaterial]: ...
    def __setitem__(self, index: int, value: FMaterial) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FMaterial]: ...
    def append(self, value: FMaterial) -> FMaterial:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FMaterial) -> None: ...
    def extend(self, values: Iterator[FMaterial]) -> None: ...
    def clear(self) -> None: ...

class FMesh:
    """One mesh. Its lists are numpy arrays over the mesh's own memory: reading gives a view (writing into it changes the mesh; it keeps the scene alive), assigning an array replaces the list with one copy (any dtype that converts)."""
    def __init__(self, *, Vectors1: npt.ArrayLike = ..., Vectors2: npt.ArrayLike = ..., Vectors3: npt.ArrayLike = ..., Values1: npt.ArrayLike = ..., Vectors2D: npt.ArrayLike = ..., Values2: npt.ArrayLike = ..., MaterialIndex: int = ..., Flag: bool = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vectors1(self) -> npt.NDArray[np.float32]:
        """(n, 3) float32 view"""
    @Vectors1.setter
    def Vectors1(self, value: npt.ArrayLike) -> None: ...
    @property
    def Vectors2(self) -> npt.NDArray[np.float32]:
        """(n, 3) float32 view"""
    @Vectors2.setter
    def Vectors2(self, value: npt.ArrayLike) -> None: ...
    @property
    def Vectors3(self) -> npt.NDArray[np.float32]:
        """(n, 3) float32 view"""
    @Vectors3.setter
    def Vectors3(self, value: npt.ArrayLike) -> None: ...
    @property
    def Values1(self) -> npt.NDArray[np.uint32]:
        """(n,) uint32 view"""
    @Values1.setter
    def Values1(self, value: npt.ArrayLike) -> None: ...
    @property
    def Vectors2D(self) -> npt.NDArray[np.float32]:
        """(n, 2) float32 view"""
    @Vectors2D.setter
    def Vectors2D(self, value: npt.ArrayLike) -> None: ...
    @property
    def Values2(self) -> npt.NDArray[np.uint32]:
        """(n,) uint32 view"""
    @Values2.setter
    def Values2(self, value: npt.ArrayLike) -> None: ...
    @property
    def MaterialIndex(self) -> int:
        """int: the material's position; 0-based (-1 none) after reading, 1-based (0 none) for writing"""
    @MaterialIndex.setter
    def MaterialIndex(self, value: int) -> None: ...
    @property
    def Flag(self) -> bool:
        """bool (files of version 2 and later)"""
    @Flag.setter
    def Flag(self, value: bool) -> None: ...
    def copy(self) -> FMesh:
        """An independent copy of the record."""

class FMeshLight:
    """A line or mesh light."""
    def __init__(self, *, Index: int = ..., Transform: FTransform = ..., Flag1: bool = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Value2: float = ..., Flag2: bool = ..., Flag3: bool = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Index(self) -> int:
        """int: 0-based after reading (wrapping as unsigned 32-bit), 1-based for writing"""
    @Index.setter
    def Index(self, value: int) -> None: ...
    @property
    def Transform(self) -> FTransform:
        """FTransform"""
    @Transform.setter
    def Transform(self, value: FTransform) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 4; default True)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Flag2(self) -> bool:
        """bool"""
    @Flag2.setter
    def Flag2(self, value: bool) -> None: ...
    @property
    def Flag3(self) -> bool:
        """bool"""
    @Flag3.setter
    def Flag3(self, value: bool) -> None: ...
    def copy(self) -> FMeshLight:
        """An independent copy of the record."""

class FMeshLightList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FMeshLight: ...
    @overload
    def __getitem__(self, index: slice) -> List[FMeshLight]: ...
    def __setitem__(self, index: int, value: FMeshLight) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FMeshLight]: ...
    def append(self, value: FMeshLight) -> FMeshLight:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FMeshLight) -> None: ...
    def extend(self, values: Iterator[FMeshLight]) -> None: ...
    def clear(self) -> None: ...

class FMeshList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FMesh: ...
    @overload
    def __getitem__(self, index: slice) -> List[FMesh]: ...
    def __setitem__(self, index: int, value: FMesh) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FMesh]: ...
    def append(self, value: FMesh) -> FMesh:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FMesh) -> None: ...
    def extend(self, values: Iterator[FMesh]) -> None: ...
    def clear(self) -> None: ...

class FModel:
    """A named model placement."""
    def __init__(self, *, Name: str = ..., Transform: FTransform = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Transform(self) -> FTransform:
        """FTransform"""
    @Transform.setter
    def Transform(self, value: FTransform) -> None: ...
    def copy(self) -> FModel:
        """An independent copy of the record."""

class FModelList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FModel: ...
    @overload
    def __getitem__(self, index: slice) -> List[FModel]: ...
    def __setitem__(self, index: int, value: FModel) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FModel]: ...
    def append(self, value: FModel) -> FModel:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FModel) -> None: ...
    def extend(self, values: Iterator[FModel]) -> None: ...
    def clear(self) -> None: ...

class FProperty:
    """A named property: entries and transforms."""
    def __init__(self, *, Name: str = ..., Entries: Dict[str, int] = ..., Transforms: FTransformList = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Name(self) -> str:
        """str"""
    @Name.setter
    def Name(self, value: str) -> None: ...
    @property
    def Entries(self) -> Dict[str, int]:
        """dict[str, int]: a copy; assign a dict to change it"""
    @Entries.setter
    def Entries(self, value: Dict[str, int]) -> None: ...
    @property
    def Transforms(self) -> FTransformList:
        """FTransformList"""
    @Transforms.setter
    def Transforms(self, value: FTransformList) -> None: ...
    def copy(self) -> FProperty:
        """An independent copy of the record."""

class FPropertyList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FProperty: ...
    @overload
    def __getitem__(self, index: slice) -> List[FProperty]: ...
    def __setitem__(self, index: int, value: FProperty) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FProperty]: ...
    def append(self, value: FProperty) -> FProperty:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FProperty) -> None: ...
    def extend(self, values: Iterator[FProperty]) -> None: ...
    def clear(self) -> None: ...

class FQuaternion:
    """A rotation quaternion; the default is the identity (W 1). Constructed from X, Y, Z, W."""
    @overload
    def __init__(self, X: float, Y: float, Z: float, W: float) -> None: ...
    @overload
    def __init__(self, *, W: float = ..., X: float = ..., Y: float = ..., Z: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def W(self) -> float:
        """float"""
    @W.setter
    def W(self, value: float) -> None: ...
    @property
    def X(self) -> float:
        """float"""
    @X.setter
    def X(self, value: float) -> None: ...
    @property
    def Y(self) -> float:
        """float"""
    @Y.setter
    def Y(self, value: float) -> None: ...
    @property
    def Z(self) -> float:
        """float"""
    @Z.setter
    def Z(self, value: float) -> None: ...
    def copy(self) -> FQuaternion:
        """An independent copy of the record."""

class FRectangleLight:
    """A rectangle light."""
    def __init__(self, *, Vector2D: Union['FVector2D', Sequence[float]] = ..., Transform: FTransform = ..., Flag1: bool = ..., Color: Union['FLinearColor', Sequence[float]] = ..., Value1: float = ..., Value2: float = ..., Flag2: bool = ..., Flag3: bool = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Vector2D(self) -> FVector2D:
        """FVector2D"""
    @Vector2D.setter
    def Vector2D(self, value: Union['FVector2D', Sequence[float]]) -> None: ...
    @property
    def Transform(self) -> FTransform:
        """FTransform"""
    @Transform.setter
    def Transform(self, value: FTransform) -> None: ...
    @property
    def Flag1(self) -> bool:
        """bool (version 4; default True)"""
    @Flag1.setter
    def Flag1(self, value: bool) -> None: ...
    @property
    def Color(self) -> FLinearColor:
        """FLinearColor"""
    @Color.setter
    def Color(self, value: Union['FLinearColor', Sequence[float]]) -> None: ...
    @property
    def Value1(self) -> float:
        """float"""
    @Value1.setter
    def Value1(self, value: float) -> None: ...
    @property
    def Value2(self) -> float:
        """float"""
    @Value2.setter
    def Value2(self, value: float) -> None: ...
    @property
    def Flag2(self) -> bool:
        """bool"""
    @Flag2.setter
    def Flag2(self, value: bool) -> None: ...
    @property
    def Flag3(self) -> bool:
        """bool"""
    @Flag3.setter
    def Flag3(self, value: bool) -> None: ...
    def copy(self) -> FRectangleLight:
        """An independent copy of the record."""

class FRectangleLightList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FRectangleLight: ...
    @overload
    def __getitem__(self, index: slice) -> List[FRectangleLight]: ...
    def __setitem__(self, index: int, value: FRectangleLight) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FRectangleLight]: ...
    def append(self, value: FRectangleLight) -> FRectangleLight:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FRectangleLight) -> None: ...
    def extend(self, values: Iterator[FRectangleLight]) -> None: ...
    def clear(self) -> None: ...

class FSceneNode:
    """A node of the scene tree: transform, indices, children."""
    def __init__(self, *, Transform: FTransform = ..., Indices: List[int] = ..., Children: FSceneNodeList = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Transform(self) -> FTransform:
        """FTransform"""
    @Transform.setter
    def Transform(self, value: FTransform) -> None: ...
    @property
    def Indices(self) -> List[int]:
        """list[int]: a copy; 0-based (-1 none) after reading, 1-based for writing"""
    @Indices.setter
    def Indices(self, value: List[int]) -> None: ...
    @property
    def Children(self) -> FSceneNodeList:
        """FSceneNodeList"""
    @Children.setter
    def Children(self, value: FSceneNodeList) -> None: ...
    def copy(self) -> FSceneNode:
        """An independent copy of the record."""

class FSceneNodeList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FSceneNode: ...
    @overload
    def __getitem__(self, index: slice) -> List[FSceneNode]: ...
    def __setitem__(self, index: int, value: FSceneNode) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FSceneNode]: ...
    def append(self, value: FSceneNode) -> FSceneNode:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FSceneNode) -> None: ...
    def extend(self, values: Iterator[FSceneNode]) -> None: ...
    def clear(self) -> None: ...

class FTaskHeader:
    """The task file header: magic and version."""
    def __init__(self, *, Magic: bytes = ..., Version: int = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Magic(self) -> bytes:
        """bytes: b'zcrt' for a task file"""
    @Magic.setter
    def Magic(self, value: bytes) -> None: ...
    @property
    def Version(self) -> int:
        """int: decides the camera layout"""
    @Version.setter
    def Version(self, value: int) -> None: ...
    def copy(self) -> FTaskHeader:
        """An independent copy of the record."""
    def isVaild(self) -> bool: ...

class FTransform:
    """Translation, Scale and Rotation. The default has a zero Scale and the identity rotation."""
    def __init__(self, *, Translation: VectorLike = ..., Scale: VectorLike = ..., Rotation: Union['FQuaternion', Sequence[float]] = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def Translation(self) -> FVector:
        """FVector"""
    @Translation.setter
    def Translation(self, value: VectorLike) -> None: ...
    @property
    def Scale(self) -> FVector:
        """FVector"""
    @Scale.setter
    def Scale(self, value: VectorLike) -> None: ...
    @property
    def Rotation(self) -> FQuaternion:
        """FQuaternion"""
    @Rotation.setter
    def Rotation(self, value: Union['FQuaternion', Sequence[float]]) -> None: ...
    def copy(self) -> FTransform:
        """An independent copy of the record."""
    def toVRKMatrix(self) -> npt.NDArray[np.float32]:
        """The whole transform as a (4, 4) float32 matrix, row-vector form: a point p is transformed as (p, 1) @ M; the translation is in the last row."""
    def getMatrix3(self) -> npt.NDArray[np.float32]: ...

class FTransformList:
    """A list of records inside a scene or task. Elements are live references by position; storing a record (append, item assignment) copies it in."""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> FTransform: ...
    @overload
    def __getitem__(self, index: slice) -> List[FTransform]: ...
    def __setitem__(self, index: int, value: FTransform) -> None: ...
    def __delitem__(self, index: int) -> None: ...
    def __iter__(self) -> Iterator[FTransform]: ...
    def append(self, value: FTransform) -> FTransform:
        """Appends a copy of the record; returns the new element."""
    def insert(self, index: int, value: FTransform) -> None: ...
    def extend(self, values: Iterator[FTransform]) -> None: ...
    def clear(self) -> None: ...

class FVector:
    """A 3D vector (X, Y, Z), 32-bit floats."""
    @overload
    def __init__(self, X: float, Y: float, Z: float) -> None: ...
    @overload
    def __init__(self, *, X: float = ..., Y: float = ..., Z: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def X(self) -> float:
        """float"""
    @X.setter
    def X(self, value: float) -> None: ...
    @property
    def Y(self) -> float:
        """float"""
    @Y.setter
    def Y(self, value: float) -> None: ...
    @property
    def Z(self) -> float:
        """float"""
    @Z.setter
    def Z(self, value: float) -> None: ...
    def copy(self) -> FVector:
        """An independent copy of the record."""
    def __iter__(self) -> Iterator[float]: ...

class FVector2D:
    """A 2D vector (X, Y), 32-bit floats."""
    @overload
    def __init__(self, X: float, Y: float) -> None: ...
    @overload
    def __init__(self, *, X: float = ..., Y: float = ...) -> None:
        """A new record with the library's defaults; keywords set fields by name."""
    @property
    def X(self) -> float:
        """float"""
    @X.setter
    def X(self, value: float) -> None: ...
    @property
    def Y(self) -> float:
        """float"""
    @Y.setter
    def Y(self, value: float) -> None: ...
    def copy(self) -> FVector2D:
        """An independent copy of the record."""
    def __iter__(self) -> Iterator[float]: ...

@overload
def convert_position_ue2vrk(positions: FVector) -> FVector: ...
@overload
def convert_position_ue2vrk(positions: npt.ArrayLike) -> npt.NDArray[np.float32]:
    """(X, Y, Z) -> (X, -Y, Z) between the scene's axes (VRK) and Unreal Engine's (UE); all four position and direction conversions are the same mirroring. Takes an FVector (returns a new FVector) or an array of shape (3,) or (n, 3) of any numeric dtype (returns a new float32 array; the whole array is converted in one call)."""
@overload
def convert_position_vrk2ue(positions: FVector) -> FVector: ...
@overload
def convert_position_vrk2ue(positions: npt.ArrayLike) -> npt.NDArray[np.float32]:
    """(X, Y, Z) -> (X, -Y, Z) between the scene's axes (VRK) and Unreal Engine's (UE); all four position and direction conversions are the same mirroring. Takes an FVector (returns a new FVector) or an array of shape (3,) or (n, 3) of any numeric dtype (returns a new float32 array; the whole array is converted in one call)."""
@overload
def convert_direction_ue2vrk(positions: FVector) -> FVector: ...
@overload
def convert_direction_ue2vrk(positions: npt.ArrayLike) -> npt.NDArray[np.float32]:
    """(X, Y, Z) -> (X, -Y, Z) between the scene's axes (VRK) and Unreal Engine's (UE); all four position and direction conversions are the same mirroring. Takes an FVector (returns a new FVector) or an array of shape (3,) or (n, 3) of any numeric dtype (returns a new float32 array; the whole array is converted in one call)."""
@overload
def convert_direction_vrk2ue(positions: FVector) -> FVector: ...
@overload
def convert_direction_vrk2ue(positions: npt.ArrayLike) -> npt.NDArray[np.float32]:
    """(X, Y, Z) -> (X, -Y, Z) between the scene's axes (VRK) and Unreal Engine's (UE); all four position and direction conversions are the same mirroring. Takes an FVector (returns a new FVector) or an array of shape (3,) or (n, 3) of any numeric dtype (returns a new float32 array; the whole array is converted in one call)."""
def read_scene(source: Source, *, strict: bool = True) -> FCRScene:
    """Reads a scene file and returns its :class:`FCRScene`.

    Index fields come out 0-based (-1 for none), as the library's reader gives them.
    With ``strict`` (the default) a damaged file raises :class:`FormatError` saying what is wrong
    and at which byte; with ``strict=False`` the scene holds what could be read. A file that is no
    scene file raises FormatError either way; a path that cannot be opened raises OSError."""
def read_task(source: Source, *, strict: bool = True) -> FCRTask:
    """Reads a task file and returns its :class:`FCRTask` (header and cameras).

    Errors as for :func:`read_scene`."""
def write_scene(scene: FCRScene, target: Union[None, str, os.PathLike, Any] = None, *, raise_indices: bool = False, material_lines: Optional[Callable[[str], Any]] = None) -> Optional[bytes]:
    """Writes ``scene`` as a scene file in the layout of ``scene.Header.Version``.

    ``target``: None (the file is returned as bytes), a path, or a binary file object (written from
    its current position; one that cannot seek gets the whole file in one go). A path is written
    under a temporary name beside it and renamed over it only once complete, so a failed write
    leaves an existing file as it was; its permission bits are kept. A path naming a device or FIFO
    is written into directly.

    The scene must hold the indices 1-based (the form for writing). ``raise_indices=True`` writes a
    scene that was read (0-based) as it was stored, without changing the scene.
    ``material_lines``: a callable that receives the console line of each material written (as
    str, in order); by default the lines are dropped."""
def read_cameras(source: Source) -> Optional[Tuple[str, int]]:
    """The cameras of a render package as the uploader sends them.

    Returns ``(cameras_json, camera_version)``: the compact JSON text of the task file's cameras,
    ``[{"resolution_x":W,"resolution_y":H},...]``, and the task file's version; or None when the
    uploader would find no cameras: the package is no readable zip, it has no root entry named
    exactly "CRTask" (or has it twice), the entry is larger than 4 MiB, is encrypted or compressed
    with a method other than stored or deflated, fails its checksum, or is not a complete task file.
    The entry is found with the library's zip directory reader, the one the uploader uses. A path
    that cannot be opened raises OSError."""
def check_package(source: Source) -> Dict[str, Any]:
    """Checks a render package (a zip) as ``vrktool check --json`` does and returns its report.

    The report is that JSON document as Python objects: "package" (the path, or "-" for other
    sources), "ok", the counts, "problems" (each with "severity", "code", "message", "entry",
    "offset", "offsetIn"), "scenes" and "tasks". The package is read as vrktool reads it (a
    seekable one has its central directory read first); a pipe or socket file object will do. A
    path that cannot be opened, or a read that fails, raises OSError; problems in the package are in
    the report, never raised."""
def raise_indices_for_writing(scene: FCRScene) -> None:
    """Brings a scene that was read (0-based indices, -1 for none) into the form for writing (1-based, 0 for none), in place: mesh material indices, every node's indices, line and mesh light indices. Call it once per read. write_scene(..., raise_indices=True) does the same for the written file only, leaving the scene as it is."""
def optimize_scene(scene: FCRScene) -> int:
    """Merges duplicate materials in place (same hash_code and equal within the optimizer's tolerances), keeping the first of each group, and points every mesh at the kept copy. Mesh material indices are taken 1-based (the form for writing). Returns the number of materials removed."""
def quaternion_to_vrk_matrix(rotation: FQuaternion) -> npt.NDArray[np.float32]:
    """The rotation matrix of the quaternion, (3, 3) float32, row-major, acting on columns."""
def transform_to_vrk_matrix(transform: FTransform) -> npt.NDArray[np.float32]:
    """A UE transform as the VRK (4, 4) float32 matrix: toVRKMatrix() of convert_transform_ue2vrk(t) (row-vector form; translation (X, -Y, Z) in the last row)."""
def convert_transform_ue2vrk(transform: FTransform) -> FTransform:
    """A UE transform in VRK axes (a new FTransform): translation (X, -Y, Z), scale copied, rotation (W, X, Y, Z) -> (-W, X, -Y, Z)."""
def convert_transform_vrk2ue(transform: FTransform) -> FTransform:
    """A VRK transform in UE axes (a new FTransform): translation (X, -Y, Z), scale copied, the rotation mirrored in the XZ plane and rebuilt from angle and axis."""
