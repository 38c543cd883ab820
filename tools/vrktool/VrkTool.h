// VrkTool: the commands of the vrktool program, which looks into scene and task files.
#ifndef VRKTOOL_VRKTOOL_H
#define VRKTOOL_VRKTOOL_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vrktool {

/// Exit codes of the program.
enum ExitCode {
    kExitSuccess = 0,
    /// Cannot read: a file could not be opened or read, or is neither a scene nor a task file.
    kExitFileError = 1,
    /// The command line is not understood.
    kExitUsageError = 2,
    /// With --strict: the file is damaged (nothing is printed or written); check: a problem was found.
    kExitDamagedFile = 3,
    /// Cannot write: OUT, the JSON document, check's report or standard output could not be written.
    kExitWriteError = 4,
};

/// Runs one command line (without the program name):
///   dump FILE          prints a scene file ("zcrm") or task file ("zcrt") as one JSON document
///   rewrite IN OUT     reads a scene file and writes it again
///   optimize IN OUT    reads a scene file, merges duplicate materials, writes it
///   check PACKAGE      reads a render package (zip) once and reports every problem (`checkPackage`);
///                      exit 0 when nothing is wrong (warnings allowed), 3 when something is, 1 when it
///                      cannot be read; `--json` gives the report as one JSON document
///   --help             prints the usage
///   --version          prints "vrktool VERSION"
/// Options may stand anywhere before a "--" argument: `--strict` (dump, rewrite, optimize) makes a
/// damaged file end the command with `kExitDamagedFile` instead of a warning; `--json` (check) gives
/// the report, or when the package cannot be read {"package", "ok": false, "error"}, as JSON. An
/// option given to a command that does not take it, like an unknown one, is a usage error: one line
/// on `err` ending with the hint to see `--help`, and `kExitUsageError`. A FILE or IN of "-" is read from `input` (in full,
/// before anything else happens).
///
/// Results go to `out`, and so does a scene written to OUT "-" (after whatever `out` held is flushed;
/// optimize's count then goes to `err`). Messages (errors, warnings about damaged files) go to `err`,
/// each starting with "vrktool: ". The material lines that the scene writer prints on standard output
/// while writing OUT are sent to `err` as well. A damaged file is otherwise still processed with what
/// could be read (exit 0, with a warning). A regular file OUT is replaced only once it has been
/// written completely, a device or FIFO is written in place (see `OutputFile`); IN is never changed.
///
/// A failed write to `out` or OUT is `kExitWriteError`; its reason is named when `out` writes through a
/// `FileOutputBuffer` (the program's standard output does).
int run(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out, std::ostream& err);

/// The usage text.
std::string usage();

}  // namespace vrktool

#endif  // VRKTOOL_VRKTOOL_H
