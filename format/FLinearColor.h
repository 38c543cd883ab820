#ifndef VRK_FORMAT_FLINEARCOLOR_H
#define VRK_FORMAT_FLINEARCOLOR_H

namespace vrk {

/// A colour of four 32-bit floats R, G, B, A. In a file it takes 16 bytes in that order.
struct FLinearColor {
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    /// Note: the default alpha is 0 as well.
    float A = 0.0f;

    /// (0, 0, 0, 0).
    FLinearColor() = default;
    FLinearColor(float r, float g, float b, float a) : R(r), G(g), B(b), A(a) {}
};

}  // namespace vrk

#endif  // VRK_FORMAT_FLINEARCOLOR_H
