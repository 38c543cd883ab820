// The extension vrk._vrk: the records, the file functions, the scene operations, the conversions.
#include <pybind11/pybind11.h>

#include "Conversions.h"
#include "Files.h"
#include "Owner.h"
#include "Records.h"

namespace vrkpy {
namespace {

// Taking a bare handle and checking it here gives a short TypeError for a wrong argument. The
// returned Ref shares the scene's owner, so the scene stays alive until the operation ends.
Ref<vrk::FCRScene> sceneArgument(py::handle object) {
    if (!py::isinstance<Ref<vrk::FCRScene>>(object)) throw py::type_error("expected an FCRScene");
    return object.cast<Ref<vrk::FCRScene>>();
}

void bindSceneOperations(py::module_& m) {
    m.def(
        "raise_indices_for_writing",
        [](py::handle object) {
            Ref<vrk::FCRScene> scene = sceneArgument(object);
            // The GIL is held from this check to the end of the change, so no other Python thread
            // can start reading the scene in between and no ChangingGuard is needed.
            scene.owner->checkChangeable();
            vrk::raiseIndicesForWriting(scene.get());
        },
        py::arg("scene"),
        "Brings a scene that was read (0-based indices, -1 for none) into the form for writing (1-based, "
        "0 for none), in place: mesh material indices, every node's indices, line and mesh light "
        "indices. Call it once per read. write_scene(..., raise_indices=True) does the same for the "
        "written file only, leaving the scene as it is.");
    m.def(
        "optimize_scene",
        [](py::handle object) {
            Ref<vrk::FCRScene> scene = sceneArgument(object);
            scene.owner->checkChangeable();
            // Counted first because the optimizer shrinks Materials: 5 before and 3 after returns
            // 2. Python references to materials go by position, so afterwards one to position 4
            // raises IndexError and a lower one may show a different material.
            const std::size_t before = scene.get().Materials.size();
            vrk::FCRSceneOptimize(scene.get()).optimizeScene();
            return before - scene.get().Materials.size();
        },
        py::arg("scene"),
        "Merges duplicate materials in place (same hash_code and equal within the optimizer's "
        "tolerances), keeping the first of each group, and points every mesh at the kept copy. Mesh "
        "material indices are taken 1-based (the form for writing). Returns the number of materials "
        "removed.");
}

}  // namespace
}  // namespace vrkpy

PYBIND11_MODULE(_vrk, module) {
    module.doc() = "The native part of the vrk package (import vrk instead).";
    module.attr("__version__") = VRK_PYTHON_VERSION;
    vrkpy::bindRecords(module);
    vrkpy::bindFiles(module);
    vrkpy::bindSceneOperations(module);
    vrkpy::bindConversions(module);
}
