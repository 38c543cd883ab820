#include "ReplacementFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <streambuf>
#include <system_error>
#include <vector>

#include "SystemFiles.h"

namespace vrktool {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

std::string systemMessage(int error) { return std::generic_category().message(error); }

// Fresh hexadecimal text for each temporary name.
std::string randomHex() {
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
    for (char& digit : text) {
        digit = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

// A stream buffer over a C file whose own buffering is off: every failed write is seen here, and its
// system error number is kept so that the caller can say why the file could not be written.
class ReplacementFile::Buffer : public std::streambuf {
  public:
    explicit Buffer(std::FILE* file) : file_(file), storage_(256 * 1024) { resetPutArea(); }

    /// The system error number of the first failed operation; 0 while all went well.
    int error() const { return error_; }

  protected:
    int_type overflow(int_type character) override {
        if (!writePending()) return traits_type::eof();
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (count <= 0) return 0;
        if (count <= epptr() - pptr()) {
            std::memcpy(pptr(), data, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        if (!writePending()) return 0;
        if (count < epptr() - pptr()) {
            std::memcpy(pptr(), data, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        return write(data, static_cast<std::size_t>(count)) ? count : 0;
    }

    int sync() override {
        if (!writePending()) return -1;
        if (std::fflush(file_) != 0) return noteError();
        return 0;
    }

    // Only the positions that the scene writer uses: the current one, and absolute ones.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override {
        if ((which & std::ios_base::out) == 0 || direction == std::ios_base::end)
            return pos_type(off_type(-1));
        const off_type current = position_ + (pptr() - pbase());
        if (direction == std::ios_base::cur && offset == 0) return pos_type(current);
        const off_type target = direction == std::ios_base::beg ? offset : current + offset;
        if (target < 0 || !writePending()) return pos_type(off_type(-1));
        if (!seekFile(file_, target)) {
            noteError();
            return pos_type(off_type(-1));
        }
        position_ = target;
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

  private:
    void resetPutArea() { setp(storage_.data(), storage_.data() + storage_.size()); }

    int noteError() {
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
        return -1;
    }

    bool write(const char* data, std::size_t count) {
        if (error_ != 0) return false;
        errno = 0;
        if (std::fwrite(data, 1, count, file_) != count) {
            noteError();
            return false;
        }
        position_ += static_cast<off_type>(count);
        return true;
    }

    // Writes what the put area holds and empties it.
    bool writePending() {
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        resetPutArea();
        return pending == 0 ? error_ == 0 : write(storage_.data(), pending);
    }

    std::FILE* file_;
    std::vector<char> storage_;
    off_type position_ = 0;
    int error_ = 0;
};

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::open() {
    const fs::path target(target_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && file_ == nullptr && error == EEXIST; ++attempt) {
        const std::string candidate = (folder / ("." + name + "." + randomHex() + ".tmp")).string();
        file_ = createNewFile(candidate, error);
        if (file_ != nullptr) temporaryPath_ = candidate;
    }
    if (file_ == nullptr) return fail(systemMessage(error));
    // Unbuffered: the stream buffer below gathers the bytes, and every system write error reaches it.
    std::setvbuf(file_, nullptr, _IONBF, 0);

    // The replacement keeps the access rights of the file it replaces (a private file stays private).
    std::error_code code;
    const fs::file_status existing = fs::status(target, code);
    if (!code && fs::is_regular_file(existing)) {
        fs::permissions(temporaryPath_, existing.permissions(), fs::perm_options::replace, code);
        if (code) return fail(code.message());
    }
    buffer_ = std::make_unique<Buffer>(file_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

std::ostream& ReplacementFile::stream() { return *stream_; }

std::string ReplacementFile::writeError() const {
    return buffer_ && buffer_->error() != 0 ? systemMessage(buffer_->error()) : std::string();
}

bool ReplacementFile::commit() {
    if (file_ == nullptr || !stream_) return fail(error_.empty() ? "not open" : error_);
    stream_->flush();
    if (buffer_->error() != 0) return fail(systemMessage(buffer_->error()));
    if (!stream_->good()) return fail("the data could not be written");
    errno = 0;
    if (!syncFile(file_)) return fail(systemMessage(errno != 0 ? errno : EIO));
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) return fail(systemMessage(errno != 0 ? errno : EIO));
    std::error_code code;
    fs::rename(temporaryPath_, target_, code);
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
        fs::remove(temporaryPath_, ignored);
        temporaryPath_.clear();
    }
}

}  // namespace vrktool
