#ifndef VRK_FORMAT_FCRSCENE_H
#define VRK_FORMAT_FCRSCENE_H

#include <vector>

#include "vrk/format/FAuxiliaryLightPoint.h"
#include "vrk/format/FAuxiliaryLightSpot.h"
#include "vrk/format/FHeader.h"
#include "vrk/format/FLightDirect.h"
#include "vrk/format/FLightPoint.h"
#include "vrk/format/FLightSpot.h"
#include "vrk/format/FMaterial.h"
#include "vrk/format/FMesh.h"
#include "vrk/format/FMeshLight.h"
#include "vrk/format/FModel.h"
#include "vrk/format/FProperty.h"
#include "vrk/format/FRectangleLight.h"
#include "vrk/format/FSceneNode.h"

namespace vrk {

/// A whole render scene in memory: header, meshes, models, the scene-node tree, materials, seven
/// kinds of lights in eight lists, and properties. A plain value: copies are deep, moves transfer
/// the lists. Records refer to each other only by index (see `FMesh`, `FSceneNode`, `FMeshLight`
/// for the 1-based/0-based convention).
///
/// The members are open to the code that assembles or changes a scene (the file reader, the
/// optimizer, any producer building a scene for the writer); readers of a finished scene use the
/// accessors. The indexed accessors do not check their index.
class FCRScene {
  public:
    FHeader Header;
    std::vector<FMesh> Meshes;
    std::vector<FModel> Models;
    FSceneNode SceneRoot;
    std::vector<FMaterial> Materials;
    std::vector<FLightPoint> LightPoints;
    std::vector<FLightSpot> LightSpots;
    std::vector<FLightDirect> LightDirects;
    std::vector<FAuxiliaryLightPoint> AuxLightPoints;
    std::vector<FAuxiliaryLightSpot> AuxLightSpots;
    /// Line lights.
    std::vector<FMeshLight> LightLines;
    /// Mesh lights.
    std::vector<FMeshLight> LightMeshes;
    std::vector<FRectangleLight> LightRects;
    std::vector<FProperty> Properties;

    const FHeader& GetHeader() const { return Header; }
    const std::vector<FMesh>& GetMeshList() const { return Meshes; }
    const FMesh& GetMesh(int index) const { return Meshes[index]; }
    const std::vector<FModel>& GetModelList() const { return Models; }
    const FModel& GetModel(int index) const { return Models[index]; }
    const FSceneNode& GetSceneRoot() const { return SceneRoot; }
    const std::vector<FMaterial>& GetMaterialList() const { return Materials; }
    const FMaterial& GetMaterial(int index) const { return Materials[index]; }
    const std::vector<FLightPoint>& GetLightPointList() const { return LightPoints; }
    /// Point light `index` (point lights only).
    const FLightPoint& GetLight(int index) const { return LightPoints[index]; }
    const std::vector<FLightSpot>& GetLightSpotList() const { return LightSpots; }
    const std::vector<FLightDirect>& GetLightDirectList() const { return LightDirects; }
    const std::vector<FAuxiliaryLightPoint>& GetAuxLightPointList() const { return AuxLightPoints; }
    const std::vector<FAuxiliaryLightSpot>& GetAuxLightSpotList() const { return AuxLightSpots; }
    const std::vector<FMeshLight>& GetLightLineList() const { return LightLines; }
    const std::vector<FMeshLight>& GetLightMeshList() const { return LightMeshes; }
    const std::vector<FRectangleLight>& GetLightRectList() const { return LightRects; }
    const std::vector<FProperty>& GetPropertyList() const { return Properties; }
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCRSCENE_H
