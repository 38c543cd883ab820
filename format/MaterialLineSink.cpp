#include "vrk/format/MaterialLineSink.h"

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <locale>
#include <mutex>
#include <sstream>
#if defined(__GLIBCXX__)
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>
#endif

#include "vrk/util/StringConvert.h"

namespace vrk {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The units of `text` from `start` that form one character: a surrogate pair counts as one.
std::size_t characterLength(const std::u16string& text, std::size_t start) {
    const bool pair =
        isHighSurrogate(text[start]) && start + 1 < text.size() && isLowSurrogate(text[start + 1]);
    return pair ? 2 : 1;
}

std::u16string widenedAscii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The number in the stream's default formatting, whatever the program's global locale.
std::u16string formatted(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return widenedAscii(text.str());
}

// What `std::wcout` takes: UTF-16 units where wchar_t has 16 bits (Windows), code points otherwise.
std::wstring toWideCharacters(const std::u16string& line) {
    std::wstring wide;
    wide.reserve(line.size());
    for (std::size_t index = 0; index < line.size(); index += characterLength(line, index)) {
        if (sizeof(wchar_t) == 2 || characterLength(line, index) == 1) {
            wide.push_back(static_cast<wchar_t>(line[index]));
            if (characterLength(line, index) == 2) wide.push_back(static_cast<wchar_t>(line[index + 1]));
        } else {
            const char32_t high = line[index] - 0xD800u;
            const char32_t low = line[index + 1] - 0xDC00u;
            wide.push_back(static_cast<wchar_t>(0x10000u + (high << 10) + low));
        }
    }
    return wide;
}

// The line and its end of line go out in one write under the shared lock, so lines of writers on
// other threads never land inside it.
void printOn(std::FILE* cStream, std::ostream& narrow, std::wostream& wide, const std::u16string& line) {
    if (std::fwide(cStream, 0) > 0) {
        std::wstring text = toWideCharacters(line);
        text.push_back(L'\n');
        const std::lock_guard<std::mutex> lock(materialLineLock());
        wide.write(text.data(), static_cast<std::streamsize>(text.size()));
        wide.flush();
    } else {
        std::string text = materialLineForConsole(line);
        text.push_back('\n');
        const std::lock_guard<std::mutex> lock(materialLineLock());
        narrow.write(text.data(), static_cast<std::streamsize>(text.size()));
        narrow.flush();
    }
}

void printOnStandardOutput(const std::u16string& line) { printOn(stdout, std::cout, std::wcout, line); }

void printOnStandardError(const std::u16string& line) { printOn(stderr, std::cerr, std::wcerr, line); }

using LineFunction = void (*)(const std::u16string&);

}  // namespace

std::u16string materialConsoleLine(const FMaterial& material) {
    return u" Category:" + material.Category + u" DiffuseMap:" + material.DiffuseMap + u" NormalMap:" +
           material.NormalMap + u" Specular:" + formatted(material.Specular) + u" Shininess:" +
           formatted(material.Shininess) + u" Metal:" + formatted(material.Metal) + u" NormalIntensity:" +
           formatted(material.NormalIntensity) + u" Rotation:" + formatted(material.Rotation);
}

// The line converts as a whole in the common case; otherwise character by character, so that one
// name the console cannot show costs that name's unshowable characters, not the line.
std::string materialLineForConsole(const std::u16string& line) {
    const std::locale locale = StringConvert::userLocale();
    std::string local = StringConvert::wstringToLocal(line, locale);
    if (!local.empty() || line.empty()) return local;
    for (std::size_t index = 0; index < line.size(); index += characterLength(line, index)) {
        const std::string character =
            StringConvert::wstringToLocal(line.substr(index, characterLength(line, index)), locale);
        local += character.empty() ? std::string("?") : character;
    }
    return local;
}

MaterialLineSink standardOutputMaterialLines() { return printOnStandardOutput; }

MaterialLineSink standardErrorMaterialLines() { return printOnStandardError; }

bool isStandardOutputSink(const MaterialLineSink& sink) {
    const LineFunction* function = sink.target<LineFunction>();
    return function != nullptr && *function == &printOnStandardOutput;
}

// A program's std::cout and the one of another module's copy of the C++ library (libvrk.dll on
// Windows) are different objects, but both write through the C library's one stdout.
bool writesToStandardOutput(const std::ostream& stream) {
    std::streambuf* buffer = stream.rdbuf();
    if (buffer == nullptr) return false;
    if (buffer == std::cout.rdbuf()) return true;
#if defined(__GLIBCXX__)
    if (const auto* synced = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buffer)) {
        return const_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(synced)->file() == stdout;
    }
    if (const auto* file = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(buffer)) {
        return const_cast<__gnu_cxx::stdio_filebuf<char>*>(file)->file() == stdout;
    }
#endif
    return false;
}

std::mutex& materialLineLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace vrk
