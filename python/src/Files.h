// Reading and writing scene and task files, checking packages: the module's file functions.
#ifndef VRK_PYTHON_FILES_H
#define VRK_PYTHON_FILES_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace vrkpy {

namespace py = pybind11;

/// Adds vrk.FormatError and the file functions (the front in __init__.py adds paths and defaults).
void bindFiles(py::module_& module);

/// Raises vrk.FormatError with `message` and its `offset` attribute.
[[noreturn]] void raiseFormatError(const std::string& message, std::uint64_t offset);

}  // namespace vrkpy

#endif  // VRK_PYTHON_FILES_H
