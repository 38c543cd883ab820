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

std::string readCamerasFromZip(std::istream& package, int& cameraVersion) {
    ZipEntryLocation location;
    if (!locateZipEntry(package, taskEntryName, location) || location.uncompressedSize > largestTaskEntry) {
        return {};
    }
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
    if (!readEntryBytes(entry, location.uncompressedSize, bytes)) {
        return {};
    }
    // vrk's memory stream rather than Poco::MemoryInputStream: the task reader starts by seeking to
    // the beginning, which POCO 1.11's memory stream cannot do.
    vrk::MemoryInputStream taskStream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return buildCamerasJson(taskStream, cameraVersion);
}

}  // namespace

std::string readCameras(const std::string& packagePath, int& cameraVersion) {
    std::ifstream package(platform::nativePath(packagePath), std::ios::in | std::ios::binary);
    if (!package) {
        return {};
    }
    return readCameras(package, cameraVersion);
}

bool isZipArchive(const std::string& packagePath) {
    std::ifstream package(platform::nativePath(packagePath), std::ios::in | std::ios::binary);
    return package && hasZipEndRecord(package);
}

std::string readCameras(std::istream& package, int& cameraVersion) {
    // A package the zip layer rejects gives no cameras; the run goes on without them.
    try {
        return readCamerasFromZip(package, cameraVersion);
    } catch (const Poco::Exception&) {
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

std::string buildCamerasJson(std::istream& taskStream, int& cameraVersion) {
    vrk::FCRTaskDeserializer task;
    // A task that could not be read to its end (cut short, or a count beyond its data) has no
    // cameras worth sending: what was read of the last one would be made up.
    if (!task.deserialize(taskStream) || taskStream.fail()) {
        return {};
    }
    cameraVersion = static_cast<int>(task.GetHeader().Version);
    Poco::JSON::Array cameras;
    for (const vrk::FCamera& camera : task.GetCameraList()) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        entry->set("resolution_x", static_cast<Poco::UInt32>(camera.resolution_x));
        entry->set("resolution_y", static_cast<Poco::UInt32>(camera.resolution_y));
        cameras.add(entry);
    }
    std::ostringstream text;
    cameras.stringify(text, 0, -1);
    return text.str();
}

}  // namespace vantorel
