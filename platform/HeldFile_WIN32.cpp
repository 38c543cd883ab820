#include "platform/HeldFile.h"

namespace vantorel::platform {

// Nothing is held: a file held open without delete sharing cannot be removed, and one held with it
// may keep its name until the hold ends.
HeldFile::HeldFile(const std::string&) {}

void HeldFile::letGo() { handle = -1; }

}  // namespace vantorel::platform
