#ifndef VRK_FORMAT_SCENEINDICES_H
#define VRK_FORMAT_SCENEINDICES_H

#include "vrk/format/FCRScene.h"

namespace vrk {

/// Brings a scene that was read into the form a scene is held in for writing, so that
/// `FCRSceneSerializer` writes it back as it was stored. The readers store every index field lowered
/// by 1 (0-based, -1 for none) and the writer stores them as held (1-based, 0 for none); this raises
/// each by 1: `FMesh::MaterialIndex`, every `FSceneNode::Indices` element of the whole tree, and
/// `FMeshLight::Index` of the line and mesh lights.
///
/// The arithmetic wraps as unsigned 32-bit values do, as the readers' lowering does, so every value a
/// damaged file may hold comes back as stored. Call it once per read: it does not know which form a
/// scene is in.
void raiseIndicesForWriting(FCRScene& scene);

}  // namespace vrk

#endif  // VRK_FORMAT_SCENEINDICES_H
