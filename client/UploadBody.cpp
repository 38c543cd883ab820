#include "client/UploadBody.h"

#include "platform/NativePath.h"

#include <Poco/Exception.h>

#include <algorithm>

namespace vantorel {

FileUploadBody::FileUploadBody(const std::string& path)
    : path(path), file(platform::nativePath(path), std::ios::in | std::ios::binary) {
    if (!file) throw Poco::OpenFileException("cannot open file", path);
    // The size of the file that was opened, whatever happens to the name afterwards.
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    if (!file || end < 0) throw Poco::ReadFileException("cannot tell the size of the file", path);
    fileSize = static_cast<std::uint64_t>(end);
}

std::size_t FileUploadBody::read(char* buffer, std::size_t capacity) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, fileSize - delivered));
    if (wanted == 0) return 0;
    file.read(buffer, static_cast<std::streamsize>(wanted));
    std::size_t got = static_cast<std::size_t>(file.gcount());
    // Sending fewer bytes than announced would leave the peer waiting for the rest.
    if (got != wanted) throw Poco::ReadFileException("file became shorter while uploading", path);
    delivered += got;
    return got;
}

}  // namespace vantorel
