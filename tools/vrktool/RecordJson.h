// RecordJson: every scene and task record as a JSON object whose members are its field names.
#ifndef VRKTOOL_RECORDJSON_H
#define VRKTOOL_RECORDJSON_H

#include "JsonWriter.h"
#include "vrk/format/FCRScene.h"
#include "vrk/format/FCRTask.h"

namespace vrktool {

/// Writes `scene` as {"Header", "SceneRoot", "Meshes", "Materials", "Models", "LightPoints",
/// "LightSpots", "LightDirects", "AuxLightPoints", "AuxLightSpots", "LightLines", "LightMeshes",
/// "LightRects", "Properties"}, with every index as it was read.
void writeSceneJson(JsonWriter& json, const vrk::FCRScene& scene);

/// Writes `task` as {"Header", "Cameras"}.
void writeTaskJson(JsonWriter& json, const vrk::FCRTask& task);

}  // namespace vrktool

#endif  // VRKTOOL_RECORDJSON_H
