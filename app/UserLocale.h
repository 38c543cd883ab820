#pragma once
// The user's preferred locale, whose narrow/wide conversion defines the console's text encoding.

#include <locale>

namespace vantorel {

// The locale named by the empty name (all categories from the environment); the classic locale when
// the environment names a locale that is not installed.
std::locale userLocale();

}  // namespace vantorel
