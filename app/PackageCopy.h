#pragma once
// Naming the copy of the render package that is uploaded under the render job's id.

#include <string>

namespace vantorel {

// True when `jobId` can safely be part of a file name: 1 to 128 ASCII letters, digits, '-', '_' or
// '.', and neither "." nor "..". An id from the service that fails this cannot reach another folder.
bool isPlainToken(const std::string& jobId);

// The copy's path: the folder that holds the package, then jobId and ".zip".
std::string copyPathFor(const std::string& packagePath, const std::string& jobId);

}  // namespace vantorel
