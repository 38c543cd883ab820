// SceneIndices: moves a scene between the index forms of reading (0-based) and writing (1-based).
#ifndef VRKTOOL_SCENEINDICES_H
#define VRKTOOL_SCENEINDICES_H

#include "format/FCRScene.h"

namespace vrktool {

/// Raises every index field of a scene that was read (0-based, -1 for none) by 1, giving the form a
/// scene is held in for writing (1-based, 0 for none): mesh material indices, node indices and the
/// line and mesh light indices.
void raiseIndicesForWriting(vrk::FCRScene& scene);

}  // namespace vrktool

#endif  // VRKTOOL_SCENEINDICES_H
