/*
 * Renders a finished check report in two forms, lines of text for people and one JSON document for
 * programs. Both walk the report's problems, then its tasks, then its scenes, and leave the report
 * unchanged; the text form puts its totals and verdict last, while the JSON form puts them first.
 * The small helpers build the pieces: some return text to splice into a line, others write one
 * complete object into an array that the caller has already opened. Entry names can hold arbitrary
 * bytes, so they pass through printable or writeText before they reach the output.
 */
#include "CheckReportOutput.h"

#include "JsonWriter.h"
#include "check/EntryName.h"
#include "util/StringConvert.h"

namespace vrktool {
namespace {

// Camera resolutions listed on the text summary line; the JSON document lists them all.
constexpr std::size_t kResolutionsShown = 8;

// Whatever is not Error is reported as a warning.
const char* severityName(vrk::CheckSeverity severity) { return severity == vrk::CheckSeverity::Error ? "error" : "warning"; }

// The result starts with a space so that it can follow the message directly: offset 120 inside an
// entry gives " (entry offset 120)".
std::string offsetText(const vrk::CheckProblem& problem) {
    switch (problem.base) {
        case vrk::CheckOffsetBase::Package:
            return " (package offset " + std::to_string(problem.offset) + ")";
        case vrk::CheckOffsetBase::Entry:
            return " (entry offset " + std::to_string(problem.offset) + ")";
        case vrk::CheckOffsetBase::None:
            break;
    }
    // Reached for a problem without an offset base; the stored offset then means nothing and is
    // not shown.
    return "";
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 cameras". Pass `words` where adding
// "s" would be wrong: plural(2, "mesh", "meshes") gives "2 meshes".
std::string plural(std::uint64_t count, const std::string& word, const std::string& words = "") {
    return std::to_string(count) + " " + (count == 1 ? word : words.empty() ? word + "s" : words);
}

// Entry names are bytes: UTF-8 text goes out as text, anything else byte by byte.
void writeText(JsonWriter& json, const std::string& text) {
    // isUtf8 receives a bare C string and can't look past the first zero byte, so text containing
    // one goes to the byte form instead of being judged by its beginning alone.
    if (text.find('\0') == std::string::npos && vrk::StringConvert::isUtf8(text.c_str())) {
        json.value(vrk::StringConvert::utf8ToWstring(text));
    } else {
        json.bytesValue(text);
    }
}

// Two lower-case digits per byte with single spaces between: the bytes 0x0A 0xFF give "0a ff", and
// an empty string stays empty.
std::string hexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += digits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
        hex += digits[static_cast<unsigned char>(byte) & 0xF];
    }
    return hex;
}

// A name on a line of the text report: escaped, so that no name can end the line or move the cursor.
std::string printable(const std::string& name) { return vrk::printableEntryName(name, vrk::isUtf8Name(name)); }

// The cast selects the 64-bit overload of value; an unsigned 64-bit argument would be ambiguous
// among the overloads. Counts must therefore fit in 63 bits.
void writeCount(JsonWriter& json, const char* name, std::uint64_t count) {
    json.key(name);
    json.value(static_cast<std::int64_t>(count));
}

void writeProblem(JsonWriter& json, const vrk::CheckProblem& problem) {
    json.beginObject();
    json.key("severity");
    // Must be bytesValue: value has no overload for a C string, so the pointer would convert to
    // bool and come out as true.
    json.bytesValue(severityName(problem.severity));
    json.key("code");
    json.bytesValue(problem.code);
    json.key("entry");
    writeText(json, problem.entryText);
    // The stored bytes, where the text is not them (a name in code page 437, bytes not UTF-8).
    if (problem.entryText != problem.entry) {
        json.key("entryBytes");
        json.bytesValue(hexBytes(problem.entry));
    }
    // Written only when set, so a reader has to take a missing "content" as false.
    if (problem.content) {
        json.key("content");
        json.value(true);
    }
    json.key("message");
    writeText(json, problem.message);
    // "offset" and "offsetIn" appear together or not at all, since a number without its base can't
    // be located.
    if (problem.base != vrk::CheckOffsetBase::None) {
        writeCount(json, "offset", problem.offset);
        json.key("offsetIn");
        json.bytesValue(problem.base == vrk::CheckOffsetBase::Package ? "package" : "entry");
    }
    json.endObject();
}

// Every count is written even when it is zero, whereas the text line drops its maps part for a
// scene without maps.
void writeScene(JsonWriter& json, const vrk::SceneSummary& scene) {
    json.beginObject();
    json.key("entry");
    writeText(json, scene.entry);
    writeCount(json, "version", scene.version);
    writeCount(json, "meshes", scene.meshes);
    writeCount(json, "materials", scene.materials);
    writeCount(json, "lights", scene.lights);
    writeCount(json, "maps", scene.maps);
    writeCount(json, "mapsMissing", scene.mapsMissing);
    json.endObject();
}

void writeTask(JsonWriter& json, const vrk::TaskSummary& task) {
    json.beginObject();
    json.key("entry");
    writeText(json, task.entry);
    writeCount(json, "version", task.version);
    // The camera count is the length of the resolution list, so the two members can't disagree.
    writeCount(json, "cameras", task.resolutions.size());
    json.key("resolutions");
    json.beginArray();
    for (const auto& resolution : task.resolutions) {
        // The inner pair is compact, which keeps each resolution on one line, as in [1920, 1080],
        // while the outer array has one pair per line.
        json.beginArray(true);
        json.value(resolution.first);
        json.value(resolution.second);
        json.endArray();
    }
    json.endArray();
    json.endObject();
}

// Starts with ": " so that it can follow the camera count, and is empty for a task without
// cameras. Ten resolutions give the first eight followed by ", ..."; exactly eight give no
// ellipsis.
std::string resolutionList(const vrk::TaskSummary& task) {
    std::string text;
    for (std::size_t i = 0; i < task.resolutions.size() && i < kResolutionsShown; ++i) {
        text += (i == 0 ? ": " : ", ") + std::to_string(task.resolutions[i].first) + "x" +
                std::to_string(task.resolutions[i].second);
    }
    if (task.resolutions.size() > kResolutionsShown) text += ", ...";
    return text;
}

}  // namespace

void writeCheckText(const vrk::CheckReport& report, std::ostream& out, const std::string& packageName) {
    for (const vrk::CheckProblem& problem : report.problems()) {
        if (problem.severity == vrk::CheckSeverity::Warning) out << "warning: ";
        // The name is escaped according to the problem's own entryUtf8 flag, while printable works
        // that out from the bytes.
        out << (problem.entry.empty() ? printable(packageName) : vrk::printableEntryName(problem.entry, problem.entryUtf8))
            << ": " << (problem.content ? "content: " : "") << problem.message << offsetText(problem) << '\n';
    }
    // The counts may exceed the number of problems kept in the list: 3 errors and 120 warnings
    // with 100 listed leave 23. The subtraction is unsigned, so the list must never be longer than
    // the two counts together.
    const std::uint64_t unlisted = report.errorCount() + report.warningCount() - report.problems().size();
    if (unlisted > 0) out << "... and " << plural(unlisted, "more problem") << '\n';
    for (const vrk::TaskSummary& task : report.tasks) {
        out << printable(task.entry) << ": task version " << task.version << ", "
            << plural(task.resolutions.size(), "camera") << resolutionList(task) << '\n';
    }
    for (const vrk::SceneSummary& scene : report.scenes) {
        out << printable(scene.entry) << ": scene version " << scene.version << ", "
            << plural(scene.meshes, "mesh", "meshes") << ", " << plural(scene.materials, "material") << ", "
            << plural(scene.lights, "light");
        if (scene.maps > 0) out << ", " << plural(scene.maps, "map") << " (" << scene.mapsMissing << " not in the package)";
        out << '\n';
    }
    // The verdict depends on errors alone: a package with four warnings and no error still ends
    // with ": OK".
    out << printable(packageName) << ": " << plural(report.entryCount, "entry", "entries") << ", "
        << plural(report.packageBytes, "byte") << " read, " << plural(report.errorCount(), "error") << ", "
        << plural(report.warningCount(), "warning") << (report.errorCount() == 0 ? ": OK" : ": DAMAGED") << '\n';
}

void writeCheckJson(const vrk::CheckReport& report, std::ostream& out, const std::string& packageName) {
    JsonWriter json(out);
    json.beginObject();
    json.key("package");
    writeText(json, packageName);
    json.key("ok");
    // The same test as the verdict of the text form; keep both in step.
    json.value(report.errorCount() == 0);
    writeCount(json, "errors", report.errorCount());
    writeCount(json, "warnings", report.warningCount());
    writeCount(json, "entries", report.entryCount);
    writeCount(json, "packageBytes", report.packageBytes);
    writeCount(json, "contentBytes", report.contentBytes);
    writeCount(json, "mapsNamed", report.mapsNamed);
    writeCount(json, "mapsMissing", report.mapsMissing);
    json.key("problems");
    json.beginArray();
    // This array can be shorter than "errors" plus "warnings", and the difference is what the text
    // form prints as "more problems".
    for (const vrk::CheckProblem& problem : report.problems()) writeProblem(json, problem);
    json.endArray();
    json.key("tasks");
    json.beginArray();
    for (const vrk::TaskSummary& task : report.tasks) writeTask(json, task);
    json.endArray();
    json.key("scenes");
    json.beginArray();
    for (const vrk::SceneSummary& scene : report.scenes) writeScene(json, scene);
    json.endArray();
    json.endObject();
    // Adds the closing newline and hands over the buffered text, so the caller can test the
    // stream's state as soon as this returns.
    json.finish();
}

}  // namespace vrktool
