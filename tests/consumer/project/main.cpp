// Uses the installed library through its umbrella header only.
#include <vrk/vrk.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts failed checks so that one run reports them all; main turns the count into the exit
// status.
int failures = 0;

void check(bool condition, const char* what) {
    if (!condition) {
        std::printf("vrk consumer: FAILED %s\n", what);
        ++failures;
    }
}

// Reads a scene, changes one material and writes it back through the library alone; the material
// lines go to the program's own sink.
void rewriteScene() {
    vrk::FCRScene scene;  // built for writing: indices 1-based
    // Two materials, so that the 1-based index 2 below names Materials[1], the one that gets
    // changed.
    scene.Materials.resize(2);
    scene.Materials[1].Category = u"Stone";
    scene.Meshes.resize(1);
    scene.Meshes[0].MaterialIndex = 2;
    scene.SceneRoot.Children.resize(1);
    scene.SceneRoot.Children[0].Indices = {1};

    std::vector<std::u16string> lines;
    const vrk::MaterialLineSink collect = [&lines](const std::u16string& line) { lines.push_back(line); };
    const auto write = [&collect](const vrk::FCRScene& source, std::ostream& out) {
        vrk::FCRSceneSerializer serializer(source);
        serializer.setMaterialLineSink(collect);
        return serializer.serialize(out);
    };
    const auto read = [](std::istream& in, vrk::FCRScene& target) {
        vrk::FCRSceneDeserializer reader;
        // Both the reader's result and the stream's state must be good. The target is filled in
        // either case, so callers have to look at the returned value.
        const bool complete = reader.deserialize(in) && !in.fail();
        target = reader.Scene;
        vrk::raiseIndicesForWriting(target);
        return complete;
    };

    // Goes through two rounds: write and read the built scene, change it, then write and read
    // again. && skips reading when writing has failed.
    std::stringstream original;
    vrk::FCRScene changed;
    check(write(scene, original) && read(original, changed), "writing and reading a scene");
    check(changed.Meshes.at(0).MaterialIndex == 2, "indices raised for writing");
    changed.Materials.at(1).Category = u"Marble";
    std::stringstream rewritten;
    vrk::FCRScene again;
    check(write(changed, rewritten) && read(rewritten, again), "rewriting the scene");
    changed.Header = again.Header;  // section offsets follow the bytes written
    check(vrk::fieldsEqual(changed, again), "the rewritten scene reads back equal");
    // Two materials written twice make four lines, and lines[3] is the changed material from the
    // second round. The size is tested first so that the index is valid.
    check(lines.size() == 4 && lines[3] == vrk::materialConsoleLine(changed.Materials[1]),
          "material lines reach the program's sink");
}

}  // namespace

int main() {
    char block[256] = {};
    const std::vector<vrk::FVector> points = {vrk::FVector(1, 2, 3), vrk::FVector(4, 5, 6)};
    {
        // The inner scope ends the writer and its stream before the same block is read.
        vrk::MemoryOutputStream out(block, sizeof(block));
        vrk::BinaryWriter writer(out, vrk::BigEndianByteOrder);
        // The mark has to be written before any value, because the reader takes the byte order
        // from it.
        writer.writeBOM();
        writer << std::uint32_t{42} << std::string("name") << std::u16string(u"wide") << points;
        check(writer.good(), "writing into memory");
    }
    vrk::MemoryInputStream in(block, sizeof(block));
    // Deliberately starts with the opposite byte order: 42 reads back correctly only if readBOM
    // switches the reader to big-endian.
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
    // Three bytes fill exactly one group of four Base64 characters, so no padding appears.
    const std::string encoded = vrk::Base64::base64Encode(reinterpret_cast<const unsigned char*>("vrk"), 3);
    check(encoded == "dnJr" && vrk::Base64::base64Decode(encoded) == "vrk", "Base64");
    // The ".." cancels the "b" before it, which leaves "a/c".
    check(vrk::StringUtil::normalizeFilePath("a/b/../c", false) == "a/c", "path normalisation");

    rewriteScene();

    // An empty archive (a lone end record) is a zip, but no render package: it has no task entry.
    const unsigned char emptyZip[22] = {'P', 'K', 5, 6};
    vrk::CheckReport report;
    // The returned true says that the check could be carried out, not that the package is good;
    // the verdict is in the report.
    check(vrk::checkPackageMemory(emptyZip, sizeof emptyZip, report), "checking a package in memory");
    check(report.hasErrors() && report.problems().at(0).code == "task-missing", "the package check's report");

    if (failures == 0) {
        std::printf("vrk consumer: ok\n");
    }
    // A non-zero exit status lets the caller of the program notice a failure without reading its
    // output.
    return failures == 0 ? 0 : 1;
}
