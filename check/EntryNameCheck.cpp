/*
 * Collects entry names into batches on the caller's thread and checks full batches on a second
 * thread, against one set that both use in turn. `busy_` says whose turn it is: while it is true
 * the thread owns `working_` and `names_`, and the caller touches just `filling_`. A full batch is
 * swapped into `working_` once the one before it is done, so results come back a batch late, in
 * the order of adding. `flush` waits for the thread and checks the remainder itself.
 */
#include "vrk/check/EntryNameCheck.h"

#include <exception>
#include <utility>

#include "vrk/check/EntryName.h"
#include "vrk/check/ZipStructure.h"

namespace vrk {
namespace {

CheckProblem nameProblem(CheckSeverity severity, std::string name, bool utf8, std::string message,
                         std::uint64_t offset) {
    CheckProblem found;
    found.severity = severity;
    found.code = "name";
    // As the report takes a name whose header was read last (an empty name has no text).
    if (!name.empty()) {
        // Decoded before `name` is moved into `entry` below, which leaves its contents
        // unspecified.
        found.entryText = entryNameText(name, utf8);
        found.entryUtf8 = utf8;
    }
    found.entry = std::move(name);
    found.message = std::move(message);
    found.base = CheckOffsetBase::Package;
    found.offset = offset;
    return found;
}

}  // namespace

// `busy_` starts true though there is no batch yet: the thread is making room in `names_`, and the
// first `takeChecked` must wait for that.
EntryNameCheck::EntryNameCheck(std::size_t names, std::size_t bytes)
    : reserveNames_(names), reserveBytes_(bytes), busy_(true), thread_([this] { run(); }) {
    filling_.names.reserve(kBatchNames);
}

EntryNameCheck::~EntryNameCheck() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EntryNameCheck::run() {
    // The table's memory (tens of mebibytes for millions of names) is cleared here, beside the walk.
    std::exception_ptr reserveFailure;
    try {
        names_.reserve(reserveNames_, reserveBytes_);
    } catch (...) {
        reserveFailure = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // A failed reservation is kept like a failed check and reaches the caller at its next
    // `takeChecked`.
    failure_ = reserveFailure;
    for (;;) {
        // The first pass, right after the reservation, finds no names and just clears `busy_`.
        if (busy_ && !workingChecked_ && !working_.names.empty()) {
            // Checking runs unlocked: `busy_` keeps the caller off `working_` and `names_`, and
            // the destructor can still set `stop_`.
            lock.unlock();
            // A failed allocation is the walk's to handle, as if the names were checked there.
            std::exception_ptr failure;
            try {
                check(working_);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure) failure_ = failure;
            workingChecked_ = true;
        }
        busy_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return stop_ || busy_; });
        if (stop_) return;
    }
}

bool EntryNameCheck::takeChecked(Checked& checked) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    if (!workingChecked_) return false;
    workingChecked_ = false;
    checked = std::move(working_.checked);
    return true;
}

// The 4096th name hands over the first batch and returns false, as nothing was checked before it;
// the 8192nd returns true with the results of names 0 to 4095.
bool EntryNameCheck::add(std::string_view name, bool utf8, std::uint64_t offset, std::uint64_t tag,
                         Checked& checked) {
    // `start` fits 32 bits: 4096 names of at most 65535 bytes take less than 2^28 bytes.
    filling_.names.push_back({offset, tag, static_cast<std::uint32_t>(filling_.bytes.size()),
                              static_cast<std::uint16_t>(name.size()), utf8});
    filling_.bytes.append(name.data(), name.size());
    ++added_;
    if (filling_.names.size() < kBatchNames) return false;
    const bool got = takeChecked(checked);
    // Needs no lock because `takeChecked` left the thread idle; setting `busy_` under the mutex
    // then makes the swapped batch visible to it.
    std::swap(filling_, working_);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        busy_ = true;
    }
    changed_.notify_all();
    filling_.names.clear();
    filling_.bytes.clear();
    filling_.firstName = added_;
    return got;
}

void EntryNameCheck::flush(Checked& checked) {
    checked = Checked();
    const bool got = takeChecked(checked);
    // The thread is idle: the rest is checked here.
    check(filling_);
    if (!got) {
        checked = std::move(filling_.checked);
    } else {
        // The thread's batch holds the earlier names, so the rest goes after it and `firstName`
        // stays that of the thread's batch.
        checked.positions.insert(checked.positions.end(), filling_.checked.positions.begin(),
                                 filling_.checked.positions.end());
        for (Finding& finding : filling_.checked.findings) checked.findings.push_back(std::move(finding));
    }
    filling_.names.clear();
    filling_.bytes.clear();
    filling_.firstName = added_;
}

void EntryNameCheck::check(Batch& batch) {
    Checked& checked = batch.checked;
    checked.firstName = batch.firstName;
    checked.positions.clear();
    checked.findings.clear();
    const auto nameAt = [&batch](const Batch::Name& name) {
        return std::string_view(batch.bytes.data() + name.start, name.length);
    };
    batch.hashes.resize(batch.names.size());
    for (std::size_t i = 0; i < batch.names.size(); ++i)
        batch.hashes[i] = EntryNameSet::hashOf(nameAt(batch.names[i]));
    // The table's slot of a name a few on is loaded while this one is looked up.
    constexpr std::size_t kPrefetchDistance = 8;
    for (std::size_t i = 0; i < batch.names.size() && i < kPrefetchDistance; ++i)
        names_.prefetch(batch.hashes[i]);
    for (std::size_t i = 0; i < batch.names.size(); ++i) {
        // Name 0 asks for the slot of name 8, name 1 for that of name 9; the first eight were
        // asked for above.
        if (i + kPrefetchDistance < batch.names.size()) names_.prefetch(batch.hashes[i + kPrefetchDistance]);
        const Batch::Name& entry = batch.names[i];
        const std::string_view name = nameAt(entry);
        // Most names are plain: the name as a string only for a problem.
        const NameRisk risk = nameRisk(name);
        if (risk != NameRisk::None) {
            checked.findings.push_back(
                {entry.tag,
                 nameProblem(CheckSeverity::Warning, std::string(name), entry.utf8,
                             risk == NameRisk::Absolute ? "is an absolute name"
                                                        : "climbs out of the package's folder with \"..\"",
                             entry.offset)});
        }
        const auto held = names_.insert(name, batch.hashes[i]);
        if (!held.second) {
            CheckProblem duplicate = nameProblem(CheckSeverity::Error, std::string(name), entry.utf8,
                                                 "appears more than once in the package", entry.offset);
            duplicate.code = "duplicate";
            checked.findings.push_back({entry.tag, std::move(duplicate)});
        }
        // One position for each name, repeated or not, so `positions[i]` belongs to name
        // `firstName + i`.
        checked.positions.push_back(held.first);
    }
}

}  // namespace vrk
