#include "VrkTool.h"

#include <cerrno>
#include <fstream>
#include <memory>

#include "FileOutputBuffer.h"
#include "JsonWriter.h"
#include "OutputFile.h"
#include "RecordJson.h"
#include "platform/NativePath.h"
#include "platform/PositionalFileBuffer.h"
#include "platform/StdioFiles.h"
#include "CheckReportOutput.h"
#include "vrk/check/PackageCheck.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/FCRTaskDeserializer.h"
#include "vrk/format/SceneIndices.h"
#include "vrk/scene/FCRSceneOptimize.h"
#include "vrk/util/MemoryStream.h"
#include "vrk/util/StringConvert.h"

namespace vrktool {

namespace platform = vantorel::platform;
namespace {

// Compared as text with the first four bytes of the input, so the terminating zero takes no part.
const char kSceneMagic[] = "zcrm";
const char kTaskMagic[] = "zcrt";
const char kStandardInput[] = "-";

struct Options {
    bool strict = false;
    bool json = false;
};

#if !defined(VRKTOOL_VERSION)
#define VRKTOOL_VERSION "unknown"
#endif

enum class FileKind { Scene, Task, Other };

// Returns the code so that a caller can report and leave in one statement.
int fileError(std::ostream& err, const std::string& message) {
    err << "vrktool: " << message << '\n';
    return kExitFileError;
}

// Something could not be written: OUT, the JSON document, the report, standard output.
int writeError(std::ostream& err, const std::string& message) {
    err << "vrktool: " << message << '\n';
    return kExitWriteError;
}

// One line, with where to look: the whole usage would bury what went wrong.
int usageError(std::ostream& err, const std::string& message) {
    err << "vrktool: " << message << " (see 'vrktool --help')\n";
    return kExitUsageError;
}

// Only dump passes true for taskAllowed; the commands that write a scene cannot use a task file.
std::string notAFileMessage(const std::string& name, bool taskAllowed) {
    return name + " is not a scene file (magic \"zcrm\")" +
           (taskAllowed ? " or a task file (magic \"zcrt\")" : "");
}

// Where a scene file is damaged, in the reader's words.
std::string sceneDamagePlace(const vrk::FCRSceneDeserializer& reader) {
    if (reader.damagedSection().empty()) return "it is cut short";
    return "its " + reader.damagedSection() + " section at byte " +
           std::to_string(reader.damagedSectionOffset()) + " runs past the end";
}

// Says that a file is damaged and where: a warning, or with --strict an error that ends the command.
int reportDamage(std::ostream& err, const std::string& name, const std::string& place, const Options& options) {
    if (options.strict) {
        err << "vrktool: " << name << " is damaged: " << place << '\n';
        return kExitDamagedFile;
    }
    err << "vrktool: warning: " << name << " is damaged (" << place << "); using what could be read\n";
    return kExitSuccess;
}

// A file to read. The readers seek, so input that cannot (standard input, a pipe named by a path) is
// gathered into memory first: it is bounded by what the user feeds in.
class InputFile {
  public:
    // Opens `path` ("-": `standardInput`); false, with `error` set, when it cannot be opened or read.
    bool open(const std::string& path, std::istream& standardInput, std::string& error) {
        if (path == kStandardInput) {
            name_ = "standard input";
            return gather(standardInput, error);
        }
        name_ = path;
        errno = 0;
        file_.open(platform::nativePath(path), std::ios::in | std::ios::binary);
        if (!file_.is_open()) {
            error = "cannot open " + path + ": " + platform::errorNumberText(errno);
            return false;
        }
        if (file_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in) == std::streampos(-1)) {
            return gather(file_, error);
        }
        stream_ = &file_;
        return true;
    }

    // What the first bytes say the file is; false, with `error` set, when they cannot be read for a
    // reason other than the file's end (a folder, an input/output error).
    bool kind(FileKind& kind, std::string& error) {
        char magic[4] = {};
        errno = 0;
        stream_->read(magic, sizeof(magic));
        const std::string text(magic, static_cast<std::size_t>(stream_->gcount()));
        if (text.size() < sizeof(magic) && errno != 0) {
            error = "cannot read " + name_ + ": " + platform::errorNumberText(errno);
            return false;
        }
        kind = text == kSceneMagic ? FileKind::Scene : text == kTaskMagic ? FileKind::Task : FileKind::Other;
        // The readers take the file from where the stream stands.
        stream_->clear();
        stream_->seekg(0);
        return true;
    }

    // Valid only between a successful open and release; outside that span stream_ is null.
    std::istream& stream() { return *stream_; }
    const std::string& name() const { return name_; }

    // Lets go of the input once it has been read (the memory a gathered one takes, above all).
    void release() {
        // The memory stream goes before the bytes it was built on. Swapping with an empty string
        // gives the storage back, which clear would not have to do. name_ is kept, because dump
        // still uses it in messages afterwards.
        stream_ = nullptr;
        memory_.reset();
        std::string().swap(bytes_);
        file_.close();
    }

  private:
    // Gathers the input, but only one whose first bytes are a magic of ours: anything else (noise, a
    // device that never ends) is told apart by them without reading on.
    bool gather(std::istream& in, std::string& error) {
        char chunk[64 * 1024];
        errno = 0;
        in.read(chunk, 4);
        bytes_.assign(chunk, static_cast<std::size_t>(in.gcount()));
        const bool ours = bytes_ == kSceneMagic || bytes_ == kTaskMagic;
        while (ours && (in.read(chunk, sizeof(chunk)) || in.gcount() > 0)) {
            bytes_.append(chunk, static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad()) {
            error = "cannot read " + name_ + ": " + platform::errorNumberText(errno);
            return false;
        }
        memory_ =
            std::make_unique<vrk::MemoryInputStream>(bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
        stream_ = memory_.get();
        return true;
    }

    std::string name_;
    std::ifstream file_;
    std::string bytes_;
    std::unique_ptr<vrk::MemoryInputStream> memory_;
    std::istream* stream_ = nullptr;
};

// Opens an input and finds its kind; the exit code of the failure, or kExitSuccess.
int openInput(const std::string& path, std::istream& standardInput, InputFile& input, FileKind& kind,
              std::ostream& err) {
    std::string error;
    // The kind is looked at only after a successful open, since kind reads through stream_; either
    // step leaves its reason in error.
    if (!input.open(path, standardInput, error) || !input.kind(kind, error)) return fileError(err, error);
    return kExitSuccess;
}

int dump(const std::string& path, const Options& options, std::istream& standardInput, std::ostream& out,
         std::ostream& err) {
    InputFile input;
    FileKind kind = FileKind::Other;
    const int opened = openInput(path, standardInput, input, kind, err);
    if (opened != kExitSuccess) return opened;
    if (kind == FileKind::Other) return fileError(err, notAFileMessage(input.name(), true));
    // The whole file is read before any JSON is written, so --strict can refuse it with no output.
    vrk::FCRSceneDeserializer sceneReader;
    vrk::FCRTaskDeserializer taskReader;
    const bool complete = kind == FileKind::Scene
                              ? sceneReader.deserialize(input.stream()) && !input.stream().fail()
                              : taskReader.deserialize(input.stream()) && !input.stream().fail();
    input.release();
    const std::string place =
        kind == FileKind::Scene ? sceneDamagePlace(sceneReader) : "its camera list from byte 8 runs past the end";
    if (!complete && options.strict) return reportDamage(err, input.name(), place, options);
    {
        JsonWriter json(out);
        if (kind == FileKind::Scene) {
            writeSceneJson(json, sceneReader.Scene);
        } else {
            writeTaskJson(json, taskReader);
        }
        json.finish();
    }
    if (!out.flush()) {
        return writeError(err, "cannot write the JSON document of " + input.name() + ": " +
                                   writeFailureReason(out, "the output refused it"));
    }
    return complete ? kExitSuccess : reportDamage(err, input.name(), place, options);
}

// Reads a scene file and brings it into the form a scene is held in for writing.
int loadSceneForWriting(const std::string& path, const Options& options, std::istream& standardInput,
                        vrk::FCRScene& scene, std::ostream& err) {
    InputFile input;
    FileKind kind = FileKind::Other;
    const int opened = openInput(path, standardInput, input, kind, err);
    if (opened != kExitSuccess) return opened;
    if (kind != FileKind::Scene) return fileError(err, notAFileMessage(input.name(), false));
    vrk::FCRSceneDeserializer reader;
    const bool headerRead = reader.deserialize(input.stream());
    if (!headerRead) return fileError(err, input.name() + " ends inside its header");
    if (input.stream().fail()) {
        const int damaged = reportDamage(err, input.name(), sceneDamagePlace(reader), options);
        if (damaged != kExitSuccess) return damaged;
    }
    scene = std::move(reader.Scene);
    vrk::raiseIndicesForWriting(scene);
    return kExitSuccess;
}

// Writes the scene to OUT: a new file that replaces it only when complete, or in place when it is a
// device or FIFO, or to standard output.
int save(const vrk::FCRScene& scene, OutputFile& file, std::ostream& err) {
    const std::string& path = file.name();
    if (!file.open()) return writeError(err, "cannot write " + path + ": " + file.error());
    // Standard output carries only results: the material lines go with the messages.
    vrk::FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink(vrk::materialLinesTo(err));
    const bool written = serializer.serialize(file.stream());
    if (!written) {
        // No failed write means the serializer refused the scene itself.
        const std::string reason = !file.writeError().empty()
                                       ? file.writeError()
                                       : "the scene does not fit the format's 32-bit counts and offsets";
        return writeError(err, "cannot write " + path + ": " + reason);
    }
    if (!file.commit()) return writeError(err, "cannot write " + path + ": " + file.error());
    return kExitSuccess;
}

// Loads and saves with no change in between; a failed load returns before an OutputFile exists.
int rewrite(const std::string& input, const std::string& output, const Options& options,
            std::istream& standardInput, std::ostream& out, std::ostream& err) {
    vrk::FCRScene scene;
    const int loaded = loadSceneForWriting(input, options, standardInput, scene, err);
    if (loaded != kExitSuccess) return loaded;
    OutputFile file(output, out);
    return save(scene, file, err);
}

int optimize(const std::string& input, const std::string& output, const Options& options,
             std::istream& standardInput, std::ostream& out, std::ostream& err) {
    vrk::FCRScene scene;
    const int loaded = loadSceneForWriting(input, options, standardInput, scene, err);
    if (loaded != kExitSuccess) return loaded;
    // Taken before the merge, which changes the scene in place. With 12 materials before and 9
    // after, the line reads "merged 3 materials (12 -> 9)".
    const std::size_t before = scene.Materials.size();
    vrk::FCRSceneOptimize(scene).optimizeScene();  // its result says nothing about success
    const std::size_t after = scene.Materials.size();
    OutputFile file(output, out);
    const int saved = save(scene, file, err);
    // The count is printed only for a scene that was really saved.
    if (saved == kExitSuccess) {
        // With the scene on standard output, the count goes with the messages.
        (file.isStandardOutput() ? err : out)
            << "merged " << (before - after) << " materials (" << before << " -> " << after << ")\n";
    }
    return saved;
}

// Names and messages are bytes: UTF-8 text goes out as text, anything else byte by byte.
void writeJsonText(JsonWriter& json, const std::string& text) {
    if (text.find('\0') == std::string::npos && vrk::StringConvert::isUtf8(text.c_str())) {
        json.value(vrk::StringConvert::utf8ToWstring(text));
    } else {
        json.bytesValue(text);
    }
}

// A package that cannot be checked: the message, and with --json also a document that says so,
// {"package": NAME, "ok": false, "error": MESSAGE}, so that a program reading the report gets one.
int uncheckable(const std::string& name, const std::string& message, const Options& options, std::ostream& out,
                std::ostream& err) {
    if (options.json) {
        JsonWriter json(out);
        json.beginObject();
        json.key("package");
        writeJsonText(json, name);
        json.key("ok");
        json.value(false);
        json.key("error");
        writeJsonText(json, message);
        json.endObject();
        json.finish();
    }
    return fileError(err, message);
}

// Reads the package once, front to back (standard input too, which is never gathered into memory).
int check(const std::string& path, const Options& options, std::istream& standardInput, std::ostream& out,
          std::ostream& err) {
    // A file is also read at any offset, by the threads that checksum its long entries.
    platform::PositionalFileBuffer fileBuffer;
    std::istream file(&fileBuffer);
    std::istream* package = &standardInput;
    vrk::PackageReadAt readAt;
    const std::string name = path == kStandardInput ? "standard input" : path;
    if (path != kStandardInput) {
        errno = 0;
        if (!fileBuffer.open(path)) {
            return uncheckable(name, "cannot open " + path + ": " + platform::errorNumberText(errno), options,
                               out, err);
        }
        package = &file;
        readAt = [&fileBuffer](std::uint64_t offset, unsigned char* into, std::size_t count) {
            return fileBuffer.readAt(offset, into, count);
        };
    }
    vrk::CheckReport report;
    int readError = 0;
    if (!vrk::checkPackage(*package, report, vrk::CheckLimits(), &readError, readAt)) {
        return uncheckable(name, "cannot read " + name + ": " + platform::errorNumberText(readError), options,
                           out, err);
    }
    if (options.json) {
        writeCheckJson(report, out, name);
    } else {
        writeCheckText(report, out, name);
    }
    if (!out.flush()) {
        return writeError(err, "cannot write the report on " + name + ": " +
                                   writeFailureReason(out, "the output refused it"));
    }
    return report.hasErrors() ? kExitDamagedFile : kExitSuccess;
}

}  // namespace

std::string usage() {
    return "Usage: vrktool [--strict] COMMAND ARGUMENTS\n"
           "Looks into scene files (magic \"zcrm\") and task files (magic \"zcrt\").\n"
           "\n"
           "Commands:\n"
           "  dump FILE          print a scene or task file as one JSON document\n"
           "  rewrite IN OUT     read scene file IN and write it again to OUT\n"
           "  optimize IN OUT    read scene file IN, merge duplicate materials, write OUT\n"
           "  check PACKAGE      test a render package (zip) before uploading it: the archive, every\n"
           "                     entry's data and checksum, the task and scene files inside; one line\n"
           "                     per problem, then a summary\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "Options (anywhere on the line; \"--\" ends them; an option a command has no use for is a\n"
           "usage error):\n"
           "  --strict           dump, rewrite, optimize: a damaged file is an error (exit 3): nothing is\n"
           "                     printed or written\n"
           "  --json             check: the report as one JSON document (also when the package cannot\n"
           "                     be read: {\"package\", \"ok\": false, \"error\"})\n"
           "\n"
           "FILE, IN or PACKAGE \"-\" reads standard input; OUT \"-\" writes to standard output (optimize's\n"
           "count then goes to standard error). Otherwise OUT is written beside itself under a temporary\n"
           "name and renamed over OUT only once complete, so IN and OUT may be the same file and a failed\n"
           "write leaves OUT as it was; a symbolic link OUT to a regular file is replaced by the file, not\n"
           "written through. An OUT that is a device, a FIFO or a socket (or a link to one) is written\n"
           "into as it is, never replaced.\n"
           "While writing, one line per material (category, maps and shading values) goes to standard\n"
           "error; standard output carries only the results (the JSON document, optimize's count, the\n"
           "scene file for OUT \"-\").\n"
           "\n"
           "A damaged file is named with the place of the damage. A file OUT replaced by rewrite or\n"
           "optimize keeps the mode of the file it replaces, and its owner and group where the system\n"
           "allows (root: always); other hard links to the old file keep the old content.\n"
           "\n"
           "Exit status: 0 success (also for a damaged file, with a warning), 1 cannot read (a file that\n"
           "cannot be opened or read, or is no scene or task file), 2 usage error, 3 damaged file with\n"
           "--strict, 4 cannot write (OUT, the JSON document, the report or standard output). check: 0\n"
           "nothing wrong (warnings allowed), 1 the package cannot be read, 3 a problem was found.\n";
}

namespace {

// An option given to a command that has no use for it is refused rather than silently ignored.
int refuseForeignOption(const std::string& command, const Options& options, std::ostream& err) {
    const bool takesStrict = command != "check";
    const bool takesJson = command == "check";
    if (options.strict && !takesStrict) return usageError(err, "--strict does not apply to " + command);
    if (options.json && !takesJson) return usageError(err, "--json does not apply to " + command);
    return kExitSuccess;
}

int runCommand(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out,
               std::ostream& err) {
    Options options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--help" || argument == "-h") {
            out << usage();
            return kExitSuccess;
        } else if (argument == "--version") {
            out << "vrktool " << VRKTOOL_VERSION << '\n';
            return kExitSuccess;
        } else {
            return usageError(err, "unknown option '" + argument + "'");
        }
    }
    if (operands.empty()) return usageError(err, "missing command");
    const std::string& command = operands[0];
    const std::size_t count = operands.size() - 1;
    if (command == "help") {
        out << usage();
        return kExitSuccess;
    }
    const bool known = command == "dump" || command == "check" || command == "rewrite" || command == "optimize";
    if (known) {
        const int refused = refuseForeignOption(command, options, err);
        if (refused != kExitSuccess) return refused;
    }
    if (command == "dump") {
        if (count != 1) return usageError(err, "dump takes one FILE");
        return dump(operands[1], options, input, out, err);
    }
    if (command == "check") {
        if (count != 1) return usageError(err, "check takes one PACKAGE");
        return check(operands[1], options, input, out, err);
    }
    if (command == "rewrite" || command == "optimize") {
        if (count != 2) return usageError(err, command + " takes IN and OUT");
        if (command == "rewrite") return rewrite(operands[1], operands[2], options, input, out, err);
        return optimize(operands[1], operands[2], options, input, out, err);
    }
    return usageError(err, "unknown command '" + command + "'");
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out,
        std::ostream& err) {
    const int code = runCommand(arguments, input, out, err);
    // Results that could not be written (the usage, optimize's count) fail the command too.
    if (code == kExitSuccess && !out.flush()) {
        return writeError(err,
                          "cannot write standard output: " + writeFailureReason(out, "it refused the text"));
    }
    return code;
}

}  // namespace vrktool
