#ifndef VANTOREL_TOOLS_SIMULATOR_JOURNAL_H
#define VANTOREL_TOOLS_SIMULATOR_JOURNAL_H

#include <Poco/JSON/Object.h>

#include <fstream>
#include <mutex>
#include <string>

namespace kestrova_sim {

/// The record of what the simulator received: one compact JSON object per line in
/// journal.jsonl, written and flushed as each exchange ends. Callers must have removed
/// secrets from a record before appending it. Thread-safe.
class Journal {
  public:
    /// Opens (truncates) the journal file; throws std::runtime_error when it cannot.
    explicit Journal(const std::string& path);

    /// Numbers the record ("seq", from 1) and appends it as one line.
    void append(Poco::JSON::Object::Ptr record);

    /// The whole journal so far, as JSON lines.
    std::string contents() const;

  private:
    mutable std::mutex mutex_;
    std::string path_;
    std::ofstream file_;
    long long sequence_ = 0;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_JOURNAL_H
