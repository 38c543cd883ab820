#ifndef VRK_FORMAT_MATERIALLINESINK_H
#define VRK_FORMAT_MATERIALLINESINK_H

#include <functional>
#include <ostream>
#include <string>

#include "format/FMaterial.h"

namespace vrk {

/// Where the scene writer sends the console line it makes for each material it writes (after the
/// material's bytes, on the writer's thread). The line is
/// " Category:<c> DiffuseMap:<d> NormalMap:<n> Specular:<s> Shininess:<s> Metal:<m>
/// NormalIntensity:<i> Rotation:<r>" as wide text, without an end of line; the floats are in the
/// default stream formatting (at most six significant digits).
///
/// A writer starts with `standardOutputMaterialLines()`; `materialLinesTo(stream)` sends the lines to
/// a stream of the caller's, and any callable will do. An empty sink drops the lines.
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

/// A sink that writes each line in the console's encoding (`materialLineForConsole`), then an end of
/// line that flushes, to `stream`, which must outlive the sink. Inline, so that the stream is written
/// by the caller's own C++ library (on Windows libvrk.dll carries a copy of its own).
inline MaterialLineSink materialLinesTo(std::ostream& stream) {
    return [&stream](const std::u16string& line) { stream << materialLineForConsole(line) << std::endl; };
}

}  // namespace vrk

#endif  // VRK_FORMAT_MATERIALLINESINK_H
