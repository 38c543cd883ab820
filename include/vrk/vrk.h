// vrk: the scene and task file format library.
// Umbrella header: includes every public header of the library.
#ifndef VRK_VRK_H
#define VRK_VRK_H

#endif  // VRK_VRK_H
