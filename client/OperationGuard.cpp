#include "client/OperationGuard.h"

#include <Poco/Exception.h>

namespace vantorel {

std::string errorDisplayText(const std::exception& error) {
    if (const auto* pocoError = dynamic_cast<const Poco::Exception*>(&error)) return pocoError->displayText();
    return error.what();
}

}  // namespace vantorel
