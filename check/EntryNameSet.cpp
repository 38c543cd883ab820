/*
 * Appends names to one buffer and finds them through a table of 64-bit slots with linear probing.
 * The table's size is a power of two, so masking the hash gives the first slot to try, and the
 * high hash bits kept in a slot rule out most other names without reading the buffer. Nothing is
 * removed, so a probe can stop at the first free slot.
 */
#include "vrk/check/EntryNameSet.h"

#include <algorithm>
#include <functional>

namespace vrk {

void EntryNameSet::reserve(std::size_t names, std::size_t bytes) {
    names_.reserve(bytes + kLengthBytes * names);
    if (count_ == 0) {
        // Nothing to move: the table is made at its size at once.
        std::size_t size = std::max<std::size_t>(slots_.size(), 16);
        while (size < 2 * names) size *= 2;
        // For 1000 names the size doubles from 16 up to 2048, the first power of two not below
        // 2000.
        if (size != slots_.size()) slots_.assign(size, 0);
        return;
    }
    while (slots_.size() < 2 * names) grow();
}

// The view points into the buffer: an `insert` that reallocates it leaves the view dangling, while
// the position stays good.
std::string_view EntryNameSet::at(Position position) const {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(names_.data()) + position;
    const std::size_t length = bytes[0] | (std::size_t(bytes[1]) << 8);
    return std::string_view(names_.data() + position + kLengthBytes, length);
}

std::uint64_t EntryNameSet::hashOf(std::string_view name) { return std::hash<std::string_view>()(name); }

void EntryNameSet::prefetch(std::uint64_t hash) const {
    if (slots_.empty()) return;
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
#else
    (void)hash;
#endif
}

// The slot holding `name` (whose hash is `hash`), or the free slot where it belongs.
std::size_t EntryNameSet::slotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000u;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const Slot taken = slots_[slot];
        if (taken == 0) return slot;
        if ((taken & 0xFFFFFFFF00000000u) == tag && at(static_cast<Position>(taken) - 1) == name) return slot;
    }
}

// The ninth name makes a table of 16 slots grow to 32, since 2 * 9 exceeds 16.
std::pair<EntryNameSet::Position, bool> EntryNameSet::insert(std::string_view name, std::uint64_t hash) {
    // At most half the slots are taken: probes stay short.
    if (2 * (count_ + 1) > slots_.size()) grow();
    const std::size_t slot = slotOf(name, hash);
    if (slots_[slot] != 0) return {static_cast<Position>(slots_[slot]) - 1, false};
    const Position position = static_cast<Position>(names_.size());
    names_.push_back(static_cast<char>(name.size() & 0xFF));
    names_.push_back(static_cast<char>((name.size() >> 8) & 0xFF));
    names_.append(name.data(), name.size());
    slots_[slot] = (hash & 0xFFFFFFFF00000000u) | (Slot(position) + 1);
    ++count_;
    return {position, true};
}

void EntryNameSet::grow() {
    // The larger table is allocated before anything changes, so a failed allocation leaves the set
    // as it was.
    std::vector<Slot> old(slots_.empty() ? 0 : slots_.size() * 2);
    old.swap(slots_);
    if (slots_.empty()) slots_.assign(16, 0);
    for (const Slot taken : old) {
        // The slot's value stays the same, but its new place needs the hash's low bits, which are
        // not stored: the name is hashed again.
        if (taken != 0)
            slots_[slotOf(at(static_cast<Position>(taken) - 1),
                          hashOf(at(static_cast<Position>(taken) - 1)))] = taken;
    }
}

}  // namespace vrk
