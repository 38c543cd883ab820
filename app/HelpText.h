#ifndef VANTOREL_APP_HELPTEXT_H
#define VANTOREL_APP_HELPTEXT_H
// The help text of the uploader.

#include <ostream>
#include <string>
#include <vector>

namespace vantorel {

// Writes the help lines as UTF-8, each followed by a line break. Standard output shows them in the
// console's encoding (see ConsoleTextStreams in app/ConsoleStreams.h).
void printHelp(std::ostream& out);

// The help lines as kept, in UTF-8 and without line breaks, in the order printHelp writes them.
std::vector<std::string> helpLines();

}  // namespace vantorel

#endif  // VANTOREL_APP_HELPTEXT_H
