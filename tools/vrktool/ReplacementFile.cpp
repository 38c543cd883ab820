#include "ReplacementFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/NativePath.h"
#include "platform/StdioFiles.h"

namespace vrktool {

namespace platform = vantorel::platform;
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

// Fresh hexadecimal text for each temporary name.
std::string randomHex() {
    // Seeded once, at the first call; later calls draw the next number, so a retry gets a
    // different name.
    static std::mt19937_64 generator = [] {
        std::uint64_t seed =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            // No random device: the clock alone still makes names unlikely to be taken, and a taken
            // name is only skipped.
        }
        return std::mt19937_64(seed);
    }();
    static const char digits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string text(8, '0');
    // Takes the lowest four bits first, so a value ending in hex 2f gives text starting with "f2".
    // Eight digits use the low 32 bits.
    for (char& digit : text) {
        digit = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open() {
    const fs::path target = platform::nativePath(target_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path name = target.filename();
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && file_ == nullptr && error == EEXIST; ++attempt) {
        fs::path temporaryName(".");
        temporaryName += name;
        temporaryName += "." + randomHex() + ".tmp";
        const std::string candidate = platform::pathText(folder / temporaryName);
        file_ = platform::createNewFile(candidate, error);
        if (file_ != nullptr) temporaryPath_ = candidate;
    }
    if (file_ == nullptr) return fail(platform::errorNumberText(error));
    // Unbuffered: the stream buffer below gathers the bytes, and every system write error reaches it.
    std::setvbuf(file_, nullptr, _IONBF, 0);

    // The replacement keeps the owner, group and access rights of the file it replaces (a private
    // file stays private, another user's stays theirs); the owner first, since giving it away clears
    // the set-user and set-group bits.
    platform::takeOwnerOf(file_, target_);
    std::error_code code;
    const fs::file_status existing = fs::status(target, code);
    if (!code && fs::is_regular_file(existing)) {
        fs::permissions(platform::nativePath(temporaryPath_), existing.permissions(),
                        fs::perm_options::replace, code);
        if (code) return fail(code.message());
    }
    buffer_ = std::make_unique<FileOutputBuffer>(file_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

std::ostream& ReplacementFile::stream() { return *stream_; }

std::string ReplacementFile::writeError() const {
    return buffer_ && buffer_->error() != 0 ? platform::errorNumberText(buffer_->error()) : std::string();
}

bool ReplacementFile::commit() {
    if (file_ == nullptr || !stream_) return fail(error_.empty() ? "not open" : error_);
    stream_->flush();
    if (buffer_->error() != 0) return fail(platform::errorNumberText(buffer_->error()));
    if (!stream_->good()) return fail("the data could not be written");
    errno = 0;
    if (!platform::syncFile(file_)) return fail(platform::errorNumberText(errno != 0 ? errno : EIO));
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) return fail(platform::errorNumberText(errno != 0 ? errno : EIO));
    std::error_code code;
    fs::rename(platform::nativePath(temporaryPath_), platform::nativePath(target_), code);
    if (code) return fail(code.message());
    temporaryPath_.clear();
    return true;
}

bool ReplacementFile::fail(const std::string& reason) {
    error_ = reason;
    discard();
    return false;
}

void ReplacementFile::discard() {
    stream_.reset();
    buffer_.reset();
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::error_code ignored;
        fs::remove(platform::nativePath(temporaryPath_), ignored);
        temporaryPath_.clear();
    }
}

}  // namespace vrktool
