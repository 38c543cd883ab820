#ifndef VRK_FORMAT_MATERIALLINESINK_H
#define VRK_FORMAT_MATERIALLINESINK_H

#include <functional>
#include <mutex>
#include <ostream>
#include <string>

#include "vrk/format/FMaterial.h"

namespace vrk {

/// Where the scene writer sends the console line it makes for each material it writes (after the
/// material's bytes, on the writer's thread). The line is
/// " Category:<c> DiffuseMap:<d> NormalMap:<n> Specular:<s> Shininess:<s> Metal:<m>
/// NormalIntensity:<i> Rotation:<r>" as wide text, without an end of line; the floats are in the
/// default stream formatting (at most six significant digits).
///
/// A writer starts with `standardOutputMaterialLines()`; `materialLinesTo(stream)` sends the lines to
/// a stream of the caller's, and any callable will do. An empty sink drops the lines.
///
/// The lines never land between a scene's bytes: while a writer writes to the process's standard
/// output (see `writesToStandardOutput`), the standard-output sink sends its lines to standard error
/// instead. The sinks made here write each line whole (line and end of line in one write, under a
/// lock shared by all of them), so writers on several threads never interleave their lines.
using MaterialLineSink = std::function<void(const std::u16string& line)>;

/// The console line of `material` (see `MaterialLineSink`).
std::u16string materialConsoleLine(const FMaterial& material);

/// `line` in the console's encoding: the user's locale (`StringConvert::userLocale`), the ANSI code
/// page on Windows. A character that has no form there becomes '?'.
std::string materialLineForConsole(const std::u16string& line);

/// The default sink: each line, then an end of line that flushes, on the process's standard output.
/// Standard output takes wide characters when the program made it wide (`std::fwide`: by using
/// `std::wcout` or the C library's wide output first), otherwise the line in the console's encoding
/// (`materialLineForConsole`): a C stream takes only the kind of characters it started with and
/// silently drops the other.
MaterialLineSink standardOutputMaterialLines();

/// The same on the process's standard error (wide when standard error was made wide).
MaterialLineSink standardErrorMaterialLines();

/// True when `sink` is (a copy of) the sink `standardOutputMaterialLines()` returns.
bool isStandardOutputSink(const MaterialLineSink& sink);

/// True when `stream` writes to the process's standard output: it shares the buffer of `std::cout`, or
/// its buffer is a C++ library buffer over the C library's `stdout` (as `std::cout`'s own is, also the
/// copy of the C++ library in another module). A file stream opened on a name of standard output
/// (`/dev/stdout`) is not recognised.
bool writesToStandardOutput(const std::ostream& stream);

/// The lock under which the sinks of this header write a line.
std::mutex& materialLineLock();

/// A sink that writes each line in the console's encoding (`materialLineForConsole`), then an end of
/// line that flushes, to `stream`, which must outlive the sink; whole, under `materialLineLock()`.
/// Inline, so that the stream is written by the caller's own C++ library (on Windows libvrk.dll
/// carries a copy of its own).
inline MaterialLineSink materialLinesTo(std::ostream& stream) {
    return [&stream](const std::u16string& line) {
        const std::string text = materialLineForConsole(line) + "\n";
        const std::lock_guard<std::mutex> lock(materialLineLock());
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.flush();
    };
}

}  // namespace vrk

#endif  // VRK_FORMAT_MATERIALLINESINK_H
