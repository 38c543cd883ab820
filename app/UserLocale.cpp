/*
 * Makes the user's environment locale, or the classic one when constructing it throws.
 */
#include "app/UserLocale.h"

#include <stdexcept>

namespace vantorel {

std::locale userLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

}  // namespace vantorel
