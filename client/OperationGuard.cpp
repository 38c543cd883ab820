/*
 * Picks the text for a caught error by its dynamic type, trying the specific types before falling
 * back to what(), which for a Poco exception would give only the kind's name.
 */
#include "client/OperationGuard.h"

#include "client/ExchangeError.h"

#include <Poco/Exception.h>

#include <new>

namespace vantorel {

std::string errorDisplayText(const std::exception& error) {
    if (const auto* exchangeError = dynamic_cast<const ExchangeError*>(&error))
        return exchangeError->message();
    if (const auto* pocoError = dynamic_cast<const Poco::Exception*>(&error)) return pocoError->displayText();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "out of memory";
    return error.what();
}

}  // namespace vantorel
