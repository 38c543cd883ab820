// VrkTool: the commands of the vrktool program, which looks into scene and task files.
#ifndef VRKTOOL_VRKTOOL_H
#define VRKTOOL_VRKTOOL_H

#include <ostream>
#include <string>
#include <vector>

namespace vrktool {

/// Exit codes of the program.
enum ExitCode {
    kExitSuccess = 0,
    /// A file could not be opened, is neither a scene nor a task file, or could not be written.
    kExitFileError = 1,
    /// The command line is not understood.
    kExitUsageError = 2,
};

/// Runs one command line (without the program name):
///   dump FILE          prints a scene file ("zcrm") or task file ("zcrt") as one JSON document
///   rewrite IN OUT     reads a scene file and writes it again
///   optimize IN OUT    reads a scene file, merges duplicate materials, writes it
///   --help             prints the usage
/// Results go to `out`; messages (errors, warnings about damaged files) to `err`, each starting with
/// "vrktool: ". The material lines that the scene writer prints go to standard output. A damaged
/// file is still processed with what could be read (exit 0, with a warning).
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

/// The usage text.
std::string usage();

}  // namespace vrktool

#endif  // VRKTOOL_VRKTOOL_H
