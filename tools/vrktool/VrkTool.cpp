#include "VrkTool.h"

#include <fstream>

#include "JsonWriter.h"
#include "RecordJson.h"
#include "SceneIndices.h"
#include "format/FCRSceneDeserializer.h"
#include "format/FCRSceneSerializer.h"
#include "format/FCRTaskDeserializer.h"
#include "scene/FCRSceneOptimize.h"

namespace vrktool {
namespace {

const char kSceneMagic[] = "zcrm";
const char kTaskMagic[] = "zcrt";

enum class FileKind { Unopenable, Scene, Task, Other };

FileKind kindOf(std::ifstream& file) {
    if (!file.is_open()) return FileKind::Unopenable;
    char magic[4] = {};
    file.read(magic, sizeof(magic));
    const std::string text(magic, static_cast<std::size_t>(file.gcount()));
    if (text == kSceneMagic) return FileKind::Scene;
    if (text == kTaskMagic) return FileKind::Task;
    return FileKind::Other;
}

int fileError(std::ostream& err, const std::string& message) {
    err << "vrktool: " << message << '\n';
    return kExitFileError;
}

int usageError(std::ostream& err, const std::string& message) {
    err << "vrktool: " << message << "\n\n" << usage();
    return kExitUsageError;
}

std::string notAFileMessage(const std::string& path, bool taskAllowed) {
    return path + " is not a scene file (magic \"zcrm\")" +
           (taskAllowed ? " or a task file (magic \"zcrt\")" : "");
}

void warnIfDamaged(std::ostream& err, const std::string& path, bool damaged) {
    if (damaged) err << "vrktool: warning: " << path << " is damaged; using what could be read\n";
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    const FileKind kind = kindOf(file);
    if (kind == FileKind::Unopenable) return fileError(err, "cannot open " + path);
    if (kind == FileKind::Other) return fileError(err, notAFileMessage(path, true));
    JsonWriter json(out);
    bool complete = false;
    if (kind == FileKind::Scene) {
        vrk::FCRSceneDeserializer reader;
        complete = reader.deserialize(file) && !file.fail();
        writeSceneJson(json, reader.Scene);
    } else {
        vrk::FCRTaskDeserializer reader;
        complete = reader.deserialize(file) && !file.fail();
        writeTaskJson(json, reader);
    }
    json.finish();
    warnIfDamaged(err, path, !complete);
    return kExitSuccess;
}

// Reads a scene file and brings it into the form a scene is held in for writing.
int loadSceneForWriting(const std::string& path, vrk::FCRScene& scene, std::ostream& err) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    const FileKind kind = kindOf(file);
    if (kind == FileKind::Unopenable) return fileError(err, "cannot open " + path);
    if (kind != FileKind::Scene) return fileError(err, notAFileMessage(path, false));
    vrk::FCRSceneDeserializer reader;
    const bool headerRead = reader.deserialize(file);
    if (!headerRead) return fileError(err, path + " ends inside its header");
    warnIfDamaged(err, path, file.fail());
    scene = std::move(reader.Scene);
    raiseIndicesForWriting(scene);
    return kExitSuccess;
}

int save(const vrk::FCRScene& scene, const std::string& path, std::ostream& err) {
    if (!vrk::FCRSceneSerializer(scene).serialize(path)) return fileError(err, "cannot write " + path);
    return kExitSuccess;
}

int rewrite(const std::string& input, const std::string& output, std::ostream& err) {
    vrk::FCRScene scene;
    const int loaded = loadSceneForWriting(input, scene, err);
    if (loaded != kExitSuccess) return loaded;
    return save(scene, output, err);
}

int optimize(const std::string& input, const std::string& output, std::ostream& out, std::ostream& err) {
    vrk::FCRScene scene;
    const int loaded = loadSceneForWriting(input, scene, err);
    if (loaded != kExitSuccess) return loaded;
    const std::size_t before = scene.Materials.size();
    vrk::FCRSceneOptimize(scene).optimizeScene();  // its result says nothing about success
    const std::size_t after = scene.Materials.size();
    const int saved = save(scene, output, err);
    if (saved == kExitSuccess) {
        out << "merged " << (before - after) << " materials (" << before << " -> " << after << ")\n";
    }
    return saved;
}

}  // namespace

std::string usage() {
    return "Usage: vrktool COMMAND ARGUMENTS\n"
           "Looks into scene files (magic \"zcrm\") and task files (magic \"zcrt\").\n"
           "\n"
           "Commands:\n"
           "  dump FILE          print a scene or task file as one JSON document\n"
           "  rewrite IN OUT     read scene file IN and write it again to OUT\n"
           "  optimize IN OUT    read scene file IN, merge duplicate materials, write OUT\n"
           "  --help             show this text\n"
           "\n"
           "Exit status: 0 success (also for a damaged file, with a warning), 1 file error, 2 usage error.\n";
}

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) return usageError(err, "missing command");
    const std::string& command = arguments[0];
    const std::size_t operands = arguments.size() - 1;
    if (command == "--help" || command == "-h" || command == "help") {
        out << usage();
        return kExitSuccess;
    }
    if (command == "dump") {
        if (operands != 1) return usageError(err, "dump takes one FILE");
        return dump(arguments[1], out, err);
    }
    if (command == "rewrite" || command == "optimize") {
        if (operands != 2) return usageError(err, command + " takes IN and OUT");
        if (command == "rewrite") return rewrite(arguments[1], arguments[2], err);
        return optimize(arguments[1], arguments[2], out, err);
    }
    return usageError(err, "unknown command '" + command + "'");
}

}  // namespace vrktool
