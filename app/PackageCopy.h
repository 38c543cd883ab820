#pragma once
// Naming the copy of the render package that is uploaded under the render job's id.

#include <string>

namespace vantorel {

// True when `jobId` can safely be part of a file name: 1 to 128 ASCII letters, digits, '-', '_' or
// '.', and neither "." nor "..". An id from the service that fails this cannot reach another folder.
bool isPlainToken(const std::string& jobId);

// The copy's path: the folder that holds the package, then jobId and ".zip".
std::string copyPathFor(const std::string& packagePath, const std::string& jobId);

// Copies the file at `from` to `to` byte for byte, replacing `to`, inside the operating system
// where it can and without forcing the copy to disk (it is uploaded at once and removed afterwards).
// Throws Poco::FileException naming both paths and the reason when `from` is not a readable regular
// file or the copy cannot be written; a partial copy is removed.
void copyPackageFile(const std::string& from, const std::string& to);

}  // namespace vantorel
