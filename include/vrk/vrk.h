// vrk: the scene and task file format library.
// Umbrella header: includes every public header of the library.
#ifndef VRK_VRK_H
#define VRK_VRK_H

// Math layer
#include "math/CVec2.h"
#include "math/CVec3.h"
#include "math/CMatrix3.h"
#include "math/CMatrix4.h"
#include "math/CQuaternion.h"

// Binary stream reader and writer
#include "format/StreamByteOrder.h"
#include "format/BinaryReader.h"
#include "format/BinaryWriter.h"

// Scene and task records
#include "format/FVector.h"
#include "format/FVector2D.h"
#include "format/FQuaternion.h"
#include "format/FMatrix3.h"
#include "format/FTransform.h"
#include "format/FLinearColor.h"
#include "format/FColor.h"
#include "format/FHeader.h"
#include "format/FMesh.h"
#include "format/FMaterial.h"
#include "format/FModel.h"
#include "format/FProperty.h"
#include "format/FSceneNode.h"
#include "format/FLightPoint.h"
#include "format/FAuxiliaryLightPoint.h"
#include "format/FLightSpot.h"
#include "format/FAuxiliaryLightSpot.h"
#include "format/FLightDirect.h"
#include "format/FMeshLight.h"
#include "format/FRectangleLight.h"
#include "format/FCRScene.h"
#include "format/FTaskHeader.h"
#include "format/FCamera.h"
#include "format/FCRTask.h"
#include "format/FCRSceneReader.h"
#include "format/MaterialLineSink.h"
#include "format/FCRSceneWriter.h"
#include "format/FCRSceneDeserializer.h"
#include "format/FCRSceneSerializer.h"
#include "format/SceneIndices.h"
#include "format/SceneLightTag.h"
#include "format/FCRTaskDeserializer.h"
#include "format/RecordFields.h"

// Scene processing
#include "scene/MaterialEquality.h"
#include "scene/FCRSceneOptimize.h"
#include "scene/CoordinateConversion.h"

// Support library: memory streams, string conversion and utilities, Base64
#include "util/BasicMemoryStreamBuf.h"
#include "util/MemoryStream.h"
#include "util/StringConvert.h"
#include "util/StringCompare.h"
#include "util/StringUtil.h"
#include "util/Base64.h"

// Render package check: the zip archive, its entries, the task and scene files inside
#include "check/ZipStructure.h"
#include "check/ZipDirectory.h"
#include "check/CheckReport.h"
#include "check/SceneCheck.h"
#include "check/PackageCheck.h"

#endif  // VRK_VRK_H
