/*
 * Collects the problems found while a package is checked and renders them, with per-task and
 * per-scene summaries, as text or as one JSON document. Problems enter through the error and
 * warning calls, which both go through one function that counts them and keeps a bounded list. The
 * two writers are const and only read that state, so they show whatever has been gathered when
 * they are called. Both base their verdict on the error counter, not on the list.
 */
#include "check/CheckReport.h"

#include "JsonWriter.h"
#include "vrk/util/StringConvert.h"

namespace vrktool {
namespace {

// Camera resolutions listed on the text summary line; the JSON document lists them all.
constexpr std::size_t kResolutionsShown = 8;

const char* severityName(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

// An offset is shown only with the base it counts from. With no base the result is empty, so the
// caller can append it unconditionally.
std::string offsetText(const Problem& problem) {
    switch (problem.base) {
        case OffsetBase::Package:
            return " (package offset " + std::to_string(problem.offset) + ")";
        case OffsetBase::Entry:
            return " (entry offset " + std::to_string(problem.offset) + ")";
        case OffsetBase::None:
            break;
    }
    return "";
}

// Only a count of exactly 1 takes the singular: 0 with "error" gives "0 errors". Words that don't
// just add an "s" need the third argument: 3 with "mesh" and "meshes" gives "3 meshes".
std::string plural(std::uint64_t count, const std::string& word, const std::string& words = "") {
    return std::to_string(count) + " " + (count == 1 ? word : words.empty() ? word + "s" : words);
}

// Entry names are bytes: UTF-8 text goes out as text, anything else byte by byte.
void writeText(JsonWriter& json, const std::string& text) {
    // The search for a NUL has to come first: c_str() carries no length, so the UTF-8 test could
    // not vouch for bytes after one.
    if (text.find('\0') == std::string::npos && vrk::StringConvert::isUtf8(text.c_str())) {
        json.value(vrk::StringConvert::utf8ToWstring(text));
    } else {
        json.bytesValue(text);
    }
}

void writeCount(JsonWriter& json, const char* name, std::uint64_t count) {
    json.key(name);
    json.value(static_cast<std::int64_t>(count));
}

void writeProblem(JsonWriter& json, const Problem& problem) {
    json.beginObject();
    json.key("severity");
    json.bytesValue(severityName(problem.severity));
    json.key("code");
    json.bytesValue(problem.code);
    json.key("entry");
    writeText(json, problem.entry);
    json.key("message");
    writeText(json, problem.message);
    // Without a base the offset has no meaning, so both keys are left out rather than written as
    // 0.
    if (problem.base != OffsetBase::None) {
        writeCount(json, "offset", problem.offset);
        json.key("offsetIn");
        json.bytesValue(problem.base == OffsetBase::Package ? "package" : "entry");
    }
    json.endObject();
}

void writeScene(JsonWriter& json, const SceneSummary& scene) {
    json.beginObject();
    json.key("entry");
    writeText(json, scene.entry);
    writeCount(json, "version", scene.version);
    writeCount(json, "meshes", scene.meshes);
    writeCount(json, "materials", scene.materials);
    writeCount(json, "lights", scene.lights);
    json.endObject();
}

void writeTask(JsonWriter& json, const TaskSummary& task) {
    json.beginObject();
    json.key("entry");
    writeText(json, task.entry);
    writeCount(json, "version", task.version);
    writeCount(json, "cameras", task.resolutions.size());
    json.key("resolutions");
    json.beginArray();
    for (const auto& resolution : task.resolutions) {
        json.beginArray(true);
        json.value(resolution.first);
        json.value(resolution.second);
        json.endArray();
    }
    json.endArray();
    json.endObject();
}

// Continues the camera count on the same line: two cameras give ": 1920x1080, 640x480", ten give
// the first eight and ", ...", none gives an empty string.
std::string resolutionList(const TaskSummary& task) {
    std::string text;
    for (std::size_t i = 0; i < task.resolutions.size() && i < kResolutionsShown; ++i) {
        text += (i == 0 ? ": " : ", ") + std::to_string(task.resolutions[i].first) + "x" +
                std::to_string(task.resolutions[i].second);
    }
    if (task.resolutions.size() > kResolutionsShown) text += ", ...";
    return text;
}

}  // namespace

void CheckReport::add(Problem problem) {
    // Counting comes before the limit is tested, so an error that arrives when the list is full
    // still turns the verdict to damaged.
    ++(problem.severity == Severity::Error ? errors_ : warnings_);
    if (problems_.size() < kMaxProblems) problems_.push_back(std::move(problem));
}

void CheckReport::error(const std::string& code, const std::string& entry, const std::string& message,
                        OffsetBase base, std::uint64_t offset) {
    // The values are matched by position, and code, entry and message are all strings: swapping
    // them would still compile.
    add({Severity::Error, code, entry, message, base, offset});
}

void CheckReport::warning(const std::string& code, const std::string& entry, const std::string& message,
                          OffsetBase base, std::uint64_t offset) {
    add({Severity::Warning, code, entry, message, base, offset});
}

void CheckReport::writeText(std::ostream& out, const std::string& packageName) const {
    for (const Problem& problem : problems_) {
        if (problem.severity == Severity::Warning) out << "warning: ";
        out << (problem.entry.empty() ? packageName : problem.entry) << ": " << problem.message
            << offsetText(problem) << '\n';
    }
    // Cannot wrap below zero, because each added problem raises one counter and stores at most one
    // list element.
    const std::uint64_t unlisted = errors_ + warnings_ - problems_.size();
    if (unlisted > 0) out << "... and " << plural(unlisted, "more problem") << '\n';
    for (const TaskSummary& task : tasks) {
        out << task.entry << ": task version " << task.version << ", "
            << plural(task.resolutions.size(), "camera") << resolutionList(task) << '\n';
    }
    for (const SceneSummary& scene : scenes) {
        out << scene.entry << ": scene version " << scene.version << ", "
            << plural(scene.meshes, "mesh", "meshes") << ", " << plural(scene.materials, "material") << ", "
            << plural(scene.lights, "light") << '\n';
    }
    out << packageName << ": " << plural(entryCount, "entry", "entries") << ", "
        << plural(packageBytes, "byte") << " read, " << plural(errors_, "error") << ", "
        << plural(warnings_, "warning") << (errors_ == 0 ? ": OK" : ": DAMAGED") << '\n';
}

void CheckReport::writeJson(std::ostream& out, const std::string& packageName) const {
    JsonWriter json(out);
    json.beginObject();
    json.key("package");
    // The qualification is needed: inside this class the plain name finds the member that writes
    // the text report.
    vrktool::writeText(json, packageName);
    json.key("ok");
    json.value(errors_ == 0);
    writeCount(json, "errors", errors_);
    writeCount(json, "warnings", warnings_);
    writeCount(json, "entries", entryCount);
    writeCount(json, "packageBytes", packageBytes);
    writeCount(json, "contentBytes", contentBytes);
    json.key("problems");
    json.beginArray();
    // The list may be shorter than "errors" plus "warnings"; the difference is the number of
    // problems left out.
    for (const Problem& problem : problems_) writeProblem(json, problem);
    json.endArray();
    json.key("tasks");
    json.beginArray();
    for (const TaskSummary& task : tasks) writeTask(json, task);
    json.endArray();
    json.key("scenes");
    json.beginArray();
    for (const SceneSummary& scene : scenes) writeScene(json, scene);
    json.endArray();
    json.endObject();
    json.finish();
}

}  // namespace vrktool
