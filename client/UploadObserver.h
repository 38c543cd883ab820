#ifndef VANTOREL_CLIENT_UPLOADOBSERVER_H
#define VANTOREL_CLIENT_UPLOADOBSERVER_H

// What the caller of an upload sees of its transfer: the client tells it, on the uploading thread,
// when an attempt's body starts and how far it has got, so it can draw a bar and count. Everything
// else an upload does around its transfer (progress reports to the service, the connections opened
// ahead) the client does on its own.

#include <cstdint>

namespace vantorel {

class UploadObserver {
  public:
    virtual ~UploadObserver() = default;
    // Once per attempt, before its first byte: the attempt's body has `total` bytes.
    virtual void transferStarted(std::uint64_t total) = 0;
    // After every 4096-byte chunk of the attempt: `sent` bytes of `total` have been handed over.
    virtual void progress(std::uint64_t sent, std::uint64_t total) = 0;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADOBSERVER_H
