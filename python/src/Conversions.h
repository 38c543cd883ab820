// The axis conversions and matrices of the library as module functions.
#ifndef VRK_PYTHON_CONVERSIONS_H
#define VRK_PYTHON_CONVERSIONS_H

#include <pybind11/pybind11.h>

namespace vrkpy {

namespace py = pybind11;

/// Adds the convert_* functions and the matrix functions to `module`.
void bindConversions(py::module_& module);

}  // namespace vrkpy

#endif  // VRK_PYTHON_CONVERSIONS_H
