#ifndef VANTOREL_TESTS_SUPPORT_SAMPLETASK_H
#define VANTOREL_TESTS_SUPPORT_SAMPLETASK_H

// The sample task file that the end-to-end tests, the fault soak and scripts/demo put into their
// render packages as `CRTask`: tests/support/two-cameras.CRTask, kept as a file so that the shell
// scripts take the very same bytes. A version-2 task file, all numbers 32-bit little-endian:
//
//   "zcrt"  version 2  camera count 2
//   per camera: 40 zero bytes (three vectors and a value), the flag 1, width, height
//               1920 x 1080, then 1280 x 720
//
// Needs VANTOREL_SOURCE_DIR (the source tree) defined for the program that includes it.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The path of the sample task file.
inline std::string twoCameraTaskPath() { return VANTOREL_SOURCE_DIR "/tests/support/two-cameras.CRTask"; }

// The cameras JSON the uploader makes of the sample task.
inline const char* const twoCameras =
    R"([{"resolution_x":1920,"resolution_y":1080},{"resolution_x":1280,"resolution_y":720}])";

// The bytes of the sample task file; throws std::runtime_error when it cannot be read.
inline std::string twoCameraTask() {
    std::ifstream file(twoCameraTaskPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) throw std::runtime_error("cannot read the sample task file " + twoCameraTaskPath());
    return bytes;
}

#endif  // VANTOREL_TESTS_SUPPORT_SAMPLETASK_H
