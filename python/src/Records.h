// The record classes of the module: Python classes named like the library's records, whose
// attributes read and write the C++ fields in place.
#ifndef VRK_PYTHON_RECORDS_H
#define VRK_PYTHON_RECORDS_H

#include <pybind11/pybind11.h>

#include "Owner.h"

namespace vrkpy {

/// Adds every record class (FVector ... FCRScene, FCRTask) and their list classes to `module`.
void bindRecords(py::module_& module);

/// A Python object for a scene or task that `owner` holds.
py::object sceneObject(std::shared_ptr<ValueOwner<vrk::FCRScene>> owner);
py::object taskObject(std::shared_ptr<ValueOwner<vrk::FCRTask>> owner);

}  // namespace vrkpy

#endif  // VRK_PYTHON_RECORDS_H
