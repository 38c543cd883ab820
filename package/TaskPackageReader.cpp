#include "package/TaskPackageReader.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "format/FCRTaskDeserializer.h"

namespace vantorel {
namespace {

const char* const taskEntryName = "CRTask";

// The uncompressed size of the entry as the central directory records it. Zips written to a stream
// leave zeros in the local header and put the sizes after the data and in the central directory, so
// the central directory is the one place every valid zip fills in.
std::uint64_t recordedUncompressedSize(const Poco::Zip::ZipArchive& archive,
                                       const Poco::Zip::ZipLocalFileHeader& localHeader) {
    for (auto info = archive.fileInfoBegin(); info != archive.fileInfoEnd(); ++info) {
        if (info->second.getFileName() == taskEntryName) {
            return info->second.getUncompressedSize();
        }
    }
    return localHeader.getUncompressedSize();
}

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
    Poco::Zip::ZipArchive archive(package);
    const auto header = archive.findHeader(taskEntryName);
    if (header == archive.headerEnd()) {
        return {};
    }
    const std::uint64_t size = recordedUncompressedSize(archive, header->second);
    package.clear();
    Poco::Zip::ZipInputStream entry(package, header->second, true);
    std::string bytes;
    if (!readEntryBytes(entry, size, bytes)) {
        return {};
    }
    // A string stream rather than Poco::MemoryInputStream: the latter cannot seek to an absolute
    // position, and the task reader starts by seeking to the beginning.
    std::istringstream taskStream(bytes);
    return buildCamerasJson(taskStream, cameraVersion);
}

}  // namespace

std::string readCameras(const std::string& packagePath, int& cameraVersion) {
    std::ifstream package(packagePath, std::ios::in | std::ios::binary);
    if (!package) {
        return {};
    }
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
    if (!task.deserialize(taskStream)) {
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
