// Owner and Ref: how Python objects refer into C++ records without ever dangling.
#ifndef VRK_PYTHON_OWNER_H
#define VRK_PYTHON_OWNER_H

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vrk/vrk.h"

namespace vrkpy {

namespace py = pybind11;

/// The root of a tree of records that Python objects refer into: a scene, a task, or one record made
/// in Python. Every object the module hands out (a record, a list, a numpy view) holds a shared
/// reference to its owner, so the owner lives as long as any of them.
///
/// Lists handed out as numpy views are never freed while the owner lives: when such a list is
/// replaced or its record removed, its storage moves to `retired` instead, so a view that outlives
/// the change still reads memory that is there (it then shows the old values).
///
/// Work that runs without the GIL (reading into, writing out) marks the owner busy; changes made from
/// Python meanwhile are refused with RuntimeError instead of racing with that work.
struct Owner {
    virtual ~Owner() = default;

    /// The first element of every list handed out as a numpy view.
    std::unordered_set<const void*> exported;
    std::vector<std::shared_ptr<void>> retired;
    /// Operations reading the records without the GIL, and whether one changing them runs.
    int readers = 0;
    bool changing = false;

    /// Throws unless the records may be changed now (called with the GIL held).
    void checkChangeable() const {
        if (readers > 0 || changing) {
            throw std::runtime_error("the records are being read or written by another thread");
        }
    }

    /// Empties `list`, keeping its storage alive when a numpy view may point into it.
    template <class List>
    void release(List& list) {
        if (list.data() != nullptr && exported.erase(list.data()) > 0) {
            retired.push_back(std::make_shared<List>(std::move(list)));
        }
        List().swap(list);
    }

    void releaseMesh(vrk::FMesh& mesh) {
        release(mesh.Vectors1);
        release(mesh.Vectors2);
        release(mesh.Vectors3);
        release(mesh.Values1);
        release(mesh.Vectors2D);
        release(mesh.Values2);
    }

    /// Before a record of type T is destroyed or overwritten: lists of it that Python may view.
    template <class T>
    void releaseRecord(T& record) {
        if constexpr (std::is_same_v<T, vrk::FMesh>) releaseMesh(record);
    }
};

/// An owner holding one value: a scene, a task, or a record made in Python.
template <class T>
struct ValueOwner : Owner {
    T value;
    ValueOwner() = default;
    explicit ValueOwner(T initial) : value(std::move(initial)) {}
};

/// A live reference to a record somewhere below an owner. It finds its record anew on every use (a
/// list element by its position), so a record that was removed is reported as IndexError rather
/// than read after it was freed.
/// How many steps a reference may lie below its owner. Each step is one call when the record is
/// located, so an unbounded chain (a node tree nested thousands deep, built from Python) would run
/// out of stack; past this a RecursionError is raised instead. About 1,050 levels of a node tree,
/// more than the scene reader reads from a file.
constexpr int kMaxRefDepth = 2100;

[[noreturn]] inline void raiseTooDeep() {
    PyErr_SetString(PyExc_RecursionError, "the record lies too deep below its scene to be reached from Python");
    throw py::error_already_set();
}

template <class T>
struct Ref {
    std::shared_ptr<Owner> owner;
    std::function<T*()> locate;
    int depth = 0;

    /// A reference to a new record of its own, made from `value`.
    static Ref standalone(T value = T()) {
        auto holder = std::make_shared<ValueOwner<T>>(std::move(value));
        T* record = &holder->value;
        return Ref{holder, [record] { return record; }, 0};
    }

    T& get() const {
        T* record = locate();
        if (record == nullptr) throw py::index_error("the record is no longer in its list");
        return *record;
    }

    /// The record's member `member`, as a reference of its own.
    template <class U>
    Ref<U> member(U T::*field) const {
        if (depth >= kMaxRefDepth) raiseTooDeep();
        auto parent = locate;
        return Ref<U>{owner,
                      [parent, field]() -> U* {
                          T* record = parent();
                          return record != nullptr ? &(record->*field) : nullptr;
                      },
                      depth + 1};
    }
};

/// Element `index` of the list `list`, located by its position on each use.
template <class T>
Ref<T> elementOf(const Ref<std::vector<T>>& list, std::size_t index) {
    if (list.depth >= kMaxRefDepth) raiseTooDeep();
    auto parent = list.locate;
    return Ref<T>{list.owner,
                  [parent, index]() -> T* {
                      std::vector<T>* elements = parent();
                      return elements != nullptr && index < elements->size() ? &(*elements)[index] : nullptr;
                  },
                  list.depth + 1};
}

/// Marks `owner` read by work running without the GIL for the guard's lifetime (made and destroyed
/// with the GIL held).
class ReadingGuard {
  public:
    explicit ReadingGuard(Owner& owner) : owner_(owner) {
        if (owner_.changing) throw std::runtime_error("the records are being changed by another thread");
        ++owner_.readers;
    }
    ~ReadingGuard() { --owner_.readers; }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

  private:
    Owner& owner_;
};

/// Marks `owner` changed by work running without the GIL for the guard's lifetime.
class ChangingGuard {
  public:
    explicit ChangingGuard(Owner& owner) : owner_(owner) {
        owner_.checkChangeable();
        owner_.changing = true;
    }
    ~ChangingGuard() { owner_.changing = false; }
    ChangingGuard(const ChangingGuard&) = delete;
    ChangingGuard& operator=(const ChangingGuard&) = delete;

  private:
    Owner& owner_;
};

}  // namespace vrkpy

#endif  // VRK_PYTHON_OWNER_H
