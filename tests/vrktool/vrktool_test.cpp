#include <gtest/gtest.h>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "../format/SceneGenerator.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "VrkTool.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"

namespace vrktool {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
    std::string standardOutput;  // what reached the process's real standard output (should be nothing)
};

Result runTool(const std::vector<std::string>& arguments, const std::string& standardInput = "") {
    std::istringstream in(standardInput);
    std::ostringstream out;
    std::ostringstream err;
    ::testing::internal::CaptureStdout();
    const int code = run(arguments, in, out, err);
    const std::string standardOutput = ::testing::internal::GetCapturedStdout();
    return {code, out.str(), err.str(), standardOutput};
}

// The files of one test, in a folder of its own: ctest runs the tests of this program in parallel,
// each in a process of its own, so their files must not share names. The folder goes when the test
// ends.
std::string testFolder(const ::testing::TestInfo* test) {
    const std::string owner =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside-tests";
    return ::testing::TempDir() + "/vrktool_test_" + owner;
}

class RemoveEachTestsFolder : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        std::error_code ignored;
        fs::remove_all(testFolder(&test), ignored);
    }
};

const bool testFoldersAreRemoved =
    (::testing::UnitTest::GetInstance()->listeners().Append(new RemoveEachTestsFolder), true);

// A path in the folder of the test that runs.
std::string tempPath(const std::string& name) {
    const std::string folder = testFolder(::testing::UnitTest::GetInstance()->current_test_info());
    fs::create_directories(folder);
    return folder + "/" + name;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string writeTempFile(const std::string& name, const std::string& bytes) {
    return writeFile(tempPath(name), bytes);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string sceneFile(const std::string& path, const vrk::FCRScene& scene) {
    ::testing::internal::CaptureStdout();  // the scene writer's material lines
    EXPECT_TRUE(vrk::FCRSceneSerializer(scene).serialize(path));
    ::testing::internal::GetCapturedStdout();
    return path;
}

std::string tempSceneFile(const std::string& name, const vrk::FCRScene& scene) {
    return sceneFile(tempPath(name), scene);
}

// The dump escapes an unpaired surrogate as \uD800 to \uDFFF, which JSON's grammar allows but POCO's
// parser refuses; such escapes are blanked out before parsing.
std::string withoutLoneSurrogateEscapes(std::string text) {
    for (std::size_t at = text.find("\\uD"); at != std::string::npos; at = text.find("\\uD", at)) {
        const char range = text.size() > at + 3 ? text[at + 3] : '0';
        if (std::string("89ABCDEF").find(range) != std::string::npos) {
            text.replace(at, 6, "?");
        } else {
            at += 2;
        }
    }
    return text;
}

Poco::JSON::Object::Ptr parsed(const std::string& text) {
    Poco::JSON::Parser parser;
    return parser.parse(withoutLoneSurrogateEscapes(text)).extract<Poco::JSON::Object::Ptr>();
}

#if !defined(_WIN32)
// For as long as it lives, the test's standard output is a pipe whose reading end is already closed,
// and SIGPIPE is ignored: a child started meanwhile inherits both, so its writes there fail with EPIPE.
class StandardOutputIntoClosedPipe {
  public:
    StandardOutputIntoClosedPipe() {
        std::fflush(stdout);
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
        ::close(ends[0]);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        previous_ = ::signal(SIGPIPE, SIG_IGN);
    }
    ~StandardOutputIntoClosedPipe() {
        ::signal(SIGPIPE, previous_);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StandardOutputIntoClosedPipe(const StandardOutputIntoClosedPipe&) = delete;
    StandardOutputIntoClosedPipe& operator=(const StandardOutputIntoClosedPipe&) = delete;

  private:
    int saved_ = -1;
    void (*previous_)(int) = SIG_DFL;
};
#endif

// Where the built program's standard output goes.
enum class StandardOutput {
    TestFile,    // a file of the test, read back into Result::out
    FullDevice,  // /dev/full: every write fails with ENOSPC
    ClosedPipe,  // a pipe whose reader is gone, SIGPIPE ignored (POSIX only)
};

// Runs the built program with its standard input fed from a pipe (never seekable) and, when
// `fileSizeLimit` is set (Linux only), with the largest file it may write limited to that many bytes
// (writes beyond fail with EFBIG, as on a full disk). Result::out holds its standard output as written.
Result runProgram(const std::vector<std::string>& arguments, const std::string& standardInput = "",
                  std::optional<std::uint64_t> fileSizeLimit = std::nullopt,
                  StandardOutput standardOutput = StandardOutput::TestFile) {
    childprocess::Options options;
#if defined(VRKTOOL_PROGRAM)
    options.program = VRKTOOL_PROGRAM;
#else
    options.program = std::string(VANTOREL_BINARY_DIR) + "/tools/vrktool/vrktool";
#endif
    options.arguments = arguments;
    options.standardInput = standardInput;
    options.standardOutputFile = standardOutput == StandardOutput::TestFile     ? tempPath("program.out")
                                 : standardOutput == StandardOutput::FullDevice ? "/dev/full"
                                                                                : "";
    options.standardErrorFile = tempPath("program.err");
    options.fileSizeLimit = fileSizeLimit;
    int code = -1;
    if (standardOutput == StandardOutput::ClosedPipe) {
#if defined(_WIN32)
        throw std::invalid_argument("no closed pipe with SIGPIPE ignored on Windows");
#else
        std::optional<childprocess::Child> child;
        {
            StandardOutputIntoClosedPipe closedPipe;
            child.emplace(options);
        }
        code = child->wait();
#endif
    } else {
        code = childprocess::run(options);
    }
    const std::string out =
        standardOutput == StandardOutput::TestFile ? readFile(options.standardOutputFile) : "";
    return {code, out, readFile(options.standardErrorFile), ""};
}

// The JSON document that the program printed: on Windows its standard output is text, with Windows
// line ends; the document is the same.
std::string documentOf(std::string programOutput) {
#if defined(_WIN32)
    programOutput.erase(std::remove(programOutput.begin(), programOutput.end(), '\r'), programOutput.end());
#endif
    return programOutput;
}

// A fresh, empty folder for one case.
std::string freshFolder(const std::string& name) {
    const fs::path folder = fs::path(tempPath("folder_" + name));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A scene of about 1 MB: big enough that a write limited to 64 KiB fails midway.
vrk::FCRScene largeScene() {
    vrk::FCRScene scene = vrk::testing::SceneGenerator(8).scene(6);
    vrk::FMesh mesh;
    for (int vertex = 0; vertex < 20000; ++vertex) {
        const float value = static_cast<float>(vertex);
        mesh.Vectors1.emplace_back(value, value / 3, -value);
        mesh.Vectors2.emplace_back(0.0f, 1.0f, 0.0f);
        mesh.Vectors3.emplace_back(1.0f, 0.0f, 0.0f);
        mesh.Vectors2D.emplace_back(value / 7, value / 11);
    }
    scene.Meshes.push_back(mesh);
    return scene;
}

TEST(VrkToolDump, SceneFileAsOneJsonDocument) {
    vrk::FCRScene scene = vrk::testing::SceneGenerator(21).scene(3);
    scene.Meshes.resize(1);
    scene.Meshes[0].MaterialIndex = 0;  // none: reads as -1
    scene.Meshes[0].Vectors1 = {{0.1f, -0.0f, 3.0f}};
    scene.Properties.resize(1);
    scene.Properties[0].Entries = {{u"k\u00e9y", 7}};
    const Result result = runTool({"dump", tempSceneFile("dump.vrk", scene)});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto root = parsed(result.out);
    for (const char* member :
         {"Header", "SceneRoot", "Meshes", "Materials", "Models", "LightPoints", "LightSpots", "LightDirects",
          "AuxLightPoints", "AuxLightSpots", "LightLines", "LightMeshes", "LightRects", "Properties"}) {
        EXPECT_TRUE(root->has(member)) << member;
    }
    EXPECT_EQ(root->getObject("Header")->getValue<std::string>("Magic"), "zcrm");
    EXPECT_EQ(root->getObject("Header")->getValue<int>("Version"), 3);
    const auto mesh = root->getArray("Meshes")->getObject(0);
    EXPECT_EQ(mesh->getValue<int>("MaterialIndex"), -1);
    EXPECT_EQ(mesh->getArray("Vectors1")->getObject(0)->getValue<double>("X"), 0.1);
    EXPECT_EQ(root->getArray("Properties")->getObject(0)->getObject("Entries")->getValue<int>("k\xc3\xa9y"),
              7);
    EXPECT_EQ(root->getArray("Materials")->size(), scene.Materials.size());
    EXPECT_EQ(root->getArray("LightRects")->size(), scene.LightRects.size());
}

// Every float of a mesh-heavy scene comes back as the same 32-bit value from the streamed document,
// which is far larger than the writer's buffer.
TEST(VrkToolDump, LargeSceneFloatsReadBackExactly) {
    const vrk::FCRScene scene = largeScene();
    const Result result = runTool({"dump", tempSceneFile("large.vrk", scene)});
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_GT(result.out.size(), 1u << 20);
    const auto vectors =
        parsed(result.out)->getArray("Meshes")->getObject(scene.Meshes.size() - 1)->getArray("Vectors1");
    const std::vector<vrk::FVector>& expected = scene.Meshes.back().Vectors1;
    ASSERT_EQ(vectors->size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); index += 997) {
        const auto vector = vectors->getObject(static_cast<unsigned>(index));
        EXPECT_EQ(static_cast<float>(vector->getValue<double>("Y")), expected[index].Y) << index;
    }
}

TEST(VrkToolDump, TaskFile) {
    std::string bytes("zcrt\x02\0\0\0\x01\0\0\0", 12);
    bytes += std::string(36, '\0') + std::string("\0\0\xc0\x7f", 4) + '\x01';  // Value1 is a NaN
    bytes += std::string("\x80\x07\0\0\x38\x04\0\0", 8);
    const Result result = runTool({"dump", writeTempFile("task.bin", bytes)});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto root = parsed(result.out);
    EXPECT_EQ(root->getObject("Header")->getValue<std::string>("Magic"), "zcrt");
    const auto camera = root->getArray("Cameras")->getObject(0);
    EXPECT_EQ(camera->getValue<int>("resolution_x"), 1920);
    EXPECT_EQ(camera->getValue<int>("resolution_y"), 1080);
    EXPECT_EQ(camera->getValue<std::string>("Value1"), "NaN");
    EXPECT_TRUE(camera->getValue<bool>("Flag"));
}

TEST(VrkToolDump, StandardInputAndPipesGiveTheSameDocumentAsTheFile) {
    const std::string path = tempSceneFile("stdin.vrk", vrk::testing::SceneGenerator(9).scene(6));
    const std::string bytes = readFile(path);
    const Result fromFile = runTool({"dump", path});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    const Result inProcess = runTool({"dump", "-"}, bytes);
    EXPECT_EQ(inProcess.code, 0) << inProcess.err;
    EXPECT_EQ(inProcess.out, fromFile.out);
    const Result throughPipe = runProgram({"dump", "-"}, bytes);  // a pipe cannot seek
    EXPECT_EQ(throughPipe.code, 0) << throughPipe.err;
    EXPECT_EQ(documentOf(throughPipe.out), fromFile.out);

    const Result cut = runTool({"dump", "-"}, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(cut.code, 0);
    EXPECT_NE(cut.err.find("standard input is damaged"), std::string::npos) << cut.err;
    EXPECT_EQ(runTool({"dump", "-"}, "").code, 1);
}

TEST(VrkToolDump, APathThatCannotSeekGivesTheSameDocument) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no path for a pipe such as /dev/stdin";
#endif
    const std::string path = tempSceneFile("stdin-path.vrk", vrk::testing::SceneGenerator(9).scene(6));
    const Result fromFile = runTool({"dump", path});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    const Result pipeByName = runProgram({"dump", "/dev/stdin"}, readFile(path));
    EXPECT_EQ(pipeByName.code, 0) << pipeByName.err;
    EXPECT_EQ(documentOf(pipeByName.out), fromFile.out);
}

TEST(VrkToolDump, DamagedFilePrintsWhatWasReadWithAWarning) {
    const std::string whole = readFile(tempSceneFile("whole.vrk", vrk::testing::SceneGenerator(5).scene(6)));
    for (std::size_t cut : {std::size_t{10}, std::size_t{70}, whole.size() / 2, whole.size() - 1}) {
        const Result result = runTool({"dump", writeTempFile("cut.vrk", whole.substr(0, cut))});
        EXPECT_EQ(result.code, 0) << cut;
        EXPECT_NE(result.err.find("warning"), std::string::npos) << cut;
        EXPECT_NO_THROW(parsed(result.out)) << cut;
    }
}

TEST(VrkToolStrict, DamagedFilesEndWithExitThreeAndNothingPrintedOrWritten) {
    const std::string whole = readFile(tempSceneFile("strict.vrk", vrk::testing::SceneGenerator(6).scene(6)));
    const std::string damaged = writeTempFile("strict-cut.vrk", whole.substr(0, whole.size() / 2));
    const std::string intact = tempPath("strict.vrk");
    const std::string output = tempPath("strict-out.vrk");
    struct Case {
        std::vector<std::string> arguments;
        int code;
    };
    const std::vector<Case> cases = {
        {{"--strict", "dump", damaged}, 3},
        {{"dump", "--strict", damaged}, 3},
        {{"dump", damaged, "--strict"}, 3},
        {{"rewrite", "--strict", damaged, output}, 3},
        {{"optimize", damaged, output, "--strict"}, 3},
        {{"dump", "--strict", intact}, 0},
        {{"dump", damaged}, 0},
        {{"dump", "--", "--strict"}, 1},  // after "--", a file named --strict
        {{"dump", "--strickt", damaged}, 2},
    };
    for (const Case& testCase : cases) {
        const std::string line = ::testing::PrintToString(testCase.arguments);
        std::remove(output.c_str());
        const Result result = runTool(testCase.arguments);
        EXPECT_EQ(result.code, testCase.code) << line << result.err;
        if (testCase.code == 3) {
            EXPECT_EQ(result.out, "") << line;
            EXPECT_NE(result.err.find("is damaged"), std::string::npos) << line;
            EXPECT_FALSE(fs::exists(output)) << line;
        }
    }
}

TEST(VrkToolDump, UnopenableOrForeignFilesFailWithTheReason) {
    Result result = runTool({"dump", tempPath("does-not-exist")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("cannot open " + tempPath("does-not-exist") + ": No such file or directory"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    result = runTool({"dump", freshFolder("dump-a-folder")});
    EXPECT_EQ(result.code, 1);
#if defined(_WIN32)
    const char* const folderReason = "Permission denied";  // the C runtime's reason for opening a folder
#else
    const char* const folderReason = "Is a directory";
#endif
    EXPECT_NE(result.err.find(folderReason), std::string::npos) << result.err;
    result = runTool({"dump", writeTempFile("foreign.bin", "PK\x03\x04 not a scene")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("\"zcrm\""), std::string::npos);
    result = runTool({"dump", writeTempFile("empty.bin", "")});
    EXPECT_EQ(result.code, 1);
}

// Names that no single-byte code page holds (Chinese, Greek): read, written and named in messages as
// given, in process and by the built program (on Windows its command line is UTF-16, not the ANSI
// code page, and its messages UTF-8 when they do not go to a console).
TEST(VrkToolDump, NamesOutsideTheLocalCodePageAreOpenedAndNamedAsGiven) {
    const std::string folder = tempPath("\xE5\x9C\xBA\xE6\x99\xAF \xE7\x9B\xAE\xE5\xBD\x95");  // 场景 目录
    fs::create_directories(fs::u8path(folder));
    const std::string input = folder + "/\xE6\xA8\xA1\xE5\x9E\x8B.zcrm";            // 模型.zcrm
    const std::string output = folder + "/\xCE\xA9 \xE8\xBE\x93\xE5\x87\xBA.zcrm";  // Ω 输出.zcrm
    const std::string missing = folder + "/\xE6\xB2\xA1\xE6\x9C\x89.zcrm";          // 没有.zcrm
    const std::string bytes = readFile(tempSceneFile("plain.zcrm", vrk::testing::SceneGenerator(5).scene(6)));
    std::ofstream(fs::u8path(input), std::ios::binary) << bytes;
    const auto written = [&output] {
        std::ifstream file(fs::u8path(output), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string notFound = "vrktool: cannot open " + missing + ": No such file or directory\n";

    const Result dumped = runTool({"dump", input});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    EXPECT_EQ(runTool({"rewrite", input, output}).code, 0);
    EXPECT_TRUE(written() == bytes);
    EXPECT_EQ(runTool({"dump", missing}).err, notFound);

    fs::remove(fs::u8path(output));
    const Result programDump = runProgram({"dump", input});
    EXPECT_EQ(programDump.code, 0) << programDump.err;
    EXPECT_EQ(documentOf(programDump.out), dumped.out);
    const Result programRewrite = runProgram({"rewrite", input, output});
    EXPECT_EQ(programRewrite.code, 0) << programRewrite.err;
    EXPECT_TRUE(written() == bytes);
    const Result programMissing = runProgram({"dump", missing});
    EXPECT_EQ(programMissing.code, 1);
    EXPECT_EQ(documentOf(programMissing.err), notFound);
}

TEST(VrkToolDump, AnOutputThatCannotBeWrittenIsAFileError) {
    std::istringstream noInput;
    std::ostream unwritable(nullptr);
    std::ostringstream err;
    EXPECT_EQ(run({"dump", tempSceneFile("unwritten.vrk", vrk::FCRScene())}, noInput, unwritable, err),
              kExitWriteError);
    EXPECT_NE(err.str().find("cannot write the JSON document"), std::string::npos) << err.str();
}

TEST(VrkToolRewrite, WriterFilesComeBackByteForByteAtEveryVersion) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        const std::string input =
            tempSceneFile("in.vrk", vrk::testing::SceneGenerator(40 + version).scene(version));
        const std::string output = tempPath("out.vrk");
        const Result result = runTool({"rewrite", input, output});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(readFile(output), readFile(input)) << "version " << version;
    }
}

TEST(VrkToolRewrite, MaterialLinesGoToTheMessageStreamOnly) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        const std::string input =
            tempSceneFile("lines.vrk", vrk::testing::SceneGenerator(40 + version).scene(version));
        const Result result = runTool({"rewrite", input, tempPath("lines-out.vrk")});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.standardOutput, "") << "material lines belong on the message stream";
    }
    vrk::FCRScene scene;
    scene.Materials.resize(2);
    scene.Materials[1].Category = u"other";
    const Result result =
        runTool({"optimize", tempSceneFile("lines-dupes.vrk", scene), tempPath("lines-opt.vrk")});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_NE(result.err.find(" Category:other "), std::string::npos) << "one line per material written";
}

TEST(VrkToolRewrite, RefusesTaskFilesAndSaysWhyOutputCannotBeWritten) {
    Result result = runTool(
        {"rewrite", writeTempFile("t.bin", std::string("zcrt\x01\0\0\0\0\0\0\0", 12)), tempPath("x")});
    EXPECT_EQ(result.code, 1);
    const std::string input = tempSceneFile("in2.vrk", vrk::FCRScene());
    result = runTool({"rewrite", input, tempPath("missing-dir/out.vrk")});
    EXPECT_EQ(result.code, kExitWriteError);
    EXPECT_NE(
        result.err.find("cannot write " + tempPath("missing-dir/out.vrk") + ": No such file or directory"),
        std::string::npos)
        << result.err;
}

// OUT is replaced only by a completely written file: IN and OUT are never harmed, and no temporary
// file stays behind. Runs the built program, whose largest file can be limited like a full disk.
enum class OutputBefore { Absent, SameAsInput, OtherFile, LinkToOtherFile, PrivateFile, Folder };
struct ReplacementCase {
    const char* name;
    OutputBefore before;
    std::optional<std::uint64_t> fileSizeLimit;
    int code;
    const char* message;  // in the error output when the command fails
};
constexpr std::uint64_t kFullDisk = 64 * 1024;

void checkReplacement(const ReplacementCase& testCase) {
    SCOPED_TRACE(testCase.name);
    static const std::string sceneBytes = readFile(tempSceneFile("large-source.vrk", largeScene()));
    const std::string oldOutput = "old output";
    const std::string folder = freshFolder(testCase.name);
    const std::string input = writeFile(folder + "/in.vrk", sceneBytes);
    std::string output = folder + "/out.vrk";
    const std::string other = folder + "/other.vrk";
    switch (testCase.before) {
        case OutputBefore::Absent:
            break;
        case OutputBefore::SameAsInput:
            output = input;
            break;
        case OutputBefore::OtherFile:
            writeFile(output, oldOutput);
            break;
        case OutputBefore::LinkToOtherFile:
            writeFile(other, oldOutput);
            ASSERT_TRUE(testfiles::makeSymbolicLink("other.vrk", output));
            break;
        case OutputBefore::PrivateFile:
            writeFile(output, oldOutput);
            fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write);
            break;
        case OutputBefore::Folder:
            fs::create_directory(output);
            break;
    }
    const std::set<std::string> namesBefore = namesIn(folder);

    const Result result = runProgram({"rewrite", input, output}, "", testCase.fileSizeLimit);
    EXPECT_EQ(result.code, testCase.code) << result.err;
    std::set<std::string> namesAfter = namesBefore;
    if (testCase.code == 0) namesAfter.insert(fs::path(output).filename().string());
    EXPECT_EQ(namesIn(folder), namesAfter) << "no temporary file is left";
    EXPECT_EQ(readFile(input), sceneBytes) << "IN is never changed";
    if (testCase.code == 0) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output)));
        EXPECT_EQ(readFile(output), sceneBytes);
    } else {
        EXPECT_NE(result.err.find(testCase.message), std::string::npos) << result.err;
    }
    switch (testCase.before) {
        case OutputBefore::Absent:
            EXPECT_EQ(fs::exists(output), testCase.code == 0);
            break;
        case OutputBefore::OtherFile:
            if (testCase.code != 0) {
                EXPECT_EQ(readFile(output), oldOutput);
            }
            break;
        case OutputBefore::LinkToOtherFile:
            EXPECT_EQ(readFile(other), oldOutput) << "the link's target is not written through";
            break;
        case OutputBefore::PrivateFile:
            EXPECT_EQ(fs::status(output).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
            break;
        case OutputBefore::Folder:
            EXPECT_TRUE(fs::is_directory(output));
            break;
        case OutputBefore::SameAsInput:
            break;
    }
}

TEST(VrkToolRewrite, OutputIsReplacedOnlyWhenCompletelyWritten) {
    for (const ReplacementCase& testCase : {
             ReplacementCase{"rewrite-in-place", OutputBefore::SameAsInput, std::nullopt, 0, ""},
             ReplacementCase{"new-output", OutputBefore::Absent, std::nullopt, 0, ""},
             ReplacementCase{"replace-other", OutputBefore::OtherFile, std::nullopt, 0, ""},
             ReplacementCase{"output-is-folder", OutputBefore::Folder, std::nullopt, 4, "cannot write"},
         }) {
        checkReplacement(testCase);
    }
}

TEST(VrkToolRewrite, AFullDiskLeavesInputAndOutputAsTheyWere) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no per-process file size limit (RLIMIT_FSIZE) to stand in for a full disk";
#endif
    for (const ReplacementCase& testCase : {
             ReplacementCase{"full-in-place", OutputBefore::SameAsInput, kFullDisk, 4, "File too large"},
             ReplacementCase{"full-new-output", OutputBefore::Absent, kFullDisk, 4, "File too large"},
             ReplacementCase{"full-other", OutputBefore::OtherFile, kFullDisk, 4, "File too large"},
         }) {
        checkReplacement(testCase);
    }
}

TEST(VrkToolRewrite, ALinkAtTheOutputIsReplacedNotWrittenThrough) {
    const std::string probe = freshFolder("link-probe");
    if (!testfiles::makeSymbolicLink("target", probe + "/link")) GTEST_SKIP() << testfiles::noSymbolicLinks;
    checkReplacement({"replace-link", OutputBefore::LinkToOtherFile, std::nullopt, 0, ""});
}

TEST(VrkToolRewrite, TheNewFileKeepsTheAccessRightsOfTheOneItReplaces) {
    if (!testfiles::hasPermissionBits()) GTEST_SKIP() << "Windows files have no permission bits to keep";
    checkReplacement({"keep-private", OutputBefore::PrivateFile, std::nullopt, 0, ""});
}

// A character device node for OUT. As root the node is the test's own, for the same device as
// `systemPath`, so that a fault that replaced OUT would replace that node and not the machine's
// /dev/null or /dev/full; any other user cannot replace the system's node, which is used as it is.
// Empty, with `whyNot` set, where there is no such node to use.
std::string deviceForOutput(const std::string& systemPath, std::string& whyNot) {
#if defined(_WIN32)
    (void)systemPath;
    whyNot = "Windows has no device nodes in its file system";
    return "";
#else
    struct stat device {};
    if (::stat(systemPath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) {
        whyNot = "this system has no " + systemPath;
        return "";
    }
    if (::geteuid() != 0) return systemPath;
    const std::string node = tempPath(fs::path(systemPath).filename().string() + "-device");
    const int descriptor = ::mknod(node.c_str(), S_IFCHR | 0600, device.st_rdev) == 0
                               ? ::open(node.c_str(), O_WRONLY | O_NOCTTY)
                               : -1;
    if (descriptor < 0) {
        whyNot =
            "as root the test uses a device node of its own (the system's could be harmed by a "
            "fault), and it cannot make or open one here";
        return "";
    }
    ::close(descriptor);
    return node;
#endif
}

#if !defined(_WIN32)
// Reads the FIFO `path` on a thread of its own while `write` runs, and returns what came through. The
// reading end is open before `write` starts, so a writer's open does not wait. Bounded: the reader
// stops at the writer's end, when `write` returned without a writer having come, or after a minute.
std::string readFifoWhile(const std::string& path, const std::function<void()>& write) {
    const int fifo = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo < 0) {
        ADD_FAILURE() << "cannot open " << path << " for reading";
        return "";
    }
    std::atomic<bool> writeReturned{false};
    std::string bytes;
    std::thread reader([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::vector<char> chunk(64 * 1024);
        while (std::chrono::steady_clock::now() < deadline) {
            const bool writerWasDone = writeReturned;
            pollfd waiting{fifo, POLLIN, 0};
            // A FIFO reports neither data nor a hang-up before its first writer has come.
            if (::poll(&waiting, 1, 20) <= 0) {
                if (writerWasDone) break;
                continue;
            }
            const ssize_t count = ::read(fifo, chunk.data(), chunk.size());
            if (count > 0) {
                bytes.append(chunk.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;  // the writer closed its end
            }
        }
    });
    write();
    writeReturned = true;
    reader.join();
    ::close(fifo);
    return bytes;
}
#endif

// A FIFO at OUT, or a link to one, is written into as it is, never replaced: its reader gets the
// bytes that a regular file gets, and the nodes are what they were. So is a device such as /dev/null
// (a replacing rename, as root, turned it into a regular file).
TEST(VrkToolRewrite, FifosAndDevicesAreWrittenIntoNeverReplaced) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs or device nodes in its file system";
#else
    const std::string folder = freshFolder("special");
    const std::string input = tempSceneFile("special-in.vrk", largeScene());
    const std::string regular = folder + "/regular.vrk";
    ASSERT_EQ(runTool({"rewrite", input, regular}).code, 0);
    const std::string expected = readFile(regular);
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder + "/link-to-fifo";
    ASSERT_TRUE(testfiles::makeSymbolicLink("fifo", link));
    for (const std::string& output : {fifo, link}) {
        Result result{-1, "", "", ""};
        const std::string received = readFifoWhile(fifo, [&] {
            result = runTool({"rewrite", input, output});
        });
        EXPECT_EQ(result.code, 0) << output << ": " << result.err;
        EXPECT_TRUE(received == expected)
            << output << ": " << received.size() << " bytes, not " << expected.size();
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo))) << output;
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"fifo", "link-to-fifo", "regular.vrk"}))
        << "no temporary file is left";

    std::string whyNot;
    const std::string nullDevice = deviceForOutput("/dev/null", whyNot);
    if (nullDevice.empty()) GTEST_SKIP() << "the device case: " << whyNot;
    const Result result = runTool({"rewrite", input, nullDevice});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(nullDevice)));
#endif
}

// "-" as OUT: the scene file's bytes on standard output, in process and from the built program (binary
// on Windows too); optimize's count then goes with the messages.
TEST(VrkToolRewrite, DashAsOutputWritesTheSceneFileToStandardOutput) {
    const std::string input = tempSceneFile("to-stdout.vrk", largeScene());
    const std::string bytes = readFile(input);
    const Result inProcess = runTool({"rewrite", input, "-"});
    ASSERT_EQ(inProcess.code, 0) << inProcess.err;
    EXPECT_TRUE(inProcess.out == bytes) << inProcess.out.size() << " bytes, not " << bytes.size();
    const Result program = runProgram({"rewrite", "-", "-"}, bytes);
    EXPECT_EQ(program.code, 0) << program.err;
    EXPECT_TRUE(program.out == bytes) << program.out.size() << " bytes, not " << bytes.size();

    vrk::FCRScene duplicates;
    duplicates.Materials.resize(3);
    duplicates.Materials[1].Category = u"other";
    const std::string scene = tempSceneFile("dupes-to-stdout.vrk", duplicates);
    const std::string file = tempPath("optimized-file.vrk");
    ASSERT_EQ(runTool({"optimize", scene, file}).code, 0);
    const Result optimized = runTool({"optimize", scene, "-"});
    ASSERT_EQ(optimized.code, 0) << optimized.err;
    EXPECT_TRUE(optimized.out == readFile(file));
    EXPECT_NE(optimized.err.find("merged 1 materials (3 -> 2)"), std::string::npos) << optimized.err;
}

// Every output names the system's reason when it cannot be written: the JSON document, a scene on
// standard output or at OUT, the usage. A full device is still a device afterwards.
TEST(VrkToolProgram, WriteFailuresNameTheSystemsReason) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no /dev/full, and no SIGPIPE to ignore for a pipe whose reader is gone";
#else
    std::string whyNot;
    const std::string fullDevice = deviceForOutput("/dev/full", whyNot);
    if (fullDevice.empty()) GTEST_SKIP() << whyNot;
    const std::string scene = tempSceneFile("unwritable.vrk", vrk::testing::SceneGenerator(12).scene(6));
    const std::string noSpace = "No space left on device";
    const std::string brokenPipe = "Broken pipe";
    struct Case {
        std::vector<std::string> arguments;
        StandardOutput standardOutput;
        std::string message;
    };
    const std::string document = "vrktool: cannot write the JSON document of " + scene + ": ";
    const std::string standardOutput = "vrktool: cannot write standard output: ";
    const std::string device = "vrktool: cannot write " + fullDevice + ": ";
    const std::vector<Case> cases = {
        {{"dump", scene}, StandardOutput::FullDevice, document + noSpace},
        {{"dump", scene}, StandardOutput::ClosedPipe, document + brokenPipe},
        {{"rewrite", scene, fullDevice}, StandardOutput::TestFile, device + noSpace},
        {{"optimize", scene, fullDevice}, StandardOutput::TestFile, device + noSpace},
        {{"rewrite", scene, "-"}, StandardOutput::FullDevice, standardOutput + noSpace},
        {{"optimize", scene, "-"}, StandardOutput::ClosedPipe, standardOutput + brokenPipe},
        {{"--help"}, StandardOutput::FullDevice, standardOutput + noSpace},
    };
    for (const Case& testCase : cases) {
        const std::string line = ::testing::PrintToString(testCase.arguments);
        const Result result = runProgram(testCase.arguments, "", std::nullopt, testCase.standardOutput);
        EXPECT_EQ(result.code, kExitWriteError) << line << ": " << result.err;
        EXPECT_NE(result.err.find(testCase.message + "\n"), std::string::npos) << line << ": " << result.err;
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(fullDevice))) << line;
    }
#endif
}

TEST(VrkToolOptimize, MergesDuplicateMaterialsAndRemapsMeshes) {
    vrk::FCRScene scene;
    scene.Materials.resize(3);
    scene.Materials[1].Category = u"other";
    scene.Meshes.resize(3);
    scene.Meshes[0].MaterialIndex = 3;  // the duplicate of the first
    scene.Meshes[1].MaterialIndex = 2;
    scene.Meshes[2].MaterialIndex = 0;
    const std::string output = tempPath("optimized.vrk");
    const Result result = runTool({"optimize", tempSceneFile("dupes.vrk", scene), output});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "merged 1 materials (3 -> 2)\n");
    vrk::FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(output));
    EXPECT_EQ(reader.Scene.GetMaterialList().size(), 2u);
    EXPECT_EQ(reader.Scene.GetMesh(0).MaterialIndex, 0);
    EXPECT_EQ(reader.Scene.GetMesh(1).MaterialIndex, 1);
    EXPECT_EQ(reader.Scene.GetMesh(2).MaterialIndex, -1);
}

TEST(VrkToolCommandLine, HelpAndUsageErrors) {
    for (const char* help : {"--help", "-h", "help"}) {
        const Result result = runTool({help});
        EXPECT_EQ(result.code, 0);
        EXPECT_NE(result.out.find("dump FILE"), std::string::npos);
        EXPECT_NE(result.out.find("3 damaged file with"), std::string::npos);
        EXPECT_NE(result.out.find("4 cannot write"), std::string::npos);
    }
    const Result version = runTool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("vrktool ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);
    const std::string scene = tempSceneFile("usage.vrk", vrk::FCRScene());
    // Each usage error is one line naming what is wrong, with the hint to see --help.
    const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
        {{}, "missing command"},
        {{"dump"}, "dump takes one FILE"},
        {{"dump", "a", "b"}, "dump takes one FILE"},
        {{"rewrite", "a"}, "rewrite takes IN and OUT"},
        {{"optimize"}, "optimize takes IN and OUT"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--frobnicate", "dump", "a"}, "unknown option '--frobnicate'"},
        {{"dump", "--json", scene}, "--json does not apply to dump"},
        {{"rewrite", "--json", scene, tempPath("never.vrk")}, "--json does not apply to rewrite"},
        {{"check", "--strict", scene}, "--strict does not apply to check"},
    };
    for (const auto& [arguments, message] : errors) {
        const Result result = runTool(arguments);
        const std::string line = ::testing::PrintToString(arguments);
        EXPECT_EQ(result.code, kExitUsageError) << line;
        EXPECT_EQ(result.err, "vrktool: " + message + " (see 'vrktool --help')\n") << line;
        EXPECT_EQ(result.out, "") << line;
    }
    EXPECT_FALSE(fs::exists(tempPath("never.vrk")));
}

// Damage is named with its place: the section that runs past the end, and where it starts.
TEST(VrkToolDump, DamageIsNamedWithItsPlace) {
    vrk::FCRScene scene;
    scene.Materials.resize(2);
    std::string bytes = readFile(tempSceneFile("whole.vrk", scene));
    vrk::FCRSceneDeserializer whole;
    std::istringstream wholeInput(bytes);
    ASSERT_TRUE(whole.deserialize(wholeInput));
    const std::uint32_t materialOffset = whole.Scene.Header.MaterialOffset;
    bytes.resize(materialOffset + 10);  // cut inside the first material
    const std::string cut = writeTempFile("cut-material.vrk", bytes);
    const Result warned = runTool({"dump", cut});
    EXPECT_EQ(warned.code, 0);
    const std::string place = "its material section at byte " + std::to_string(materialOffset) + " runs past the end";
    EXPECT_EQ(warned.err, "vrktool: warning: " + cut + " is damaged (" + place + "); using what could be read\n");
    const Result strict = runTool({"rewrite", "--strict", cut, tempPath("out.vrk")});
    EXPECT_EQ(strict.code, kExitDamagedFile);
    EXPECT_EQ(strict.err, "vrktool: " + cut + " is damaged: " + place + "\n");
}

// A tree far deeper than the call stack goes through dump and rewrite whole.
TEST(VrkToolRewrite, DeepNodeTreesAreKeptWhole) {
    vrk::FCRScene scene;
    vrk::FSceneNode* node = &scene.SceneRoot;
    for (int level = 0; level < 5000; ++level) node = &node->Children.emplace_back();
    const std::string input = tempSceneFile("deep.vrk", scene);
    const std::string output = tempPath("deep-out.vrk");
    const Result rewritten = runTool({"rewrite", "--strict", input, output});
    EXPECT_EQ(rewritten.code, 0) << rewritten.err;
    EXPECT_EQ(rewritten.err, "");
    EXPECT_TRUE(readFile(output) == readFile(input));
    const Result dumped = runTool({"dump", "--strict", input});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    std::size_t nodes = 0;
    for (std::size_t at = dumped.out.find("\"Children\""); at != std::string::npos;
         at = dumped.out.find("\"Children\"", at + 1)) {
        ++nodes;
    }
    EXPECT_EQ(nodes, 5001u);
}

// A package that cannot be read still gives the program reading --json a document, saying why.
TEST(VrkToolCheck, JsonSaysWhyAPackageCannotBeChecked) {
    const std::string missing = tempPath("no-such-package.zip");
    const Result result = runTool({"check", "--json", missing});
    EXPECT_EQ(result.code, kExitFileError);
    const std::string message = "cannot open " + missing + ": No such file or directory";
    EXPECT_EQ(result.err, "vrktool: " + message + "\n");
    const Poco::JSON::Object::Ptr document =
        Poco::JSON::Parser().parse(result.out).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(document->getValue<std::string>("package"), missing);
    EXPECT_FALSE(document->getValue<bool>("ok"));
    EXPECT_EQ(document->getValue<std::string>("error"), message);
    EXPECT_EQ(runTool({"check", missing}).out, "") << "without --json no document";
}

// Replacing another user's file gives the new file that user's owner and group (the test runs as
// root, the only user who may give a file away; others keep the group where they belong to it).
TEST(VrkToolRewrite, TheNewFileKeepsTheOwnerAndGroupOfTheOneItReplaces) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows files have no POSIX owner and group";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string input = tempSceneFile("owned-in.vrk", vrk::testing::SceneGenerator(3).scene(6));
    const std::string output = writeTempFile("owned-out.vrk", "old");
    const uid_t otherUser = 65534;
    const gid_t otherGroup = 65533;
    ASSERT_EQ(::chown(output.c_str(), otherUser, otherGroup), 0);
    ASSERT_EQ(::chmod(output.c_str(), 0640), 0);
    const Result result = runTool({"rewrite", input, output});
    ASSERT_EQ(result.code, 0) << result.err;
    struct stat after {};
    ASSERT_EQ(::stat(output.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, otherUser);
    EXPECT_EQ(after.st_gid, otherGroup);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(output), readFile(input));
#endif
}

TEST(VrkToolProgram, ExitCodesOfTheBuiltProgram) {
    const std::string damaged = writeTempFile("program-cut.vrk", std::string("zcrm\x01\0\0\0", 8));
    EXPECT_EQ(runProgram({"--help"}).code, 0);
    EXPECT_EQ(runProgram({"dump", tempSceneFile("prog.vrk", vrk::FCRScene())}).code, 0);
    EXPECT_EQ(runProgram({"dump", tempPath("nothing-here")}).code, 1);
    EXPECT_EQ(runProgram({"bogus"}).code, 2);
    EXPECT_EQ(runProgram({"dump", damaged}).code, 0);
    EXPECT_EQ(runProgram({"dump", "--strict", damaged}).code, 3);
}

}  // namespace
}  // namespace vrktool
