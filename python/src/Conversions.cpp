// The axis conversions and matrices of the library, for single records and whole arrays.
#include "Conversions.h"

#include <pybind11/numpy.h>

#include <cstring>

#include "Owner.h"

namespace vrkpy {

using namespace vrk;

namespace {

using PositionConversion = void (*)(const FVector&, FVector&);
using Positions = py::array_t<float, py::array::c_style | py::array::forcecast>;

/// One conversion for an FVector (giving a new FVector) or for an array of shape (3,) or (n, 3)
/// (giving a new float32 array of that shape; the loop runs in C++ without the GIL).
py::object convertPositions(PositionConversion convert, py::handle input) {
    // A single record is converted into a local and handed out as a record of its own, so the
    // caller's vector stays as it was.
    if (py::isinstance<Ref<FVector>>(input)) {
        FVector result;
        convert(input.cast<const Ref<FVector>&>().get(), result);
        return py::cast(Ref<FVector>::standalone(result));
    }
    // ensure() converts other dtypes and layouts to contiguous float32, copying where it must. On
    // failure it gives a null array and clears the Python error, so the null test has to come
    // before ndim() is asked.
    Positions positions = Positions::ensure(input);
    if (!positions || !((positions.ndim() == 2 && positions.shape(1) == 3) ||
                        (positions.ndim() == 1 && positions.shape(0) == 3))) {
        throw py::type_error("expected an FVector or an array of shape (3,) or (n, 3)");
    }
    std::vector<py::ssize_t> shape(positions.shape(), positions.shape() + positions.ndim());
    py::array_t<float> result(shape);
    // Shape (5, 3) holds 15 floats, so 5 vectors; shape (3,) gives 1, and (0, 3) gives 0 and an
    // empty result.
    const std::size_t count = static_cast<std::size_t>(positions.size() / 3);
    // Reads the floats in place as vectors, which relies on FVector being exactly three packed
    // floats in X, Y, Z order.
    const FVector* from = reinterpret_cast<const FVector*>(positions.data());
    FVector* to = reinterpret_cast<FVector*>(result.mutable_data());
    {
        // Inside this scope only raw memory may be touched. Both arrays are held by locals of this
        // function, so their buffers outlive the loop.
        py::gil_scoped_release released;
        for (std::size_t i = 0; i < count; ++i) convert(from[i], to[i]);
    }
    return std::move(result);
}

// The result refers to the record behind `object`, not to a copy, so use it only while the caller
// keeps that object alive.
const FTransform& transformOf(py::handle object) {
    if (!py::isinstance<Ref<FTransform>>(object)) throw py::type_error("expected an FTransform");
    return object.cast<const Ref<FTransform>&>().get();
}

// `Matrix` must begin with Rows * Rows contiguous floats; nothing here checks its size. 36 bytes
// are copied for 3 rows and 64 for 4, and their order in memory becomes the array's row-major
// order.
template <int Rows, class Matrix>
py::array_t<float> matrixArray(const Matrix& matrix) {
    py::array_t<float> result({Rows, Rows});
    std::memcpy(result.mutable_data(), &matrix, sizeof(float) * Rows * Rows);
    return result;
}

}  // namespace

// The lambdas take plain handles, so pybind11 checks no argument types itself: convertPositions,
// transformOf and the quaternion test below do that and raise the TypeError.
void bindConversions(py::module_& m) {
    const char* positionDoc =
        "(X, Y, Z) -> (X, -Y, Z) between the scene's axes (VRK) and Unreal Engine's (UE); all four "
        "position and direction conversions are the same mirroring. Takes an FVector (returns a new "
        "FVector) or an array of shape (3,) or (n, 3) of any numeric dtype (returns a new float32 "
        "array; the whole array is converted in one call).";
    m.def("convert_position_ue2vrk", [](py::handle v) { return convertPositions(ConvertPositionUE2VRK, v); },
          py::arg("positions"), positionDoc);
    m.def("convert_position_vrk2ue", [](py::handle v) { return convertPositions(ConvertPositionVRK2UE, v); },
          py::arg("positions"), positionDoc);
    m.def("convert_direction_ue2vrk", [](py::handle v) { return convertPositions(ConvertDirectionUE2VRK, v); },
          py::arg("directions"), positionDoc);
    m.def("convert_direction_vrk2ue", [](py::handle v) { return convertPositions(ConvertDirectionVRK2UE, v); },
          py::arg("directions"), positionDoc);
    m.def(
        "convert_transform_ue2vrk",
        [](py::handle t) {
            FTransform result;
            ConvertTransformUE2VRK(transformOf(t), result);
            return Ref<FTransform>::standalone(result);
        },
        py::arg("transform"),
        "A UE transform in VRK axes (a new FTransform): translation (X, -Y, Z), scale copied, rotation "
        "(W, X, Y, Z) -> (-W, X, -Y, Z).");
    m.def(
        "convert_transform_vrk2ue",
        [](py::handle t) {
            FTransform result;
            ConvertTransformVRK2UE(transformOf(t), result);
            return Ref<FTransform>::standalone(result);
        },
        py::arg("transform"),
        "A VRK transform in UE axes (a new FTransform): translation (X, -Y, Z), scale copied, the rotation "
        "mirrored in the XZ plane and rebuilt from angle and axis.");
    m.def(
        "quaternion_to_vrk_matrix",
        [](py::handle q) {
            // Tested before the cast because a failed pybind11 cast would surface as a
            // RuntimeError instead of a TypeError.
            if (!py::isinstance<Ref<FQuaternion>>(q)) throw py::type_error("expected an FQuaternion");
            return matrixArray<3>(ConvertFQuaternionToVRKMatrix(q.cast<const Ref<FQuaternion>&>().get()));
        },
        py::arg("rotation"), "The rotation matrix of the quaternion, (3, 3) float32, row-major, acting on columns.");
    m.def(
        "transform_to_vrk_matrix",
        [](py::handle t) { return matrixArray<4>(ConvertFTransformToVRKMatrix(transformOf(t))); },
        py::arg("transform"),
        "A UE transform as the VRK (4, 4) float32 matrix: toVRKMatrix() of convert_transform_ue2vrk(t) "
        "(row-vector form; translation (X, -Y, Z) in the last row).");
}

}  // namespace vrkpy
