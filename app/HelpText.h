#ifndef VANTOREL_APP_HELPTEXT_H
#define VANTOREL_APP_HELPTEXT_H
// The help text of the uploader.

#include <ostream>

namespace vantorel {

// Writes the help lines, each followed by a line break, converted from UTF-8 to the console's
// encoding (the user's locale); a line that the locale cannot represent is written as UTF-8.
void printHelp(std::ostream& out);

}  // namespace vantorel

#endif  // VANTOREL_APP_HELPTEXT_H
