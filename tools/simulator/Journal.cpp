/*
 * Appends numbered JSON records to a file and reads the whole file back through a separate stream;
 * append flushes before it releases the shared mutex, so contents sees whole lines up to the last
 * finished append.
 */
#include "Journal.h"

#include <sstream>
#include <stdexcept>

namespace kestrova_sim {

Journal::Journal(const std::string& path) : path_(path), file_(path, std::ios::binary | std::ios::trunc) {
    if (!file_) throw std::runtime_error("cannot write the journal " + path);
}

void Journal::append(Poco::JSON::Object::Ptr record) {
    std::lock_guard<std::mutex> lock(mutex_);
    record->set("seq", ++sequence_);
    std::ostringstream line;
    record->stringify(line);
    file_ << line.str() << '\n';
    file_.flush();
}

std::string Journal::contents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace kestrova_sim
