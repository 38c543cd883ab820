#include "package/TaskPackageReader.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Zip/SkipCallback.h>
#include <Poco/Zip/ZipException.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "vrk/format/FCRTaskDeserializer.h"
#include "package/ZipEntryLocator.h"
#include "platform/NativePath.h"
#include "vrk/util/MemoryStream.h"

namespace vantorel {
namespace {

const char* const taskEntryName = "CRTask";
// A task file lists cameras of a few dozen bytes each; anything near this is no task file, and a
// damaged or hostile package must not make the reader inflate gigabytes.
const std::uint64_t largestTaskEntry = 4u << 20;

// Reads the whole entry, growing the buffer only as data arrives (a damaged size cannot make it
// reserve memory the data does not fill). False when the data is longer or shorter than recorded.
bool readEntryBytes(std::istream& entry, std::uint64_t recordedSize, std::string& bytes) {
    char chunk[8192];
    while (entry) {
        entry.read(chunk, sizeof chunk);
        const std::streamsize got = entry.gcount();
        if (got <= 0) {
            break;
        }
        if (static_cast<std::uint64_t>(got) > recordedSize - bytes.size()) {
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return !entry.bad() && bytes.size() == recordedSize;
}

Status unreadable(const std::string& why) { return Status::failure(Status::FileUnreadable, why); }

Result<TaskCameras> readCamerasFromZip(std::istream& package) {
    const Result<std::optional<ZipEntryLocation>> located = locateZipEntry(package, taskEntryName);
    if (!located.succeeded()) return located.status();
    if (!*located) return unreadable("the package holds no \"CRTask\" entry");
    const ZipEntryLocation location = **located;
    if (location.uncompressedSize > largestTaskEntry)
        return unreadable("\"CRTask\" is larger than a task file can be");
    package.clear();
    package.seekg(static_cast<std::streamoff>(location.localHeaderOffset));
    Poco::Zip::SkipCallback skipData;
    const Poco::Zip::ZipLocalFileHeader header(package, false, skipData);
    if (header.getFileName() != taskEntryName) {
        throw Poco::Zip::ZipException("local header does not match the central directory");
    }
    package.clear();
    Poco::Zip::ZipInputStream entry(package, header, true);
    std::string bytes;
    if (!readEntryBytes(entry, location.uncompressedSize, bytes))
        return unreadable("\"CRTask\" holds more or less data than its recorded size");
    // vrk's memory stream rather than Poco::MemoryInputStream: the task reader starts by seeking to
    // the beginning, which POCO 1.11's memory stream cannot do.
    vrk::MemoryInputStream taskStream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return buildCamerasJson(taskStream);
}

}  // namespace

Result<TaskCameras> readCameras(const std::string& packagePath) {
    std::ifstream package(platform::nativePath(packagePath), std::ios::in | std::ios::binary);
    if (!package) return unreadable("the package cannot be opened");
    return readCameras(package);
}

bool isZipArchive(const std::string& packagePath) {
    std::ifstream package(platform::nativePath(packagePath), std::ios::in | std::ios::binary);
    return package && hasZipEndRecord(package);
}

Result<TaskCameras> readCameras(std::istream& package) {
    // A package the zip layer rejects gives no cameras; the run goes on without them.
    try {
        return readCamerasFromZip(package);
    } catch (const Poco::Exception& error) {
        return unreadable("the zip layer rejects the package: " + error.displayText());
    } catch (const std::exception& error) {
        return unreadable(std::string("the package cannot be read: ") + error.what());
    }
}

Result<TaskCameras> buildCamerasJson(std::istream& taskStream) {
    vrk::FCRTaskDeserializer task;
    // A task that could not be read to its end (cut short, or a count beyond its data) has no
    // cameras worth sending: what was read of the last one would be made up.
    if (!task.deserialize(taskStream) || taskStream.fail())
        return unreadable("\"CRTask\" is not a complete task file");
    Poco::JSON::Array cameras;
    for (const vrk::FCamera& camera : task.GetCameraList()) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        entry->set("resolution_x", static_cast<Poco::UInt32>(camera.resolution_x));
        entry->set("resolution_y", static_cast<Poco::UInt32>(camera.resolution_y));
        cameras.add(entry);
    }
    std::ostringstream text;
    cameras.stringify(text, 0, -1);
    return TaskCameras{text.str(), static_cast<int>(task.GetHeader().Version)};
}

}  // namespace vantorel
