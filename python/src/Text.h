// Text between the library's wide strings (16-bit units) and Python's str.
#ifndef VRK_PYTHON_TEXT_H
#define VRK_PYTHON_TEXT_H

#include <pybind11/pybind11.h>

#include <cstring>
#include <string>

namespace vrkpy {

namespace py = pybind11;

/// The units as a Python str. A unit that is half of a surrogate pair on its own (files may hold
/// any unit) becomes that lone surrogate code point, so that `textFromPython` gives it back.
inline py::str textToPython(const std::u16string& text) {
    int byteOrder = -1;  // little-endian, the order of the units' bytes on this machine
    PyObject* result = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text.data()),
                                             static_cast<Py_ssize_t>(text.size() * 2), "surrogatepass",
                                             &byteOrder);
    if (result == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(result);
}

/// A Python str as 16-bit units (characters beyond U+FFFF as surrogate pairs; lone surrogates kept).
inline std::u16string textFromPython(py::handle object) {
    if (!PyUnicode_Check(object.ptr())) {
        throw py::type_error("expected str, got " + std::string(py::str(py::type::of(object).attr("__name__"))));
    }
    PyObject* bytes = PyUnicode_AsEncodedString(object.ptr(), "utf-16-le", "surrogatepass");
    if (bytes == nullptr) throw py::error_already_set();
    py::object owner = py::reinterpret_steal<py::object>(bytes);
    const char* data = PyBytes_AS_STRING(bytes);
    const std::size_t size = static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)) / 2;
    std::u16string text(size, u'\0');
    std::memcpy(&text[0], data, size * 2);
    return text;
}

}  // namespace vrkpy

#endif  // VRK_PYTHON_TEXT_H
