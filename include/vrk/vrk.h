// vrk: the scene and task file format library.
// Umbrella header: includes every public header of the library.
#ifndef VRK_VRK_H
#define VRK_VRK_H

// Math layer
#include "math/CVec2.h"
#include "math/CVec3.h"
#include "math/CMatrix3.h"
#include "math/CMatrix4.h"
#include "math/CQuaternion.h"

#endif  // VRK_VRK_H
