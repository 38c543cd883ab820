// Uses the installed library through its umbrella header only.
#include <vrk/vrk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool condition, const char* what) {
    if (!condition) {
        std::printf("vrk consumer: FAILED %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    char block[256] = {};
    const std::vector<vrk::FVector> points = {vrk::FVector(1, 2, 3), vrk::FVector(4, 5, 6)};
    {
        vrk::MemoryOutputStream out(block, sizeof(block));
        vrk::BinaryWriter writer(out, vrk::BigEndianByteOrder);
        writer.writeBOM();
        writer << std::uint32_t{42} << std::string("name") << std::u16string(u"wide") << points;
        check(writer.good(), "writing into memory");
    }
    vrk::MemoryInputStream in(block, sizeof(block));
    vrk::BinaryReader reader(in, vrk::LittleEndianByteOrder);
    reader.readBOM();
    std::uint32_t number = 0;
    std::string name;
    std::u16string wide;
    std::vector<vrk::FVector> readPoints;
    reader >> number >> name >> wide;
    reader >> readPoints;
    check(reader.good(), "reading from memory");
    check(reader.byteOrder() == vrk::BigEndianByteOrder, "byte-order mark");
    check(number == 42 && name == "name" && wide == u"wide", "values read back");
    check(readPoints.size() == 2 && readPoints[1].Z == 6.0f, "sequence read back");

    check(vrk::StringConvert::wstringToUtf8(vrk::StringConvert::utf8ToWstring("h\xC3\xA9")) == "h\xC3\xA9",
          "UTF-8 round trip");
    const std::string encoded = vrk::Base64::base64Encode(reinterpret_cast<const unsigned char*>("vrk"), 3);
    check(encoded == "dnJr" && vrk::Base64::base64Decode(encoded) == "vrk", "Base64");
    check(vrk::StringUtil::normalizeFilePath("a/b/../c", false) == "a/c", "path normalisation");

    if (failures == 0) {
        std::printf("vrk consumer: ok\n");
    }
    return failures == 0 ? 0 : 1;
}
