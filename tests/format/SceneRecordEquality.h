// `==` and `!=` for the scene and task records, for tests only: field by field through the library's
// field lists (`fieldsEqual`). Floats compare with == (the generated scenes hold no NaN).
#ifndef VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H
#define VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H

#include <type_traits>

#include "vrk/format/RecordFields.h"

namespace vrk {

template <class Record, class = std::enable_if_t<IsRecord<Record>::value>>
bool operator==(const Record& a, const Record& b) {
    return fieldsEqual(a, b);
}

template <class Record, class = std::enable_if_t<IsRecord<Record>::value>>
bool operator!=(const Record& a, const Record& b) {
    return !fieldsEqual(a, b);
}

}  // namespace vrk

#endif  // VRK_TESTS_FORMAT_SCENERECORDEQUALITY_H
