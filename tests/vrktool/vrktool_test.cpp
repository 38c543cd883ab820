#include <gtest/gtest.h>

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "../format/SceneGenerator.h"
#include "VrkTool.h"
#include "format/FCRSceneDeserializer.h"
#include "format/FCRSceneSerializer.h"

namespace vrktool {
namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result runTool(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    ::testing::internal::CaptureStdout();  // the scene writer's material lines
    const int code = run(arguments, out, err);
    ::testing::internal::GetCapturedStdout();
    return {code, out.str(), err.str()};
}

std::string tempPath(const std::string& name) { return ::testing::TempDir() + "/vrktool_test_" + name; }

std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = tempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string sceneFile(const std::string& name, const vrk::FCRScene& scene) {
    const std::string path = tempPath(name);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(vrk::FCRSceneSerializer(scene).serialize(path));
    ::testing::internal::GetCapturedStdout();
    return path;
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

TEST(VrkToolDump, SceneFileAsOneJsonDocument) {
    vrk::FCRScene scene = vrk::testing::SceneGenerator(21).scene(3);
    scene.Meshes.resize(1);
    scene.Meshes[0].MaterialIndex = 0;  // none: reads as -1
    scene.Meshes[0].Vectors1 = {{0.1f, -0.0f, 3.0f}};
    scene.Properties.resize(1);
    scene.Properties[0].Entries = {{u"k\u00e9y", 7}};
    const Result result = runTool({"dump", sceneFile("dump.vrk", scene)});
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

TEST(VrkToolDump, TaskFile) {
    std::string bytes("zcrt\x02\0\0\0\x01\0\0\0", 12);
    bytes += std::string(36, '\0') + std::string("\0\0\xc0\x7f", 4) + '\x01';  // Value1 is a NaN
    bytes += std::string("\x80\x07\0\0\x38\x04\0\0", 8);
    const Result result = runTool({"dump", writeFile("task.bin", bytes)});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto root = parsed(result.out);
    EXPECT_EQ(root->getObject("Header")->getValue<std::string>("Magic"), "zcrt");
    const auto camera = root->getArray("Cameras")->getObject(0);
    EXPECT_EQ(camera->getValue<int>("resolution_x"), 1920);
    EXPECT_EQ(camera->getValue<int>("resolution_y"), 1080);
    EXPECT_EQ(camera->getValue<std::string>("Value1"), "NaN");
    EXPECT_TRUE(camera->getValue<bool>("Flag"));
}

TEST(VrkToolDump, DamagedFilePrintsWhatWasReadWithAWarning) {
    const std::string whole = readFile(sceneFile("whole.vrk", vrk::testing::SceneGenerator(5).scene(6)));
    for (std::size_t cut : {std::size_t{10}, std::size_t{70}, whole.size() / 2, whole.size() - 1}) {
        const Result result = runTool({"dump", writeFile("cut.vrk", whole.substr(0, cut))});
        EXPECT_EQ(result.code, 0) << cut;
        EXPECT_NE(result.err.find("warning"), std::string::npos) << cut;
        EXPECT_NO_THROW(parsed(result.out)) << cut;
    }
}

TEST(VrkToolDump, UnopenableOrForeignFilesFail) {
    Result result = runTool({"dump", tempPath("does-not-exist")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("cannot open"), std::string::npos);
    EXPECT_EQ(result.out, "");
    result = runTool({"dump", writeFile("foreign.bin", "PK\x03\x04 not a scene")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("\"zcrm\""), std::string::npos);
    result = runTool({"dump", writeFile("empty.bin", "")});
    EXPECT_EQ(result.code, 1);
}

TEST(VrkToolRewrite, WriterFilesComeBackByteForByteAtEveryVersion) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        const std::string input =
            sceneFile("in.vrk", vrk::testing::SceneGenerator(40 + version).scene(version));
        const std::string output = tempPath("out.vrk");
        const Result result = runTool({"rewrite", input, output});
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(readFile(output), readFile(input)) << "version " << version;
    }
}

TEST(VrkToolRewrite, RefusesTaskFilesAndReportsUnwritableOutput) {
    Result result =
        runTool({"rewrite", writeFile("t.bin", std::string("zcrt\x01\0\0\0\0\0\0\0", 12)), tempPath("x")});
    EXPECT_EQ(result.code, 1);
    const std::string input = sceneFile("in2.vrk", vrk::FCRScene());
    result = runTool({"rewrite", input, tempPath("missing-dir/out.vrk")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("cannot write"), std::string::npos);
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
    const Result result = runTool({"optimize", sceneFile("dupes.vrk", scene), output});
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
    Result result = runTool({"--help"});
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("dump FILE"), std::string::npos);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"dump"},
                                                      {"dump", "a", "b"},
                                                      {"rewrite", "a"},
                                                      {"optimize"},
                                                      {"frobnicate"}}) {
        result = runTool(arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.err.rfind("vrktool: ", 0), 0u);
        EXPECT_NE(result.err.find("Usage:"), std::string::npos);
    }
}

TEST(VrkToolProgram, ExitCodesOfTheBuiltProgram) {
    const std::string program = std::string(VANTOREL_BINARY_DIR) + "/tools/vrktool/vrktool";
    const std::string quiet = " >/dev/null 2>&1";
    auto exitCode = [&](const std::string& arguments) {
        const int status = std::system((program + " " + arguments + quiet).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exitCode("--help"), 0);
    EXPECT_EQ(exitCode("dump " + sceneFile("prog.vrk", vrk::FCRScene())), 0);
    EXPECT_EQ(exitCode("dump " + tempPath("nothing-here")), 1);
    EXPECT_EQ(exitCode("bogus"), 2);
}

}  // namespace
}  // namespace vrktool
