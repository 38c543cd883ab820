// vrk: the scene and task file format library.
// Umbrella header: includes every public header of the library.
#ifndef VRK_VRK_H
#define VRK_VRK_H

// Math layer
#include "vrk/math/CVec2.h"
#include "vrk/math/CVec3.h"
#include "vrk/math/CMatrix3.h"
#include "vrk/math/CMatrix4.h"
#include "vrk/math/CQuaternion.h"

// Binary stream reader and writer
#include "vrk/format/StreamByteOrder.h"
#include "vrk/format/BinaryReader.h"
#include "vrk/format/BinaryWriter.h"

// Scene and task records
#include "vrk/format/FVector.h"
#include "vrk/format/FVector2D.h"
#include "vrk/format/FQuaternion.h"
#include "vrk/format/FMatrix3.h"
#include "vrk/format/FTransform.h"
#include "vrk/format/FLinearColor.h"
#include "vrk/format/FColor.h"
#include "vrk/format/FHeader.h"
#include "vrk/format/FMesh.h"
#include "vrk/format/FMaterial.h"
#include "vrk/format/FModel.h"
#include "vrk/format/FProperty.h"
#include "vrk/format/FSceneNode.h"
#include "vrk/format/FLightPoint.h"
#include "vrk/format/FAuxiliaryLightPoint.h"
#include "vrk/format/FLightSpot.h"
#include "vrk/format/FAuxiliaryLightSpot.h"
#include "vrk/format/FLightDirect.h"
#include "vrk/format/FMeshLight.h"
#include "vrk/format/FRectangleLight.h"
#include "vrk/format/FCRScene.h"
#include "vrk/format/FTaskHeader.h"
#include "vrk/format/FCamera.h"
#include "vrk/format/FCRTask.h"
#include "vrk/format/FCRSceneReader.h"
#include "vrk/format/MaterialLineSink.h"
#include "vrk/format/FCRSceneWriter.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/SceneIndices.h"
#include "vrk/format/SceneLightTag.h"
#include "vrk/format/FCRTaskDeserializer.h"
#include "vrk/format/RecordFields.h"

// Scene processing
#include "vrk/scene/MaterialEquality.h"
#include "vrk/scene/FCRSceneOptimize.h"
#include "vrk/scene/CoordinateConversion.h"

// Support library: memory streams, string conversion and utilities, Base64
#include "vrk/util/BasicMemoryStreamBuf.h"
#include "vrk/util/MemoryStream.h"
#include "vrk/util/StringConvert.h"
#include "vrk/util/StringCompare.h"
#include "vrk/util/StringUtil.h"
#include "vrk/util/Base64.h"

// Render package check: the zip archive, its entries, the task and scene files inside
#include "vrk/check/ZipStructure.h"
#include "vrk/check/ZipDirectory.h"
#include "vrk/check/CheckReport.h"
#include "vrk/check/SceneCheck.h"
#include "vrk/check/PackageCheck.h"

#endif  // VRK_VRK_H
