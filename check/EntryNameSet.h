// EntryNameSet: the names of a package's entries, each held once, one after another in one buffer,
// with a hash set over them: what finds a repeated name among millions of entries for a few bytes
// each, without an allocation per name.
#ifndef VRK_CHECK_ENTRYNAMESET_H
#define VRK_CHECK_ENTRYNAMESET_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrk {

class EntryNameSet {
  public:
    /// Where a name is held; names are never moved out of the set, so a position stays valid.
    using Position = std::uint32_t;

    /// The most bytes the names can take (their lengths included): positions are 32-bit.
    static constexpr std::uint64_t kMostBytes = 0xFFFFFFF0u;
    /// What holding one more name of `length` bytes costs, in bytes of memory (on average).
    static constexpr std::uint64_t cost(std::size_t length) {
        return length + kLengthBytes + 2 * sizeof(Slot);
    }

    /// The bytes of the names' buffer one name of `length` bytes takes (`bytes()` grows by it).
    static constexpr std::uint64_t heldBytes(std::size_t length) { return length + kLengthBytes; }

    /// Makes room for `names` names of `bytes` bytes in all.
    void reserve(std::size_t names, std::size_t bytes);
    /// Adds `name` (at most 65535 bytes) unless an equal one is held; returns where it is held and
    /// whether it was added.
    std::pair<Position, bool> insert(std::string_view name) { return insert(name, hashOf(name)); }
    /// As `insert`, with the name's `hashOf` computed before.
    std::pair<Position, bool> insert(std::string_view name, std::uint64_t hash);
    std::string_view at(Position position) const;
    /// Starts loading the part of the hash table where `name` would be, for an `insert` of it a
    /// little later: the table is far larger than the processor's caches.
    void prefetch(std::string_view name) const { prefetch(hashOf(name)); }
    /// As `prefetch`, by the name's `hashOf`.
    void prefetch(std::uint64_t hash) const;
    static std::uint64_t hashOf(std::string_view name);
    std::uint64_t bytes() const { return names_.size(); }

    /// Calls `visit` with each name held, in the order they were added.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (std::size_t position = 0; position < names_.size();) {
            const std::string_view name = at(static_cast<Position>(position));
            visit(name);
            position += kLengthBytes + name.size();
        }
    }

  private:
    static constexpr std::size_t kLengthBytes = 2;
    // A taken slot: the name's position plus one in the low half, the high half of its hash above
    // (most probes then end without looking at a name); 0 for a free slot.
    using Slot = std::uint64_t;
    void grow();
    std::size_t slotOf(std::string_view name, std::uint64_t hash) const;

    std::string names_;        // each name: its length (2 bytes, little-endian), then its bytes
    std::vector<Slot> slots_;  // open addressing
    std::size_t count_ = 0;
};

}  // namespace vrk

#endif  // VRK_CHECK_ENTRYNAMESET_H
