#include "vrk/format/FCRTaskDeserializer.h"

#include <fstream>

#include "vrk/format/FCRSceneReader.h"

namespace vrk {

FCRTaskDeserializer::~FCRTaskDeserializer() = default;

bool FCRTaskDeserializer::deserialize(std::istream& stream) {
    stream.clear();
    stream.seekg(0);
    FCRSceneReader reader(stream, NativeByteOrder);
    reader >> Header;
    // A header cut short must not pass: its magic bytes may be only partly read.
    if (reader.fail() || !Header.isVaild()) {
        return false;
    }
    reader >> Cameras;
    return true;
}

bool FCRTaskDeserializer::deserialize(const std::string& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        return false;
    }
    return deserialize(file);
}

}  // namespace vrk
