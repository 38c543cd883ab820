// FCRSceneOptimize: merges duplicate materials of a scene before it is written.
#ifndef VRK_SCENE_FCRSCENEOPTIMIZE_H
#define VRK_SCENE_FCRSCENEOPTIMIZE_H

#include "vrk/format/FCRScene.h"

namespace vrk {

/// Reduces a scene held in memory, in place: materials that are duplicates of one another (same
/// `FMaterial::hash_code` and equal under `materialsEqual`) are merged into the first of them, and
/// every mesh is pointed at the surviving copy.
///
/// The optimizer borrows the scene: it stores a reference, the scene must outlive it, and copies of
/// an optimizer work on the same scene. It holds no other state, so it may run any number of times;
/// a second run finds nothing more to merge. Mesh material indices are taken in the 1-based form of
/// a scene assembled for writing (0 meaning none); a scene read from a file holds 0-based indices
/// and is not in that form. Not thread-safe: nothing else may use the scene during a run.
class FCRSceneOptimize {
  public:
    /// Stores the reference to `scene`; does no work.
    explicit FCRSceneOptimize(FCRScene& scene);
    FCRSceneOptimize(const FCRSceneOptimize& other) = default;
    virtual ~FCRSceneOptimize() = default;

    /// Runs the material pass, then the node pass. Returns false in every case, also when materials
    /// were merged (callers must not read the result as success or failure). If memory runs out
    /// before the scene is changed, std::bad_alloc propagates and the scene is left untouched.
    bool optimizeScene();

  private:
    /// Merges duplicate materials, keeping the first of each group in order of first appearance,
    /// and maps each mesh's `MaterialIndex` in 1 to the old material count onto the kept list
    /// (other indices stay as they are). Returns true.
    bool optimizeMaterials();
    /// Mesh optimisation: not settled; does nothing and returns false. No pass calls it.
    bool optimizedMeshs();
    /// Node optimisation: not settled; leaves the scene unchanged and returns false.
    bool optimizedNodes();

    FCRScene& m_scene;
};

}  // namespace vrk

#endif  // VRK_SCENE_FCRSCENEOPTIMIZE_H
