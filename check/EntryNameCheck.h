// EntryNameCheck: the checks of a package's entry names that need no bytes but the name (an absolute
// name, one that climbs out with "..", one that comes twice), made on a thread of their own a batch
// at a time while the walk reads on: the set of millions of names is far larger than the processor's
// caches, and each lookup in it waits on memory.
#ifndef VRK_CHECK_ENTRYNAMECHECK_H
#define VRK_CHECK_ENTRYNAMECHECK_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vrk/check/CheckReport.h"
#include "vrk/check/EntryNameSet.h"

namespace vrk {

class EntryNameCheck {
  public:
    /// A problem a name has, with the `tag` given with the name (the caller's, to place it in the
    /// report).
    struct Finding {
        std::uint64_t tag;
        CheckProblem problem;
    };
    /// What checking names `firstName`, `firstName + 1`, ... (counted from 0 in the order added) found:
    /// where each is held in `names()` (a repeated name: where its first copy is), and the problems,
    /// in the order of the names.
    struct Checked {
        std::uint64_t firstName = 0;
        std::vector<EntryNameSet::Position> positions;
        std::vector<Finding> findings;
    };

    /// Starts the thread, which makes room for `names` names of `bytes` bytes in all first.
    EntryNameCheck(std::size_t names, std::size_t bytes);
    /// Waits for the batch being checked.
    ~EntryNameCheck();
    EntryNameCheck(const EntryNameCheck&) = delete;
    EntryNameCheck& operator=(const EntryNameCheck&) = delete;

    /// Adds the name of an entry (at most 65535 bytes; `utf8`: its header's UTF-8 flag; `offset`: its
    /// local header's in the package). When that fills a batch, the batch goes to the thread, and the
    /// batch before it, checked, is put in `checked`; returns whether it was.
    bool add(std::string_view name, bool utf8, std::uint64_t offset, std::uint64_t tag, Checked& checked);
    /// Checks every name added that is not checked yet and puts what was not handed out yet in
    /// `checked`. Names may be added after.
    void flush(Checked& checked);
    /// The names held, in the order first added; only between `flush` and the next `add`.
    const EntryNameSet& names() const { return names_; }

  private:
    struct Batch {
        std::uint64_t firstName = 0;
        std::string bytes;  // the names one after another
        struct Name {
            std::uint64_t offset;
            std::uint64_t tag;
            std::uint32_t start;  // in `bytes`
            std::uint16_t length;
            bool utf8;
        };
        std::vector<Name> names;
        std::vector<std::uint64_t> hashes;
        Checked checked;
    };
    static constexpr std::size_t kBatchNames = 4096;

    void run();
    void check(Batch& batch);
    // Waits until the thread holds no batch; returns the batch it checked last (if any) in `checked`.
    bool takeChecked(Checked& checked);

    EntryNameSet names_;
    std::size_t reserveNames_;
    std::size_t reserveBytes_;
    // On cache lines of their own: the walk writes to one while the thread writes to the other.
    alignas(64) Batch filling_;  // the walk's
    std::uint64_t added_ = 0;
    alignas(64) Batch working_;  // the thread's while `busy_`
    alignas(64) std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;
    bool workingChecked_ = false;  // `working_` holds a checked batch not handed out yet
    bool stop_ = false;
    std::exception_ptr failure_;  // what checking `working_` threw, for the walk
    std::thread thread_;          // last: starts once the members it uses are made
};

}  // namespace vrk

#endif  // VRK_CHECK_ENTRYNAMECHECK_H
