#ifndef VANTOREL_APP_HELPTEXT_H
#define VANTOREL_APP_HELPTEXT_H
// The help text of the uploader.

#include <ostream>
#include <string>
#include <vector>

namespace vantorel {

// Writes the help lines, each followed by a line break, converted from UTF-8 to the console's
// encoding (the user's locale on Linux, the console's output code page on Windows); a line that the
// encoding cannot represent is written as UTF-8.
void printHelp(std::ostream& out);

// The help lines as kept, in UTF-8 and without line breaks, in the order printHelp writes them.
std::vector<std::string> helpLines();

}  // namespace vantorel

#endif  // VANTOREL_APP_HELPTEXT_H
