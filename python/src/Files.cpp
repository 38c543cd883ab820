// Scene, task and package files from Python sources: reading, writing, checking.
#include "Files.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "Records.h"
#include "Streams.h"
#include "Text.h"
#include "CheckReportOutput.h"
#include "vrk/check/PackageCheck.h"
#include "vrk/check/SceneCheck.h"
#include "vrk/check/ZipDirectory.h"

namespace vrkpy {

using namespace vrk;

namespace {

// Set once by bindFiles, which must run before raiseFormatError is used. The reference is kept for
// the life of the process.
PyObject* formatErrorType = nullptr;

/// What a source became: a stream buffer over it, and what must stay open while it is read.
struct Input {
    py::object opened;  // a file this module opened from a path (closed by `close`)
    py::object keep;    // bytes read from a file that cannot seek
    py::object file;    // the file object read from, if any
    // openInput sets one of these two: `memory` when the bytes are at hand, `reader` when a file
    // is read as it goes. buffer() relies on that.
    std::unique_ptr<BufferInput> memory;
    std::unique_ptr<FileInput> reader;

    // The destructor below suppresses the implicit moves, so they are asked for. A moved-from
    // Input has an empty `opened`, so its destructor does not close the file the new one holds.
    Input() = default;
    Input(Input&&) = default;
    Input& operator=(Input&&) = default;
    /// A file opened here is closed also when an error leaves the call (with the GIL held).
    ~Input() {
        try {
            close();
        } catch (py::error_already_set&) {
            // The error the call raises matters more than a failed close of a file only read.
        }
    }

    // For a file the buffer is gone after close() or allBytes(), so a stream over it must have
    // ended by then.
    std::streambuf& buffer() { return memory ? static_cast<std::streambuf&>(*memory) : *reader; }

    // `opened` is emptied before Python's close() is called, so a close that raises is not tried
    // again by the destructor, and a second call does nothing. A file object the caller passed in
    // is not in `opened` and stays open.
    void close() {
        reader.reset();
        if (opened) {
            py::object file = std::move(opened);
            opened = py::object();
            file.attr("close")();
        }
    }

    /// Raises the error the file raised while it was read, if any.
    void raiseFileError() {
        // Call this before close() or allBytes(), which destroy the reader and the error it holds.
        // The error is moved out first, so it is raised once.
        if (reader && reader->error()) {
            py::error_already_set failure = std::move(*reader->error());
            reader->error().reset();
            throw failure;
        }
    }

    /// All of the source's bytes (from its start), to say where it is damaged.
    std::string allBytes() {
        // The file branch rewinds to the start, so it needs a file that can seek. openInput
        // guarantees one when called with `seeking` set, as readScene and readTask do.
        if (memory) return std::string(memory->data(), memory->size());
        reader.reset();
        file.attr("seek")(0);
        return py::bytes(file.attr("read")());
    }
};

/// `source` as an input. `seeking`: the reader seeks, so a file that cannot is read into memory.
Input openInput(py::handle source, bool seeking) {
    Input input;
    // The order decides what an object counts as: a path first, then a buffer, then a file. A mmap
    // object, which offers both a buffer and read(), is thus used as memory.
    if (isPath(source)) {
        input.opened = openForReading(source);
        input.file = input.opened;
    } else if (PyObject_CheckBuffer(source.ptr())) {
        input.memory = std::make_unique<BufferInput>(source);
        return input;
    } else if (py::hasattr(source, "readinto") || py::hasattr(source, "read")) {
        input.file = py::reinterpret_borrow<py::object>(source);
    } else {
        throw py::type_error("expected a path, a bytes-like object or a binary file object, got " +
                             std::string(py::str(py::type::of(source).attr("__name__"))));
    }
    input.reader = std::make_unique<FileInput>(input.file);
    // A pipe, say: whatever is left in it is read at once and `memory` takes the reader's place.
    // Without `seeking` the reader stays, however large the file is.
    if (seeking && !input.reader->seekable()) {
        input.reader.reset();
        input.keep = py::bytes(input.file.attr("read")());
        input.memory = std::make_unique<BufferInput>(input.keep);
    }
    return input;
}

// Shows four bytes as Python would print them; no terminating null is needed. The bytes 7A 63 00
// FF give b'zc\x00\xff'.
std::string magicText(const char* magic) {
    std::string text = "b'";
    for (int i = 0; i < 4; ++i) {
        const unsigned char byte = static_cast<unsigned char>(magic[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\'' && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            // The high and low half of the byte each pick a digit: 0xFF gives 15 and 15, so "ff".
            // Quotes and backslashes come here too, to keep the literal unambiguous.
            static const char digits[] = "0123456789abcdef";
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
    }
    return text + "'";
}

// The codes of the check that name content the library reads without failing (an unknown light tag
// stands alone, any version reads with the latest layouts, a material index is not looked up):
// they do not say why a read failed.
bool explainsReadFailure(const std::string& code) {
    return code != "light-tag" && code != "material-index" && code != "scene-version" && code != "resolution" &&
           code != "trailing-bytes";
}

// Runs the checker over the whole source to find where the damage starts, since the failed read
// itself gives no place. If the checker finds nothing, or only something that does not explain the
// failure, the end of the bytes is named: offset 120 for a source of 120 bytes.
[[noreturn]] void raiseDamaged(const std::string& kind, const std::string& bytes, bool scene) {
    SceneSummary sceneSummary;
    TaskSummary taskSummary;
    const std::optional<ContentProblem> problem = scene ? checkScene(bytes.data(), bytes.size(), sceneSummary)
                                                        : checkTask(bytes.data(), bytes.size(), taskSummary);
    if (problem && !problem->content && explainsReadFailure(problem->code)) {
        raiseFormatError(kind + " is damaged: " + problem->message, problem->offset);
    }
    raiseFormatError(kind + " is damaged: a record runs past the end (" + std::to_string(bytes.size()) + " bytes)",
                     bytes.size());
}

// Lowers what `raiseIndicesForWriting` raised, so a scene written with raised indices is left as it
// was. Walks the node tree without recursion (trees may be deeper than the stack).
void lowerIndices(FCRScene& scene) {
    for (FMesh& mesh : scene.Meshes) {
        // Unsigned arithmetic wraps where a signed subtraction could overflow: 0 becomes
        // 0xFFFFFFFF, which is -1 again.
        mesh.MaterialIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(mesh.MaterialIndex) - 1u);
    }
    // The pointers lead into the Children containers. They stay valid because the loop changes
    // index values only and adds or removes no node.
    std::vector<FSceneNode*> pending{&scene.SceneRoot};
    while (!pending.empty()) {
        FSceneNode* node = pending.back();
        pending.pop_back();
        for (std::int32_t& index : node->Indices) {
            index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) - 1u);
        }
        for (FSceneNode& child : node->Children) pending.push_back(&child);
    }
    for (FMeshLight& light : scene.LightLines) light.Index -= 1u;
    for (FMeshLight& light : scene.LightMeshes) light.Index -= 1u;
}

// Gives the Ref and not just the scene, because writeScene also needs its owner for the guards.
const Ref<FCRScene>& sceneOf(py::handle object) {
    if (!py::isinstance<Ref<FCRScene>>(object)) {
        throw py::type_error("expected an FCRScene, got " + std::string(py::str(py::type::of(object).attr("__name__"))));
    }
    return object.cast<const Ref<FCRScene>&>();
}

void writeBytesTo(py::handle file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A raw file may take fewer bytes than offered: if it takes 4 of 10, the next round offers
        // the 6 from offset 4. The view does not copy, so `bytes` must outlive the call.
        py::object count = file.attr("write")(
            py::memoryview::from_memory(bytes.data() + done, static_cast<py::ssize_t>(bytes.size() - done)));
        // A non-blocking raw file returns None when it can take nothing. That counts as 0 and ends
        // in an error, as the loop would otherwise spin forever.
        const std::size_t written = count.is_none() ? 0 : count.cast<std::size_t>();
        if (written == 0) {
            PyErr_SetString(PyExc_BlockingIOError, "the file took no bytes");
            throw py::error_already_set();
        }
        done += written;
    }
}

}  // namespace

void raiseFormatError(const std::string& message, std::uint64_t offset) {
    // The exception object is built first so that `offset` can be set on it before it is raised.
    // Needs the GIL.
    py::object error = py::reinterpret_borrow<py::object>(formatErrorType)(message);
    error.attr("offset") = offset;
    PyErr_SetObject(formatErrorType, error.ptr());
    throw py::error_already_set();
}

py::object readScene(py::handle source, bool strict) {
    Input input = openInput(source, true);
    // No Python object refers to this owner until sceneObject wraps it, so it can be filled
    // without the GIL and without a guard.
    auto owner = std::make_shared<ValueOwner<FCRScene>>();
    bool found = false;
    bool failed = false;
    {
        py::gil_scoped_release released;
        std::istream stream(&input.buffer());
        FCRSceneDeserializer reader;
        // `found` tells whether a scene header was accepted, the stream's fail state whether
        // reading broke off. Without `strict` a scene that broke off is returned as far as it was
        // read.
        found = reader.deserialize(stream);
        failed = stream.fail();
        owner->value = std::move(reader.Scene);
    }
    // A file whose read raised can look just like a cut-off scene, so its own error goes first,
    // before the format is judged.
    input.raiseFileError();
    if (!found) {
        // The header lives in `owner`, not in the input, so it can still be read after close().
        const FHeader& header = owner->value.Header;
        input.close();
        if (header.isVaild()) raiseFormatError("not a scene file: the header is cut off", 0);
        raiseFormatError("not a scene file: it starts with " + magicText(header.Magic) + ", not b'zcrm'", 0);
    }
    if (failed && strict) {
        // The source is read a second time only on this path, so an undamaged file does not pay
        // for it. The bytes must be taken before close().
        const std::string bytes = input.allBytes();
        input.close();
        raiseDamaged("scene file", bytes, true);
    }
    input.close();
    return sceneObject(std::move(owner));
}

py::object readTask(py::handle source, bool strict) {
    Input input = openInput(source, true);
    auto owner = std::make_shared<ValueOwner<FCRTask>>();
    bool found = false;
    bool failed = false;
    {
        py::gil_scoped_release released;
        std::istream stream(&input.buffer());
        FCRTaskDeserializer reader;
        found = reader.deserialize(stream);
        failed = stream.fail();
        // The deserializer is itself an FCRTask, so the cast moves just that part of it into the
        // owner.
        owner->value = std::move(static_cast<FCRTask&>(reader));
    }
    input.raiseFileError();
    if (!found) {
        const FTaskHeader& header = owner->value.Header;
        input.close();
        // Here the stream's fail state separates a short header from a wrong magic; readScene asks
        // the header instead.
        if (failed) raiseFormatError("not a task file: the header is cut off", 0);
        raiseFormatError("not a task file: it starts with " + magicText(header.Magic) + ", not b'zcrt'", 0);
    }
    if (failed && strict) {
        const std::string bytes = input.allBytes();
        input.close();
        raiseDamaged("task file", bytes, false);
    }
    input.close();
    return taskObject(std::move(owner));
}

py::object writeScene(py::handle sceneObject, py::handle target, bool raiseIndices, py::handle materialLines) {
    const Ref<FCRScene>& scene = sceneOf(sceneObject);
    FCRScene& records = scene.get();
    // Only a target that says it can seek is written directly. For None, or a target that cannot
    // seek or has no seekable(), the scene is built in memory and handed over whole at the end.
    const bool toMemory = target.is_none() ||
                          !(py::hasattr(target, "seekable") && target.attr("seekable")().cast<bool>());
    if (!target.is_none() && !py::hasattr(target, "write")) {
        throw py::type_error("expected a binary file object or None, got " +
                             std::string(py::str(py::type::of(target).attr("__name__"))));
    }
    std::unique_ptr<MemoryOutput> memory;
    std::unique_ptr<FileOutput> file;
    if (toMemory) {
        memory = std::make_unique<MemoryOutput>();
    } else {
        file = std::make_unique<FileOutput>(py::reinterpret_borrow<py::object>(target));
    }
    std::vector<std::u16string> lines;
    bool written = false;
    {
        // Raising the indices changes the caller's scene in place, so that case takes the changing
        // guard; a plain write only reads. The guards are declared before the GIL is released, so
        // they are also dropped after it is held again.
        std::unique_ptr<ChangingGuard> changing;
        std::unique_ptr<ReadingGuard> reading;
        if (raiseIndices) {
            changing = std::make_unique<ChangingGuard>(*scene.owner);
        } else {
            reading = std::make_unique<ReadingGuard>(*scene.owner);
        }
        py::gil_scoped_release released;
        std::ostream stream(memory ? static_cast<std::streambuf*>(memory.get()) : file.get());
        FCRSceneSerializer serializer(records);
        // The sink runs without the GIL, so it may not call Python. The lines are collected here
        // and passed to `materialLines` further down.
        serializer.setMaterialLineSink([&lines](const std::u16string& line) { lines.push_back(line); });
        if (raiseIndices) raiseIndicesForWriting(records);
        try {
            // The flush pushes out what is still buffered, so that a failure on the last bytes
            // counts as well.
            written = serializer.serialize(stream) && stream.flush();
        } catch (...) {
            // Each way out after raising has to lower again; otherwise the caller's scene would
            // keep indices one too high, and the next write would raise them once more.
            if (raiseIndices) lowerIndices(records);
            throw;
        }
        if (raiseIndices) lowerIndices(records);
    }
    // A failing file can also leave `written` false, so its error is raised first and not mistaken
    // for a scene that is too large.
    if (file && file->error()) {
        py::error_already_set failure = std::move(*file->error());
        throw failure;
    }
    if (!written) {
        throw py::value_error("the scene cannot be written: it does not fit the format's 32-bit counts and offsets");
    }
    // Runs before writeBytesTo, so if the callback raises, a target that cannot seek has received
    // nothing. A seekable one has been written by then.
    if (!materialLines.is_none()) {
        for (const std::u16string& line : lines) materialLines(textToPython(line));
    }
    if (target.is_none()) return py::bytes(memory->bytes());
    if (memory) writeBytesTo(target, memory->bytes());
    return py::none();
}

py::object camerasJson(py::bytes taskBytes) {
    const std::string bytes = taskBytes;
    std::istringstream stream(bytes);
    FCRTaskDeserializer task;
    // As the uploader: a task not read to its end gives no cameras.
    if (!task.deserialize(stream) || stream.fail()) return py::none();
    std::string text = "[";
    for (const FCamera& camera : task.GetCameraList()) {
        // The text starts as "[" with size 1, so the first camera gets no comma and each later one
        // does. No cameras give "[]".
        if (text.size() > 1) text += ',';
        text += "{\"resolution_x\":" + std::to_string(camera.resolution_x) +
                ",\"resolution_y\":" + std::to_string(camera.resolution_y) + "}";
    }
    text += "]";
    return py::make_tuple(text, static_cast<int>(task.GetHeader().Version));
}

py::object locateEntry(py::handle source, const std::string& name) {
    Input input = openInput(source, true);
    ZipDirectoryPlace place;
    std::string reason;
    bool found = false;
    bool twice = false;
    bool read = false;
    CentralHeader located;
    {
        py::gil_scoped_release released;
        std::istream stream(&input.buffer());
        if (findZipDirectory(stream, place, reason)) {
            read = readZipDirectory(
                stream, place,
                [&](const CentralHeader& entry) {
                    // Returning true goes on to the next entry. The first match leaves `twice`
                    // false and the search continues; a second one sets it and stops. This runs
                    // without the GIL, so it touches C++ values only.
                    if (entry.name != name) return true;
                    twice = found;
                    found = true;
                    located = entry;
                    return !twice;
                },
                reason);
        }
    }
    input.raiseFileError();
    input.close();
    // As the uploader's reader: no directory, a damaged one, or the name twice find nothing.
    if (!read || !found || twice) return py::none();
    py::dict entry;
    // Adding the prefix makes the offset count from the start of the source: 100 in the directory
    // with a prefix of 512 gives 612.
    entry["local_header_offset"] = located.localHeaderOffset + place.prefixBytes;
    entry["flags"] = located.flags;
    entry["method"] = located.method;
    entry["crc"] = located.crc;
    entry["compressed_size"] = located.compressedSize;
    entry["uncompressed_size"] = located.uncompressedSize;
    return std::move(entry);
}

py::object checkPackage(py::handle source, const std::string& name) {
    // No seeking is asked for, so a file that cannot seek is checked as a stream and not loaded
    // into memory first.
    Input input = openInput(source, false);
    CheckReport report;
    int readError = 0;
    bool read = false;
    {
        py::gil_scoped_release released;
        if (input.memory) {
            read = vrk::checkPackageMemory(input.memory->data(), input.memory->size(), report);
        } else {
            std::istream stream(&input.buffer());
            read = vrk::checkPackage(stream, report, CheckLimits(), &readError);
        }
    }
    input.raiseFileError();
    input.close();
    if (!read) {
        // Given a number and a text, OSError picks the matching subclass itself, such as
        // FileNotFoundError for ENOENT.
        py::object error = py::module_::import("builtins").attr("OSError")(
            readError, std::string("cannot read ") + name + ": " + std::strerror(readError));
        PyErr_SetObject(PyExc_OSError, error.ptr());
        throw py::error_already_set();
    }
    std::ostringstream json;
    // The report in the form `vrktool check --json` prints, so that both always agree.
    vrktool::writeCheckJson(report, json, name);
    return py::module_::import("json").attr("loads")(json.str());
}

void bindFiles(py::module_& m) {
    formatErrorType = PyErr_NewExceptionWithDoc(
        "vrk.FormatError",
        "A scene or task file that is not one (another magic) or is damaged. A ValueError; `offset` is "
        "the byte offset from the file's start where the problem lies.",
        PyExc_ValueError, nullptr);
    // The module takes a reference of its own; the static pointer keeps the one it got at
    // creation, so the type survives even if the attribute is deleted.
    m.attr("FormatError") = py::reinterpret_borrow<py::object>(formatErrorType);

    m.def("_read_scene", &readScene, py::arg("source"), py::arg("strict"));
    m.def("_read_task", &readTask, py::arg("source"), py::arg("strict"));
    m.def("_write_scene", &writeScene, py::arg("scene"), py::arg("target"), py::arg("raise_indices"),
          py::arg("material_lines"));
    m.def("_cameras_json", &camerasJson, py::arg("task_bytes"));
    m.def("_locate_entry", &locateEntry, py::arg("source"), py::arg("name"));
    m.def("_check_package", &checkPackage, py::arg("source"), py::arg("name"));
}

}  // namespace vrkpy
