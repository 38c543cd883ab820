#ifndef VANTOREL_APP_HELPTEXT_H
#define VANTOREL_APP_HELPTEXT_H
// The help text of the uploader.

#include <ostream>

namespace vantorel {

// Writes the help lines as UTF-8, each followed by a line break. Standard output shows them in the
// console's encoding (see ConsoleTextStreams in app/ConsoleStreams.h).
void printHelp(std::ostream& out);

}  // namespace vantorel

#endif  // VANTOREL_APP_HELPTEXT_H
