/*
 * Writes scenes with FCRSceneSerializer and checks the bytes, the material lines and what
 * FCRSceneDeserializer makes of the result. Many tests take the bytes from serialized(), then look
 * at single header words with u32At() or hand them to readBack(). Mesh and node indices come back
 * one lower than they were stored, so whole scenes are compared with the outcome of
 * testing::expectedAfterReading, not with the scene written. Other tests cover where material
 * lines go, writers on several threads, and streams, headers or paths that must be refused.
 * GoogleTest allows one capture of standard output at a time, so a test must not call serialized()
 * while its own capture is open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SceneGenerator.h"
#include "SceneRecordEquality.h"
#include "vrk/format/BinaryReader.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/MaterialLineSink.h"
#include "vrk/util/StringConvert.h"

namespace vrk {
namespace {

// Captures standard output during the write because a serializer with no sink set prints a line
// per material there; the captured text is dropped. The check on the result is not fatal, so after
// a failed write the caller still gets whatever bytes were produced.
std::string serialized(const FCRScene& scene) {
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    const bool written = FCRSceneSerializer(scene).serialize(out);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(written);
    return out.str();
}

// Reads from the first byte of the string. Both checks are non-fatal, so a failed read still
// returns the scene as far as it was filled and the caller's comparisons then report more detail.
FCRScene readBack(const std::string& bytes) {
    std::istringstream in(bytes);
    FCRSceneDeserializer reader;
    EXPECT_TRUE(reader.deserialize(in));
    EXPECT_FALSE(in.fail()) << "a file the writer made must read without failure";
    return reader.Scene;
}

// Decodes through BinaryReader, the way the library reads numbers. An offset past the end of the
// bytes makes substr throw std::out_of_range, which fails the test instead of giving a number.
std::uint32_t u32At(const std::string& bytes, std::size_t offset) {
    std::istringstream in(bytes.substr(offset, 4));
    BinaryReader reader(in);
    std::uint32_t value = 0;
    reader >> value;
    return value;
}

// One check per section, so a failure names the section that differs. The callers build the
// expected scene with the header that was read, so header values that must survive the trip need a
// check of their own against the written scene.
void expectScenesEqual(const FCRScene& expected, const FCRScene& actual) {
    EXPECT_TRUE(expected.Header == actual.Header);
    EXPECT_TRUE(expected.SceneRoot == actual.SceneRoot);
    EXPECT_TRUE(expected.Meshes == actual.Meshes);
    EXPECT_TRUE(expected.Materials == actual.Materials);
    EXPECT_TRUE(expected.Models == actual.Models);
    EXPECT_TRUE(expected.LightPoints == actual.LightPoints);
    EXPECT_TRUE(expected.LightSpots == actual.LightSpots);
    EXPECT_TRUE(expected.LightDirects == actual.LightDirects);
    EXPECT_TRUE(expected.AuxLightPoints == actual.AuxLightPoints);
    EXPECT_TRUE(expected.AuxLightSpots == actual.AuxLightSpots);
    EXPECT_TRUE(expected.LightLines == actual.LightLines);
    EXPECT_TRUE(expected.LightMeshes == actual.LightMeshes);
    EXPECT_TRUE(expected.LightRects == actual.LightRects);
    EXPECT_TRUE(expected.Properties == actual.Properties);
}

// The parameter is the header version, unsigned so that values with the top bit set can be tried
// too.
class SceneRoundTrip : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SceneRoundTrip, EveryRecordAndFieldReadsBackWithIndicesLoweredByOne) {
    const std::uint32_t version = GetParam();
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Mixing the version into the seed gives each pair its own scene: seed 2 gives 15841 at
        // version 3 and 15842 at version 4. The prime factor is far larger than the small
        // versions, so their seeds do not meet.
        const FCRScene written = testing::SceneGenerator(seed * 7919 + version).scene(version);
        const FCRScene read = readBack(serialized(written));
        // Version and Reserved are compared with the written scene here, because the expected
        // header below is derived from the one just read.
        EXPECT_EQ(read.Header.Version, version);
        EXPECT_EQ(read.Header.Reserved, written.Header.Reserved);
        expectScenesEqual(testing::expectedAfterReading(written, read.Header), read);
    }
}

// These versions lie on both sides of each layout change pinned in the record tests: 2 for meshes
// and point or spot lights, 3 for the header, 4 for mesh and rectangle lights, 6 for materials.
INSTANTIATE_TEST_SUITE_P(Versions, SceneRoundTrip, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));
// Versions outside 1 to 6 still read back: the header layout follows the unsigned version, the
// record layouts the signed one, on both sides.
INSTANTIATE_TEST_SUITE_P(UnusualVersions, SceneRoundTrip, ::testing::Values(0u, 7u, 0x80000000u));

TEST(SceneFileWriter, HeaderIs52BytesBeforeVersion3And60From3) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        FCRScene scene;
        scene.Header.Version = version;
        const std::string bytes = serialized(scene);
        // The eight bytes added at version 3 start at offset 52, where the position of the
        // property section is stored. The scene nodes start right behind the header, so the word
        // at offset 12 doubles as the header's size.
        const std::uint32_t headerBytes = version >= 3 ? 60 : 52;
        EXPECT_EQ(bytes.substr(0, 4), "zcrm");
        EXPECT_EQ(u32At(bytes, 4), version);
        EXPECT_EQ(u32At(bytes, 12), headerBytes) << "scene nodes follow the header";
        if (version >= 3) {
            EXPECT_NE(u32At(bytes, 52), 0u) << "the property section is located";
            // Properties are the last section. With none in the scene the section is a single
            // 32-bit count, so its offset plus 4 is the end of the file.
            EXPECT_EQ(u32At(bytes, 52) + 4, bytes.size()) << "an empty property section is its count";
        }
    }
}

// Pins the order of the sections for an empty version 1 scene: nodes at 52, lights at 100, meshes
// at 104, materials at 108, models at 112, end at 116. The header lists the models before the
// lights although they are stored last, so its field order must not be taken for the file order. A
// section size of 4 means that it holds a count and no records.
TEST(SceneFileWriter, DefaultSceneLayout) {
    const std::string bytes = serialized(FCRScene());
    // Header 52, root node 48, then four counts: lights, meshes, materials, models.
    ASSERT_EQ(bytes.size(), 52u + 48u + 16u);
    EXPECT_EQ(u32At(bytes, 12), 52u);   // SceneNodeOffset
    EXPECT_EQ(u32At(bytes, 16), 48u);   // SceneNodeSize
    EXPECT_EQ(u32At(bytes, 20), 112u);  // ModelOffset
    EXPECT_EQ(u32At(bytes, 24), 4u);    // ModelSize
    EXPECT_EQ(u32At(bytes, 28), 100u);  // LightOffset
    EXPECT_EQ(u32At(bytes, 32), 4u);    // LightSize
    EXPECT_EQ(u32At(bytes, 36), 104u);  // GeometryOffset
    EXPECT_EQ(u32At(bytes, 44), 108u);  // MaterialOffset
}

TEST(SceneFileWriter, StaleOffsetsOfTheScenesHeaderAreNeitherUsedNorChanged) {
    // Version 3 is needed here, as it is the first whose header locates the property section.
    FCRScene scene = testing::SceneGenerator(5).scene(3);
    // These values would point into the header itself or far past the data. If they reached the
    // file, the reader would look for models and properties in the wrong place and the comparisons
    // below would fail.
    scene.Header.ModelOffset = 7;
    scene.Header.ModelSize = 9999;
    scene.Header.PropertyOffset = 3;
    const FHeader before = scene.Header;
    const FCRScene read = readBack(serialized(scene));
    // The serializer works out offsets without storing them in the caller's scene, so one scene
    // can be written repeatedly or by several writers.
    EXPECT_TRUE(scene.Header == before);
    EXPECT_TRUE(testing::expectedAfterReading(scene, read.Header).Models == read.Models);
    EXPECT_TRUE(scene.Properties == read.Properties);
}

TEST(SceneFileWriter, MeshMaterialIndexIsStoredAsHeld) {
    FCRScene scene;
    scene.Meshes.resize(1);
    scene.Meshes[0].MaterialIndex = 2;
    const std::string bytes = serialized(scene);
    // The word at 36 locates the mesh section, at 104 for this scene. Skipping the mesh count (4)
    // and the counts of the six empty lists (24) gives 132, where the material index is.
    EXPECT_EQ(u32At(bytes, u32At(bytes, 36) + 4 + 6 * 4), 2u);
    // The writer stores 2 and the reader subtracts one. Stored indices are therefore one-based,
    // and a scene that was read needs its indices raised again before it is written.
    EXPECT_EQ(readBack(bytes).Meshes.at(0).MaterialIndex, 1);
}

// Pins the exact text of the lines. It captures the output itself because serialized() throws the
// console text away.
TEST(SceneFileWriter, PrintsOneConsoleLinePerMaterial) {
    FCRScene scene;
    scene.Materials.resize(3);
    scene.Materials[1].Category = u"Wood";
    scene.Materials[1].Specular = 0.5f;
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    FCRSceneSerializer(scene).serialize(out);
    const std::string console = ::testing::internal::GetCapturedStdout();
    // Empty strings leave just their label, and each line starts with a space and ends with one
    // newline. Fields missing from the line, such as Value8 with its default of 1, are not
    // printed.
    const std::string defaultLine =
        " Category: DiffuseMap: NormalMap: Specular:0 Shininess:0 Metal:0 NormalIntensity:0 Rotation:0\n";
    EXPECT_EQ(console, defaultLine +
                           " Category:Wood DiffuseMap: NormalMap: Specular:0.5 Shininess:0 Metal:0 "
                           "NormalIntensity:0 Rotation:0\n" +
                           defaultLine);
}

TEST(SceneFileWriter, MaterialLinesGoToTheSinkGivenInstead) {
    FCRScene scene;
    scene.Materials.resize(2);
    scene.Materials[1].Category = u"Wood";
    scene.Materials[1].Rotation = 1.0f / 3.0f;
    // Written with the default destination, these bytes are the reference: changing the sink must
    // not change the scene.
    const std::string bytes = serialized(scene);
    // One third is printed with six significant digits. The line handed to a sink is UTF-16 and
    // has no newline of its own.
    const std::u16string woodLine =
        u" Category:Wood DiffuseMap: NormalMap: Specular:0 Shininess:0 Metal:0 NormalIntensity:0 "
        u"Rotation:0.333333";
    EXPECT_EQ(materialConsoleLine(scene.Materials[1]), woodLine);

    std::vector<std::u16string> lines;
    std::ostringstream messages;
    // The three ways to replace the default: a callable, a stream wrapped by materialLinesTo, and
    // a null sink. Null means silence and does not fall back to standard output, which the capture
    // in the loop checks.
    const std::vector<std::pair<const char*, MaterialLineSink>> sinks = {
        {"callable", [&lines](const std::u16string& line) { lines.push_back(line); }},
        {"stream", materialLinesTo(messages)},
        {"none", nullptr},
    };
    for (const auto& [name, sink] : sinks) {
        SCOPED_TRACE(name);
        FCRSceneSerializer serializer(scene);
        serializer.setMaterialLineSink(sink);
        std::ostringstream out;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(serializer.serialize(out));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing on standard output";
        EXPECT_EQ(out.str(), bytes);
    }
    // Just the callable run appends to this vector, so it holds one line per material and not
    // three.
    EXPECT_EQ(lines, (std::vector<std::u16string>{materialConsoleLine(scene.Materials[0]), woodLine}));
    // The stream sink converts each line to the local encoding and adds the newline, so its output
    // equals the conversion of the UTF-16 lines.
    EXPECT_EQ(messages.str(),
              materialLineForConsole(lines[0]) + "\n" + materialLineForConsole(woodLine) + "\n");

    // A writer of its own takes a sink too, and its copies keep it.
    lines.clear();
    std::ostringstream out;
    FCRSceneWriter writer(out, NativeByteOrder);
    writer.setMaterialLineSink([&lines](const std::u16string& line) { lines.push_back(line); });
    // Writing through the copy, with the vector cleared before, proves that the sink travelled
    // with it: one material gives one line.
    FCRSceneWriter copy(writer);
    copy << scene.Materials[1];
    EXPECT_EQ(lines, std::vector<std::u16string>{woodLine});
}

// What the process wrote to a standard stream, as text: on Windows the streams are in text mode and
// their line ends come back as CR LF.
std::string withoutCarriageReturns(std::string text) {
#if defined(_WIN32)
    // Drops each carriage return wherever it stands, so it suits console text but must not be
    // applied to scene bytes, in which 0x0D is ordinary data.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
#endif
    return text;
}

// Captured at the level of the process's standard streams, where libvrk's writes land whichever copy
// of the C++ library makes them (libvrk.dll has one of its own on Windows).
TEST(SceneFileWriter, SceneOnStandardOutputSendsItsLinesToStandardError) {
    FCRScene scene;
    scene.Materials.resize(2);
    scene.Materials[1].Category = u"Wood";
    // Taken before the captures below, since serialized() opens a capture of standard output
    // itself.
    const std::string bytes = serialized(scene);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The capture redirects standard output to a temporary file, so std::cout can seek here. A
    // stream without seeking would be refused before a line is produced.
    EXPECT_TRUE(FCRSceneSerializer(scene).serialize(std::cout));
    // Bytes still held in the buffer of std::cout would be missing from the captured text.
    std::cout.flush();
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string error = withoutCarriageReturns(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(output.find("Category:"), std::string::npos) << "no line among the scene's bytes";
#if !defined(_WIN32)
    // Left out on Windows, where text mode turns each 0x0A byte into two and the output cannot
    // equal the bytes.
    EXPECT_EQ(output, bytes) << "nothing but the scene on standard output";
#endif
    EXPECT_EQ(error, materialLineForConsole(materialConsoleLine(scene.Materials[0])) + "\n" +
                         materialLineForConsole(materialConsoleLine(scene.Materials[1])) + "\n");
    EXPECT_TRUE(writesToStandardOutput(std::cout));
    std::ostringstream other;
    EXPECT_FALSE(writesToStandardOutput(other));
}

// Writers on several threads print whole lines: none is cut by another's, on standard output and
// on a stream all of them share.
TEST(SceneFileWriter, MaterialLinesOfThreadsDoNotInterleave) {
    constexpr int kThreads = 8;
    constexpr int kMaterials = 300;
    std::vector<FCRScene> scenes(kThreads);
    // Maps each expected line to the number of times it must appear: 8 different lines, 300 times
    // each.
    std::map<std::string, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        scenes[t].Materials.resize(kMaterials);
        for (FMaterial& material : scenes[t].Materials) {
            // The number of trailing x tells the threads apart: thread 0 writes "threadx", thread
            // 2 "threadxxx". A line pieced together from two threads then shows up as an unknown
            // line or a wrong count.
            material.Category = u"thread" + std::u16string(static_cast<std::size_t>(t + 1), u'x');
        }
        expected[materialLineForConsole(materialConsoleLine(scenes[t].Materials[0]))] = kMaterials;
    }
    // Runs one serializer per thread, each with its own scene and output stream, so the
    // destination of the lines is all that they contend for. A null pointer here keeps the default
    // destination; it is not the same as setting a null sink.
    const auto writeOnThreads = [&scenes](const MaterialLineSink* sink) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run.
            threads.emplace_back([&scenes, sink, t] {
                std::ostringstream out;
                FCRSceneSerializer serializer(scenes[t]);
                if (sink != nullptr) serializer.setMaterialLineSink(*sink);
                serializer.serialize(out);
            });
        }
        // Joining before returning lets the caller read the shared stream without a race and keeps
        // the captured references valid.
        for (std::thread& thread : threads) thread.join();
    };
    // Counts equal lines and ignores their order, which depends on scheduling. Comparing the whole
    // map catches lost, repeated and torn lines alike.
    const auto linesOf = [](const std::string& text) {
        std::istringstream lines(text);
        std::map<std::string, int> seen;
        for (std::string line; std::getline(lines, line);) ++seen[line];
        return seen;
    };

    // Declared before the sink that writes to it, so it outlives the sink.
    std::ostringstream shared;
    const MaterialLineSink sharedSink = materialLinesTo(shared);
    writeOnThreads(&sharedSink);
    EXPECT_EQ(linesOf(shared.str()), expected) << "on a shared stream";

    ::testing::internal::CaptureStdout();
    writeOnThreads(nullptr);
    EXPECT_EQ(linesOf(withoutCarriageReturns(::testing::internal::GetCapturedStdout())), expected)
        << "on standard output";
}

// A scene stored inside a larger stream is read back from where it was written.
TEST(SceneFileWriter, SceneAtAnOffsetReadsBackFromThere) {
    testing::SceneGenerator generator(7);
    const FCRScene scene = generator.scene(6);
    std::stringstream container;
    container << "something before the scene";
    // The scene does not start at position 0 but behind the text, at 26.
    const std::streamoff start = container.tellp();
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink(nullptr);
    ASSERT_TRUE(serializer.serialize(container));
    // Lands behind the scene only if the serializer leaves the stream at the scene's end. Left
    // anywhere earlier, for instance behind the header, this text would overwrite scene bytes and
    // the read below would fail.
    container << "and after it";
    EXPECT_EQ(container.str().substr(static_cast<std::size_t>(start), 4), "zcrm");
    // The deserializer starts at the current read position, so the caller has to place the stream
    // on the magic first.
    container.seekg(start);
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(container));
    EXPECT_FALSE(container.fail());
    expectScenesEqual(testing::expectedAfterReading(scene, reader.Scene.Header), reader.Scene);
}

// Neither end works without seeking: both refuse such a stream visibly and touch nothing.
class UnseekableBuffer : public std::stringbuf {
  public:
    using std::stringbuf::stringbuf;

  protected:
    // tellg and tellp go through this function as well, so asking for the current position fails
    // too.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return -1; }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return -1; }
};

TEST(SceneFileWriter, StreamsThatCannotSeekAreRefusedVisibly) {
    FCRScene scene;
    scene.Materials.resize(1);
    UnseekableBuffer outputBuffer;
    std::ostream output(&outputBuffer);
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink(nullptr);
    EXPECT_FALSE(serializer.serialize(output));
    EXPECT_TRUE(output.fail());
    EXPECT_EQ(outputBuffer.str(), "") << "nothing written";

    // The bytes are a valid scene, so the missing seek is the one reason left for a refusal.
    UnseekableBuffer inputBuffer(serialized(scene));
    std::istream input(&inputBuffer);
    FCRSceneDeserializer reader;
    // A marker: a reader that cleared or refilled its scene before noticing the problem would lose
    // these three models or gain the stored material.
    reader.Scene.Models.resize(3);
    EXPECT_FALSE(reader.deserialize(input));
    EXPECT_TRUE(input.fail());
    EXPECT_EQ(reader.Scene.Models.size(), 3u) << "scene untouched";
    EXPECT_EQ(reader.Scene.Materials.size(), 0u);
}

// A header its own reader would refuse is not written at all.
TEST(SceneFileWriter, HeaderWithAnotherMagicIsRefused) {
    FCRScene scene;
    // Changes one character and leaves the rest of the header as it is, so the refusal rests on
    // the magic alone.
    scene.Header.Magic[3] = 't';
    std::ostringstream out;
    EXPECT_FALSE(FCRSceneSerializer(scene).serialize(out));
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(out.str(), "");
    const std::string path = ::testing::TempDir() + "scene_file_writer_bad_magic.crm";
    // Removes a leftover of an earlier run, which would otherwise make the check for a created
    // file fail.
    std::remove(path.c_str());
    EXPECT_FALSE(FCRSceneSerializer(scene).serialize(path));
    EXPECT_FALSE(std::ifstream(path).is_open()) << "no file created";
}

// Positions that run a thousand times faster than the bytes: a scene of a few megabytes crosses the
// 4 GiB the header can locate, without a 4 GiB file. Keeps the first bytes (the header).
class FastPositionBuffer : public std::streambuf {
  public:
    // Positions reported outward are the real ones times this factor, so the 4 GiB limit is
    // reached after 4 MiB of real bytes.
    static constexpr std::uint64_t kBytesPerByte = 1024;
    // Counts bytes handed over, including those that overwrite earlier ones; seeking back does not
    // lower it.
    std::uint64_t written = 0;
    std::string head;

  protected:
    // No put area is ever set up, so single characters arrive here. End-of-file as argument
    // carries no character and is answered with success, as the streambuf contract asks.
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        xsputn(&byte, 1);
        return character;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i, ++position_) {
            // 64 bytes are enough for the longest header, 60 bytes. Storing by position lets a
            // later rewrite of the header replace what was kept.
            if (position_ < 64) {
                if (head.size() <= position_) head.resize(position_ + 1);
                head[position_] = data[i];
            }
        }
        written += static_cast<std::uint64_t>(count);
        return count;
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        // Answers position queries and refuses other relative seeks, so a writer has to go back by
        // absolute position.
        if (direction == std::ios_base::cur && offset == 0) {
            return static_cast<off_type>(position_ * kBytesPerByte);
        }
        return -1;
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode) override {
        // Undoes the scaling: position 53248 leads back to real byte 52.
        position_ = static_cast<std::uint64_t>(static_cast<off_type>(position)) / kBytesPerByte;
        return position;
    }

  private:
    std::uint64_t position_ = 0;
};

TEST(SceneFileWriter, SceneBeyondTheOffsetsLimitStopsAndLeavesNoScene) {
    FCRScene scene;
    // About 4.8 "GiB" of meshes at 1024 positions per byte, and materials after them.
    scene.Meshes.resize(5);
    // 250000 values of 4 bytes make a million bytes per mesh. Scaled by 1024, four meshes stay
    // below 4294967296 with 4096000000 and the fifth passes it, so the limit is crossed inside the
    // mesh section.
    for (FMesh& mesh : scene.Meshes) mesh.Values1.resize(250000);
    scene.Materials.resize(1000);
    FastPositionBuffer buffer;
    std::ostream out(&buffer);
    std::size_t lines = 0;
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink([&lines](const std::u16string&) { ++lines; });
    EXPECT_FALSE(serializer.serialize(out));
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(lines, 0u) << "nothing written after the section that crossed the limit";
    // The slack of 65536 bytes covers header, nodes and counts but not the materials: at the 125
    // bytes an empty one takes at version 5, a thousand would add 125000.
    EXPECT_LT(buffer.written, 5u * 1000000u + 64u * 1024u);
    ASSERT_GE(buffer.head.size(), 4u);
    // A file with zeros for its magic does not pass the header check, so an incomplete scene
    // cannot be taken for a whole one.
    EXPECT_EQ(buffer.head.substr(0, 4), std::string(4, '\0')) << "the magic is gone";
}

// What the console cannot show costs only the characters it cannot show.
TEST(SceneFileWriter, ConsoleLinesReplaceOnlyCharactersWithoutALocalForm) {
    const std::u16string face = u"\U0001F600";  // outside every ANSI code page
    // An empty result means that the locale has no form for the character. In a UTF-8 locale the
    // conversion succeeds and the character must come through unchanged.
    const std::string localFace = StringConvert::wstringToLocal(face, StringConvert::userLocale());
    const std::string expectedFace = localFace.empty() ? "?" : localFace;
    // The character takes two UTF-16 units but may cost one question mark, and its neighbours a
    // and b must survive.
    EXPECT_EQ(materialLineForConsole(u" Category:a" + face + u"b"), " Category:a" + expectedFace + "b");
    EXPECT_EQ(materialLineForConsole(u""), "");
}

TEST(SceneFileWriter, FileInMissingFolderGivesFalseAndCreatesNothing) {
    // Opening a file for writing does not create folders, so the open itself fails.
    const std::string path = ::testing::TempDir() + "/no-such-folder-vrk/scene.vrk";
    EXPECT_FALSE(FCRSceneSerializer(FCRScene()).serialize(path));
    EXPECT_FALSE(std::ifstream(path).is_open());
}

TEST(SceneFileWriter, FileRoundTripThroughPaths) {
    const std::string path = ::testing::TempDir() + "/vrk_writer_round_trip.vrk";
    // Version 6 has both the property section and the extra material strings, so the path
    // overloads carry the fullest layout.
    const FCRScene written = testing::SceneGenerator(99).scene(6);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(FCRSceneSerializer(written).serialize(path));
    ::testing::internal::GetCapturedStdout();
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(path));
    expectScenesEqual(testing::expectedAfterReading(written, reader.Scene.Header), reader.Scene);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vrk
