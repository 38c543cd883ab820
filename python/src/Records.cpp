/*
 * Makes the Python classes for scene and task records and for lists of them, each wrapping a Ref
 * that locates its record anew when used. Reading a record or list field gives a deeper Ref under
 * the same owner, while numbers, text, maps and index lists are copied. Setters convert the Python
 * value first, then ask the owner whether changes are allowed, and only then touch the record.
 * Mesh arrays go out as numpy views of the mesh's own storage; the owner notes them, so replacing
 * or removing a mesh retires that storage instead of freeing it.
 */
#include "Records.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Text.h"

namespace vrkpy {

using namespace vrk;

namespace {

// Which C++ types are records (bound as classes of Ref<T>), and which are lists of them.
template <class T>
struct IsRecord : std::false_type {};
// The trait decides how addField treats a field. A record type missing from this list would take
// the copying branch and end in py::cast, which has no class for it, because only Ref<T> is
// registered with pybind11.
#define VRK_PYTHON_RECORD(T) \
    template <>              \
    struct IsRecord<T> : std::true_type {};
VRK_PYTHON_RECORD(FVector)
VRK_PYTHON_RECORD(FVector2D)
VRK_PYTHON_RECORD(FQuaternion)
VRK_PYTHON_RECORD(FLinearColor)
VRK_PYTHON_RECORD(FTransform)
VRK_PYTHON_RECORD(FHeader)
VRK_PYTHON_RECORD(FMesh)
VRK_PYTHON_RECORD(FMaterial)
VRK_PYTHON_RECORD(FModel)
VRK_PYTHON_RECORD(FProperty)
VRK_PYTHON_RECORD(FSceneNode)
VRK_PYTHON_RECORD(FLightPoint)
VRK_PYTHON_RECORD(FLightSpot)
VRK_PYTHON_RECORD(FLightDirect)
VRK_PYTHON_RECORD(FAuxiliaryLightPoint)
VRK_PYTHON_RECORD(FAuxiliaryLightSpot)
VRK_PYTHON_RECORD(FMeshLight)
VRK_PYTHON_RECORD(FRectangleLight)
VRK_PYTHON_RECORD(FCRScene)
VRK_PYTHON_RECORD(FTaskHeader)
VRK_PYTHON_RECORD(FCamera)
VRK_PYTHON_RECORD(FCRTask)
#undef VRK_PYTHON_RECORD

template <class T>
struct IsRecordList : std::false_type {};
// Inherits the answer for the element type: std::vector<FMesh> counts as a record list,
// std::vector<std::int32_t> does not, so node indices are copied as a plain Python list.
template <class T>
struct IsRecordList<std::vector<T>> : IsRecord<T> {};

std::string typeName(py::handle object) { return py::str(py::type::of(object).attr("__name__")); }

// The floats of a short sequence (a tuple, a list, a numpy row) for the small value records.
template <std::size_t N>
std::array<float, N> floatsOf(py::handle object, const char* what) {
    // Text is refused explicitly because a str is a sequence too, and "123" would pass the length
    // test for three floats. The length is asked last, since py::len raises for an object that has
    // none.
    if (!py::isinstance<py::sequence>(object) || py::isinstance<py::str>(object) || py::len(object) != N) {
        throw py::type_error(std::string("expected ") + what + " or a sequence of " + std::to_string(N) +
                             " numbers, got " + typeName(object));
    }
    std::array<float, N> values{};
    py::sequence items = py::reinterpret_borrow<py::sequence>(object);
    for (std::size_t i = 0; i < N; ++i) values[i] = items[i].cast<float>();
    return values;
}

/// A copy of the record that `object` stands for: an object of the record's class, or for the small
/// value records a sequence of their floats (FVector (X, Y, Z), FVector2D (X, Y), FLinearColor
/// (R, G, B, A), FQuaternion (X, Y, Z, W) as its constructor takes them).
template <class T>
T valueFrom(py::handle object) {
    // get() raises IndexError when the record has left its list. Returning by value copies the
    // record, so storing it elsewhere never links the two places.
    if (py::isinstance<Ref<T>>(object)) return object.cast<const Ref<T>&>().get();
    if constexpr (std::is_same_v<T, FVector>) {
        const auto f = floatsOf<3>(object, "FVector");
        return FVector(f[0], f[1], f[2]);
    } else if constexpr (std::is_same_v<T, FVector2D>) {
        const auto f = floatsOf<2>(object, "FVector2D");
        return FVector2D(f[0], f[1]);
    } else if constexpr (std::is_same_v<T, FLinearColor>) {
        const auto f = floatsOf<4>(object, "FLinearColor");
        return FLinearColor(f[0], f[1], f[2], f[3]);
    } else if constexpr (std::is_same_v<T, FQuaternion>) {
        const auto f = floatsOf<4>(object, "FQuaternion");
        return FQuaternion(f[0], f[1], f[2], f[3]);
    } else {
        // Reached for the larger records, which have no sequence form. The name in the message is
        // read from the registered Python class, so it matches what the user sees.
        throw py::type_error("expected " + std::string(py::str(py::type::of<Ref<T>>().attr("__name__"))) +
                             ", got " + typeName(object));
    }
}

// Plain fields: numbers, flags, text, the property map and the node indices, copied both ways.
template <class U>
py::object plainToPython(const U& value) {
    if constexpr (std::is_same_v<U, std::u16string>) {
        return textToPython(value);
    } else if constexpr (std::is_same_v<U, std::map<std::u16string, std::uint32_t>>) {
        py::dict entries;
        for (const auto& [key, number] : value) entries[textToPython(key)] = number;
        return std::move(entries);
    } else if constexpr (std::is_same_v<U, std::vector<std::int32_t>>) {
        // The list is created at its final length with empty slots, so the loop has to fill each
        // of them before the list is handed out.
        py::list indices(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) indices[i] = value[i];
        return std::move(indices);
    } else {
        return py::cast(value);
    }
}

// The reverse of plainToPython. Values that do not fit the C++ type leave here as exceptions, and
// the setter in addField turns a cast_error into a TypeError naming the field.
template <class U>
U plainFromPython(py::handle object) {
    if constexpr (std::is_same_v<U, std::u16string>) {
        return textFromPython(object);
    } else if constexpr (std::is_same_v<U, std::map<std::u16string, std::uint32_t>>) {
        U entries;
        for (auto item : py::reinterpret_borrow<py::dict>(object)) {
            // Assigning through the key means that if two Python keys convert to the same text,
            // the later one wins.
            entries[textFromPython(item.first)] = item.second.cast<std::uint32_t>();
        }
        return entries;
    } else if constexpr (std::is_same_v<U, std::vector<std::int32_t>>) {
        U indices;
        for (auto item : py::reinterpret_borrow<py::iterable>(object)) indices.push_back(item.cast<std::int32_t>());
        return indices;
    } else if constexpr (std::is_same_v<U, bool>) {
        // pybind11's own conversion would also take None as False and other objects by their truth
        // value. Demanding a real bool makes Flag = 1 a TypeError.
        if (!PyBool_Check(object.ptr())) throw py::type_error("expected bool, got " + typeName(object));
        return object.cast<bool>();
    } else {
        return object.cast<U>();
    }
}

// Builds a complete separate vector before anything is stored, so an item that fails to convert
// leaves the target list as it was. It also makes it possible to assign or extend a list from
// itself.
template <class E>
std::vector<E> listFrom(py::handle object) {
    std::vector<E> values;
    for (auto item : py::reinterpret_borrow<py::iterable>(object)) values.push_back(valueFrom<E>(item));
    return values;
}

// Replaces `target` by `value` after releasing what Python may still view of it.
template <class U>
void replaceRecord(Owner& owner, U& target, U value) {
    // The release must reach each mesh in a list, as the assignment below destroys or overwrites
    // them all. releaseRecord acts on FMesh alone, so a new record type that contains meshes would
    // need its own case in Owner.
    if constexpr (IsRecordList<U>::value) {
        for (auto& element : target) owner.releaseRecord(element);
    } else {
        owner.releaseRecord(target);
    }
    // By now the arrays that numpy may view have moved to the owner's retired list, so this frees
    // only storage no view points into.
    target = std::move(value);
}

/// Adds attribute `name` for the field `field` of T: a live reference for a record or a list of
/// records, a copy for anything else; assigning copies the value in. `declared` may belong to a base of
/// T (the fields a light shares with its auxiliary twin).
template <class T, class Holder, class U>
void addField(py::class_<Ref<T>>& cls, const char* name, U Holder::*declared, const char* doc) {
    static_assert(std::is_base_of<Holder, T>::value, "a field of T or of one of its bases");
    // A pointer to a member of a base converts implicitly to one of the derived class. The
    // conversion is needed because Ref<T>::member takes a member of T itself, while the light
    // fields are declared in a shared base.
    U T::*field = declared;
    if constexpr (IsRecord<U>::value || IsRecordList<U>::value) {
        cls.def_property(
            name, [field](const Ref<T>& self) { self.get(); return self.member(field); },
            [field](const Ref<T>& self, py::handle object) {
                // The value is converted in full before the target is looked at. Conversion can
                // run Python code, such as a generator, and that code may change the scene or let
                // another thread start reading it. It also makes node.Children =
                // node.Children[0].Children work, because the source is copied before the old
                // children are destroyed.
                U value;
                if constexpr (IsRecordList<U>::value) {
                    value = listFrom<typename U::value_type>(object);
                } else {
                    value = valueFrom<U>(object);
                }
                // Checked after the conversion and directly before the write. No Python code runs
                // between the two, so the answer still holds when the record is replaced.
                self.owner->checkChangeable();
                replaceRecord(*self.owner, self.get().*field, std::move(value));
            },
            doc);
    } else {
        cls.def_property(
            name, [field](const Ref<T>& self) { return plainToPython(self.get().*field); },
            [field, name](const Ref<T>& self, py::handle object) {
                U value;
                // pybind11 would report a cast_error as RuntimeError. Translating it gives the
                // TypeError Python users expect, with the field name and the offending value; the
                // TypeError from the bool check passes through untouched.
                try {
                    value = plainFromPython<U>(object);
                } catch (const py::cast_error&) {
                    throw py::type_error(std::string(name) + " cannot take " + py::repr(object).cast<std::string>() +
                                         " (a value of the wrong type or out of its range)");
                }
                self.owner->checkChangeable();
                // The record is located only now, so a record removed while the value was being
                // converted gives IndexError and not a write to freed memory.
                self.get().*field = std::move(value);
            },
            doc);
    }
}

/// The four magic bytes of a header as bytes.
template <class T>
void addMagic(py::class_<Ref<T>>& cls, const char* doc) {
    // The length is passed explicitly because Magic is four raw bytes without a terminator. A zero
    // byte among them is kept as data.
    cls.def_property(
        "Magic", [](const Ref<T>& self) { return py::bytes(self.get().Magic, 4); },
        [](const Ref<T>& self, py::bytes magic) {
            const std::string bytes = magic;
            // The size is tested before the copy: a shorter string would make memcpy read past its
            // end. Any four bytes are accepted; whether they name a known file kind is a question
            // for isVaild.
            if (bytes.size() != 4) throw py::value_error("Magic is exactly 4 bytes");
            self.owner->checkChangeable();
            std::memcpy(self.get().Magic, bytes.data(), 4);
        },
        doc);
}

/// Makes the class of record T: a default-constructing __init__ that also takes any field as a
/// keyword, copying (copy.copy and copy.deepcopy give an independent record).
template <class T>
py::class_<Ref<T>> recordClass(py::module_& module, const char* name, const char* doc) {
    py::class_<Ref<T>> cls(module, name, doc);
    cls.def(py::init([](py::kwargs fields) {
                Ref<T> record = Ref<T>::standalone();
                // This Python object is a second handle on the same owner, so setting attributes
                // on it fills the record that is returned. Keywords thereby pass the same setters
                // and checks as later assignments, and an unknown name raises AttributeError.
                // FVector(X=1) sets X and leaves Y and Z at their defaults.
                py::object self = py::cast(record);
                for (auto item : fields) py::setattr(self, item.first, item.second);
                return record;
            }),
            "A new record with the library's defaults; keywords set fields by name.");
    // The copy gets an owner of its own, with separate busy marks and exported arrays. It can be
    // changed while the original is being read by another thread, and it does not keep the
    // original scene alive.
    auto copy = [](const Ref<T>& self) { return Ref<T>::standalone(self.get()); };
    cls.def("copy", copy, "An independent copy of the record (lists and text copied deeply).");
    cls.def("__copy__", copy);
    // The memo argument can be ignored because records hold C++ values and no Python objects, so
    // there is nothing whose identity deepcopy would have to track.
    cls.def("__deepcopy__", [copy](const Ref<T>& self, py::handle) { return copy(self); });
    return cls;
}

// The fields a point light shares with its auxiliary twin, in stream order.
template <class T>
void addPointLightFields(py::class_<Ref<T>>& cls) {
    // The member pointers name the shared base FLightPointFields, so one function serves both
    // classes. T comes from the class passed in, and the static_assert in addField rejects a class
    // that lacks this base.
    addField(cls, "Vector", &FLightPointFields::Vector, "FVector");
    addField(cls, "Flag1", &FLightPointFields::Flag1, "bool (version 2)");
    addField(cls, "Color", &FLightPointFields::Color, "FLinearColor");
    addField(cls, "Value1", &FLightPointFields::Value1, "float");
    addField(cls, "Value2", &FLightPointFields::Value2, "float");
    addField(cls, "Name", &FLightPointFields::Name, "str");
    addField(cls, "Value3", &FLightPointFields::Value3, "float (version 2)");
}

// The fields a spot light shares with its auxiliary twin, in stream order.
template <class T>
void addSpotLightFields(py::class_<Ref<T>>& cls) {
    // Works like addPointLightFields with FLightSpotFields as the base. Fields that only one of
    // the two spot lights has are added by the caller afterwards.
    addField(cls, "Vector1", &FLightSpotFields::Vector1, "FVector");
    addField(cls, "Vector2", &FLightSpotFields::Vector2, "FVector");
    addField(cls, "Flag1", &FLightSpotFields::Flag1, "bool (version 2)");
    addField(cls, "Value1", &FLightSpotFields::Value1, "float");
    addField(cls, "Value2", &FLightSpotFields::Value2, "float");
    addField(cls, "Color", &FLightSpotFields::Color, "FLinearColor");
    addField(cls, "Value3", &FLightSpotFields::Value3, "float");
    addField(cls, "Value4", &FLightSpotFields::Value4, "float");
    addField(cls, "Name", &FLightSpotFields::Name, "str");
    addField(cls, "Value5", &FLightSpotFields::Value5, "float (version 2)");
}

// Follows Python's rule that negative indices count from the end. With 5 elements, -1 becomes 4,
// while -6 becomes -1 and raises IndexError, as does 5. An empty list rejects every index.
std::size_t listIndex(std::ptrdiff_t index, std::size_t size) {
    const std::ptrdiff_t position = index < 0 ? index + static_cast<std::ptrdiff_t>(size) : index;
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(size)) throw py::index_error("list index out of range");
    return static_cast<std::size_t>(position);
}

/// The list class of records E: a mutable sequence whose elements are live references by position.
/// Storing copies the record in; removing a mesh keeps its viewed arrays alive (see Owner).
template <class E>
void listClass(py::module_& module, const char* name) {
    using List = std::vector<E>;
    py::class_<Ref<List>> cls(module, name,
                              "A list of records inside a scene or task. Elements are live references "
                              "by position; storing a record (append, item assignment) copies it in.");
    cls.def("__len__", [](const Ref<List>& self) { return self.get().size(); });
    // The index is resolved against the present size, so a reference obtained with -1 keeps the
    // fixed position. After an append it still shows the element that was last before, not the new
    // one.
    cls.def("__getitem__", [](const Ref<List>& self, std::ptrdiff_t index) {
        return elementOf(self, listIndex(index, self.get().size()));
    });
    cls.def("__getitem__", [](const Ref<List>& self, py::slice slice) {
        std::size_t start = 0, stop = 0, step = 0, count = 0;
        if (!slice.compute(self.get().size(), &start, &stop, &step, &count)) throw py::error_already_set();
        py::list elements;
        // A negative step arrives as a huge unsigned number, and the sum wraps round to the right
        // position. For [::-1] on 5 elements, start is 4 and step is the largest size_t, so i = 1
        // gives 3 and i = 4 gives 0.
        for (std::size_t i = 0; i < count; ++i) elements.append(elementOf(self, start + i * step));
        // The result is an ordinary Python list of live references: changing an element changes
        // the scene, but appending to or deleting from the slice does not.
        return elements;
    });
    cls.def("__setitem__", [](const Ref<List>& self, std::ptrdiff_t index, py::handle object) {
        // Converted before the list is located, because the conversion may run Python code that
        // changes the list. The index is then tested against the size at the moment of writing.
        E value = valueFrom<E>(object);
        self.owner->checkChangeable();
        List& list = self.get();
        replaceRecord(*self.owner, list[listIndex(index, list.size())], std::move(value));
    });
    cls.def("__delitem__", [](const Ref<List>& self, std::ptrdiff_t index) {
        self.owner->checkChangeable();
        List& list = self.get();
        const std::size_t position = listIndex(index, list.size());
        // Must come before erase, which moves the following records down over this one and would
        // free arrays that numpy still views. References to later positions shift with it: one
        // made for position 3 now shows what was element 4.
        self.owner->releaseRecord(list[position]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    });
    cls.def(
        "append",
        [](const Ref<List>& self, py::handle object) {
            // The record is copied out first, so appending an element of the same list is fine
            // even when push_back has to move the list to new storage.
            E value = valueFrom<E>(object);
            self.owner->checkChangeable();
            List& list = self.get();
            // Growing may move all the records. References cope because they go by position, and
            // numpy views cope as long as FMesh is moved and not copied, since a moved vector
            // keeps its address and its entry in the owner's exported set.
            list.push_back(std::move(value));
            return elementOf(self, list.size() - 1);
        },
        "Appends a copy of the record; returns the new element.");
    cls.def(
        "insert",
        [](const Ref<List>& self, std::ptrdiff_t index, py::handle object) {
            E value = valueFrom<E>(object);
            self.owner->checkChangeable();
            List& list = self.get();
            // Out-of-range positions are clamped, as in Python's own list.insert, and not refused.
            // With 3 elements, -1 gives 2 (before the last), 10 gives 3 (at the end) and -10 gives
            // -7, which becomes 0.
            std::ptrdiff_t position = index < 0 ? index + static_cast<std::ptrdiff_t>(list.size()) : index;
            position = std::max<std::ptrdiff_t>(0, std::min<std::ptrdiff_t>(position, list.size()));
            list.insert(list.begin() + position, std::move(value));
        },
        "Inserts a copy of the record before position `index`.");
    cls.def(
        "extend",
        [](const Ref<List>& self, py::handle objects) {
            // All items are converted before the first is added, so a bad item adds nothing.
            // list.extend(list) ends for the same reason: the source is read completely before the
            // list grows.
            List values = listFrom<E>(objects);
            self.owner->checkChangeable();
            List& list = self.get();
            for (E& value : values) list.push_back(std::move(value));
        },
        "Appends a copy of every record of an iterable.");
    cls.def(
        "clear",
        [](const Ref<List>& self) {
            self.owner->checkChangeable();
            // Goes through replaceRecord and not the vector's clear(), so viewed mesh arrays are
            // retired first. References to former elements raise IndexError until the list has an
            // element at their position again.
            replaceRecord(*self.owner, self.get(), List());
        },
        "Removes every element.");
    cls.def("__iter__", [](const Ref<List>& self) {
        // The references are gathered up front, so appending inside a for loop does not prolong
        // it. They still go by position: deleting element 0 during the loop makes the remaining
        // references show the next element along, and the last one raises IndexError when used.
        py::list elements;
        for (std::size_t i = 0; i < self.get().size(); ++i) elements.append(elementOf(self, i));
        return py::iter(elements);
    });
    cls.def("__repr__", [name](const Ref<List>& self) {
        return std::string("<vrk.") + name + " of " + std::to_string(self.get().size()) + ">";
    });
}

// Mesh lists as numpy arrays over the mesh's own storage.
template <class Scalar, class Element>
py::array meshListView(const Ref<FMesh>& mesh, std::vector<Element> FMesh::*field, std::size_t columns) {
    // numpy reads the records as rows of Scalar, so an element must divide evenly into them. The
    // caller's column count has to match the element's layout; this assertion does not compare the
    // two.
    static_assert(sizeof(Element) % sizeof(Scalar) == 0, "elements are whole numbers of scalars");
    std::vector<Element>& list = mesh.get().*field;
    std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(list.size())};
    std::vector<py::ssize_t> strides{static_cast<py::ssize_t>(sizeof(Element))};
    // With columns the array is two-dimensional, otherwise one-dimensional. For 100 elements of 12
    // bytes and 3 float columns the shape is (100, 3) and the strides are (12, 4): 12 bytes to the
    // next row, 4 to the next number.
    if (columns > 0) {
        shape.push_back(static_cast<py::ssize_t>(columns));
        strides.push_back(static_cast<py::ssize_t>(sizeof(Scalar)));
    }
    // An empty array is separate from the mesh. Values assigned to the mesh later do not appear in
    // it; the attribute has to be read again.
    if (list.empty()) return py::array_t<Scalar>(shape, strides);  // no storage to share yet
    // Without this entry, Owner::release would free the storage on the next assignment while the
    // view still points into it. Viewing the same list twice adds one entry, which is enough
    // because the storage is retired once.
    mesh.owner->exported.insert(list.data());
    // The view's base keeps the owner (and with it the list's storage) alive.
    auto* keep = new std::shared_ptr<Owner>(mesh.owner);
    // Passing a base also makes pybind11 wrap the memory as it is; without one it would copy the
    // data, and writes from numpy would not reach the mesh. The capsule's deleter drops this share
    // of the owner when the last array using it goes.
    py::capsule base(keep, [](void* pointer) { delete static_cast<std::shared_ptr<Owner>*>(pointer); });
    return py::array_t<Scalar>(shape, strides, reinterpret_cast<Scalar*>(list.data()), base);
}

template <class Scalar, class Element>
void assignMeshList(const Ref<FMesh>& mesh, std::vector<Element> FMesh::*field, std::size_t columns,
                    const char* name, py::handle object) {
    // c_style guarantees rows packed one after another, which the single memcpy below needs, so a
    // transposed or strided input is first copied into that order. forcecast accepts other number
    // types even where precision is lost: 1.7 given for a uint32 list is stored as 1.
    auto array = py::array_t<Scalar, py::array::c_style | py::array::forcecast>::ensure(object);
    if (!array) throw py::type_error(std::string(name) + " takes an array of numbers");
    // For 3 columns (0, 3) is accepted and empties the list, while a plain empty array of shape
    // (0,) is refused, as is (n, 4). Lists without columns take one dimension only.
    const bool shaped = columns > 0 ? array.ndim() == 2 && array.shape(1) == static_cast<py::ssize_t>(columns)
                                    : array.ndim() == 1;
    if (!shaped) {
        throw py::value_error(std::string(name) + " takes an array of shape " +
                              (columns > 0 ? "(n, " + std::to_string(columns) + ")" : std::string("(n,)")));
    }
    mesh.owner->checkChangeable();
    std::vector<Element>& list = mesh.get().*field;
    const std::size_t count = static_cast<std::size_t>(array.shape(0));
    // The input may be a view of this very list, passed on by ensure without a copy. Filling a
    // separate vector first means the numbers are read before the old storage is given up.
    std::vector<Element> values(count);
    if (count > 0) std::memcpy(static_cast<void*>(values.data()), array.data(), count * sizeof(Element));
    // Release comes before the move, since the assignment alone would free the old storage.
    // Existing views therefore keep the old numbers, and only a new read of the attribute shows
    // the assigned ones.
    mesh.owner->release(list);
    list = std::move(values);
}

template <class Scalar, class Element>
void addMeshList(py::class_<Ref<FMesh>>& cls, const char* name, std::vector<Element> FMesh::*field,
                 std::size_t columns, const char* doc) {
    // Scalar is named by the caller because numpy needs the number type inside an element, for
    // example float for a list of FVector. Element is deduced from the member pointer.
    cls.def_property(
        name, [field, columns](const Ref<FMesh>& self) { return meshListView<Scalar>(self, field, columns); },
        [field, columns, name](const Ref<FMesh>& self, py::handle object) {
            assignMeshList<Scalar>(self, field, columns, name, object);
        },
        doc);
}

std::string floats(std::initializer_list<float> values) {
    std::string text;
    // Each float is widened to a Python float before it is printed, so the text shows the exact
    // 32-bit value held: 0.1 appears as 0.10000000149011612, and 0.5 as 0.5.
    for (float value : values) text += (text.empty() ? "" : ", ") + std::string(py::repr(py::float_(value)));
    return text;
}

void bindValueRecords(py::module_& m) {
    auto vector = recordClass<FVector>(m, "FVector", "A 3D vector (X, Y, Z), 32-bit floats.");
    // This adds a second constructor beside the keyword one from recordClass. FVector(1, 2, 3)
    // fails to match the keyword-only form and arrives here, while FVector(X=1) uses the first;
    // FVector(1, 2) matches neither and raises TypeError.
    vector.def(py::init([](float x, float y, float z) { return Ref<FVector>::standalone(FVector(x, y, z)); }),
               py::arg("X"), py::arg("Y"), py::arg("Z"));
    addField(vector, "X", &FVector::X, "float");
    addField(vector, "Y", &FVector::Y, "float");
    addField(vector, "Z", &FVector::Z, "float");
    vector.def("__repr__", [](const Ref<FVector>& v) {
        const FVector& x = v.get();
        return "FVector(" + floats({x.X, x.Y, x.Z}) + ")";
    });
    // Lets a vector be unpacked, as in x, y, z = v, or passed to tuple(). The numbers are copied
    // when iteration starts, so later changes to the vector do not show in it.
    vector.def("__iter__", [](const Ref<FVector>& v) {
        const FVector& x = v.get();
        return py::iter(py::make_tuple(x.X, x.Y, x.Z));
    });

    auto vector2 = recordClass<FVector2D>(m, "FVector2D", "A 2D vector (X, Y), 32-bit floats.");
    vector2.def(py::init([](float x, float y) { return Ref<FVector2D>::standalone(FVector2D(x, y)); }),
                py::arg("X"), py::arg("Y"));
    addField(vector2, "X", &FVector2D::X, "float");
    addField(vector2, "Y", &FVector2D::Y, "float");
    vector2.def("__repr__", [](const Ref<FVector2D>& v) {
        return "FVector2D(" + floats({v.get().X, v.get().Y}) + ")";
    });
    vector2.def("__iter__", [](const Ref<FVector2D>& v) { return py::iter(py::make_tuple(v.get().X, v.get().Y)); });

    auto quaternion = recordClass<FQuaternion>(
        m, "FQuaternion", "A rotation quaternion; the default is the identity (W 1). Constructed from X, Y, Z, W.");
    quaternion.def(py::init([](float x, float y, float z, float w) {
                       return Ref<FQuaternion>::standalone(FQuaternion(x, y, z, w));
                   }),
                   py::arg("X"), py::arg("Y"), py::arg("Z"), py::arg("W"));
    addField(quaternion, "W", &FQuaternion::W, "float");
    addField(quaternion, "X", &FQuaternion::X, "float");
    addField(quaternion, "Y", &FQuaternion::Y, "float");
    addField(quaternion, "Z", &FQuaternion::Z, "float");
    // The parts are labelled because the order matters: the constructor and the sequence form take
    // W last. The text can be evaluated again, since the labels are the constructor's keywords.
    quaternion.def("__repr__", [](const Ref<FQuaternion>& q) {
        const FQuaternion& x = q.get();
        return "FQuaternion(X=" + floats({x.X}) + ", Y=" + floats({x.Y}) + ", Z=" + floats({x.Z}) +
               ", W=" + floats({x.W}) + ")";
    });

    auto color = recordClass<FLinearColor>(m, "FLinearColor", "A colour (R, G, B, A), 32-bit floats; default all 0.");
    color.def(py::init([](float r, float g, float b, float a) {
                  return Ref<FLinearColor>::standalone(FLinearColor(r, g, b, a));
              }),
              py::arg("R"), py::arg("G"), py::arg("B"), py::arg("A"));
    addField(color, "R", &FLinearColor::R, "float");
    addField(color, "G", &FLinearColor::G, "float");
    addField(color, "B", &FLinearColor::B, "float");
    addField(color, "A", &FLinearColor::A, "float");
    color.def("__repr__", [](const Ref<FLinearColor>& c) {
        const FLinearColor& x = c.get();
        return "FLinearColor(" + floats({x.R, x.G, x.B, x.A}) + ")";
    });

    auto transform = recordClass<FTransform>(
        m, "FTransform", "Translation, Scale and Rotation. The default has a zero Scale and the identity rotation.");
    addField(transform, "Translation", &FTransform::Translation, "FVector");
    addField(transform, "Scale", &FTransform::Scale, "FVector");
    addField(transform, "Rotation", &FTransform::Rotation, "FQuaternion");
    transform.def(
        "toVRKMatrix",
        [](const Ref<FTransform>& t) {
            const CMatrix4<float> matrix = t.get().toVRKMatrix();
            // A fresh array is filled and returned, so editing the matrix in Python leaves the
            // transform unchanged. The copy takes the 16 floats in the order the matrix stores
            // them, and numpy reads them row by row.
            py::array_t<float> result({4, 4});
            std::memcpy(result.mutable_data(), matrix.Data(), sizeof(float) * 16);
            return result;
        },
        "The whole transform as a (4, 4) float32 matrix, row-vector form: a point p is transformed as "
        "(p, 1) @ M; the translation is in the last row.");
    transform.def(
        "getMatrix3",
        [](const Ref<FTransform>& t) {
            const FMatrix3 matrix = t.get().getMatrix3();
            py::array_t<float> result({3, 3});
            // Copied element by element through matrix(r, c), so the result is right whatever
            // order FMatrix3 uses for its storage.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) result.mutable_at(r, c) = matrix(r, c);
            }
            return result;
        },
        "The scaled rotation as a (3, 3) float32 matrix (the upper left block of toVRKMatrix).");
}

void bindSceneRecords(py::module_& m) {
    auto header = recordClass<FHeader>(m, "FHeader", "The scene file header: magic, version and section places.");
    addMagic(header, "bytes: the file kind, b'zcrm' for a scene");
    // The header setters check only that a number fits the C++ field, not that it makes sense. A
    // Version outside the documented range can be stored here without an error.
    addField(header, "Version", &FHeader::Version, "int: format version 1 to 6; decides the record layouts");
    addField(header, "Reserved", &FHeader::Reserved, "int: carried through unchanged");
    addField(header, "SceneNodeOffset", &FHeader::SceneNodeOffset, "int");
    addField(header, "SceneNodeSize", &FHeader::SceneNodeSize, "int");
    addField(header, "ModelOffset", &FHeader::ModelOffset, "int");
    addField(header, "ModelSize", &FHeader::ModelSize, "int");
    addField(header, "LightOffset", &FHeader::LightOffset, "int");
    addField(header, "LightSize", &FHeader::LightSize, "int");
    addField(header, "GeometryOffset", &FHeader::GeometryOffset, "int");
    addField(header, "GeometrySize", &FHeader::GeometrySize, "int");
    addField(header, "MaterialOffset", &FHeader::MaterialOffset, "int");
    addField(header, "MaterialSize", &FHeader::MaterialSize, "int");
    addField(header, "PropertyOffset", &FHeader::PropertyOffset, "int");
    addField(header, "PropertySize", &FHeader::PropertySize, "int");
    header.def("isVaild", [](const Ref<FHeader>& h) { return h.get().isVaild(); },
               "True when the magic is b'zcrm' (nothing else is looked at).");

    auto mesh = recordClass<FMesh>(
        m, "FMesh",
        "One mesh. Its lists are numpy arrays over the mesh's own memory: reading gives a view (writing "
        "into it changes the mesh; it keeps the scene alive), assigning an array replaces the list with "
        "one copy (any dtype that converts).");
    // A view allows changing numbers in place but not the length: adding a vertex means assigning
    // a whole new array. The column count 3 must agree with FVector, and 0 below stands for a
    // one-dimensional list.
    addMeshList<float>(mesh, "Vectors1", &FMesh::Vectors1, 3, "(n, 3) float32 view");
    addMeshList<float>(mesh, "Vectors2", &FMesh::Vectors2, 3, "(n, 3) float32 view");
    addMeshList<float>(mesh, "Vectors3", &FMesh::Vectors3, 3, "(n, 3) float32 view");
    addMeshList<std::uint32_t>(mesh, "Values1", &FMesh::Values1, 0, "(n,) uint32 view");
    addMeshList<float>(mesh, "Vectors2D", &FMesh::Vectors2D, 2, "(n, 2) float32 view");
    addMeshList<std::uint32_t>(mesh, "Values2", &FMesh::Values2, 0, "(n,) uint32 view");
    addField(mesh, "MaterialIndex", &FMesh::MaterialIndex,
             "int: the material's position; 0-based (-1 none) after reading, 1-based (0 none) for writing");
    addField(mesh, "Flag", &FMesh::Flag, "bool (files of version 2 and later)");

    auto material = recordClass<FMaterial>(m, "FMaterial", "A material: names, maps and shading values.");
    addField(material, "HashName", &FMaterial::HashName, "bool: Name takes part in hash_code");
    addField(material, "Name", &FMaterial::Name, "str");
    addField(material, "Category", &FMaterial::Category, "str");
    addField(material, "DiffuseMap", &FMaterial::DiffuseMap, "str");
    addField(material, "NormalMap", &FMaterial::NormalMap, "str");
    addField(material, "Color", &FMaterial::Color, "FLinearColor");
    addField(material, "Value1", &FMaterial::Value1, "float");
    addField(material, "Rotation", &FMaterial::Rotation, "float");
    addField(material, "Vector2D1", &FMaterial::Vector2D1, "FVector2D");
    addField(material, "Vector2D2", &FMaterial::Vector2D2, "FVector2D");
    addField(material, "Value2", &FMaterial::Value2, "float");
    addField(material, "Vector2D3", &FMaterial::Vector2D3, "FVector2D");
    addField(material, "Vector2D4", &FMaterial::Vector2D4, "FVector2D");
    addField(material, "Shininess", &FMaterial::Shininess, "float");
    addField(material, "Metal", &FMaterial::Metal, "float");
    addField(material, "Specular", &FMaterial::Specular, "float");
    addField(material, "NormalIntensity", &FMaterial::NormalIntensity, "float");
    addField(material, "Value3", &FMaterial::Value3, "float");
    addField(material, "Value4", &FMaterial::Value4, "float");
    addField(material, "Value5", &FMaterial::Value5, "float");
    addField(material, "Value6", &FMaterial::Value6, "float");
    addField(material, "Value7", &FMaterial::Value7, "float");
    addField(material, "Value8", &FMaterial::Value8, "float (default 1.0)");
    addField(material, "HasExtra", &FMaterial::HasExtra, "bool: Extra1 and Extra2 are stored (version 6)");
    addField(material, "Extra1", &FMaterial::Extra1, "str");
    addField(material, "Extra2", &FMaterial::Extra2, "str");
    material.def("hash_code", [](const Ref<FMaterial>& x) { return x.get().hash_code(); },
                 "The 64-bit hash the material optimizer groups materials by.");

    auto model = recordClass<FModel>(m, "FModel", "A named model placement.");
    addField(model, "Name", &FModel::Name, "str");
    addField(model, "Transform", &FModel::Transform, "FTransform");

    auto property = recordClass<FProperty>(m, "FProperty", "A named property: entries and transforms.");
    addField(property, "Name", &FProperty::Name, "str");
    // Because reading gives a copy, property.Entries["a"] = 1 changes only that temporary dict.
    // Read it, change it and assign it back; node indices work the same way.
    addField(property, "Entries", &FProperty::Entries, "dict[str, int]: a copy; assign a dict to change it");
    addField(property, "Transforms", &FProperty::Transforms, "FTransformList");

    auto node = recordClass<FSceneNode>(m, "FSceneNode", "A node of the scene tree: transform, indices, children.");
    addField(node, "Transform", &FSceneNode::Transform, "FTransform");
    addField(node, "Indices", &FSceneNode::Indices,
             "list[int]: a copy; 0-based (-1 none) after reading, 1-based for writing");
    // Children contain nodes again, so each level adds two steps to a reference: one for the list
    // and one for the element. kMaxRefDepth bounds how deep Python can follow them.
    addField(node, "Children", &FSceneNode::Children, "FSceneNodeList");

    auto point = recordClass<FLightPoint>(m, "FLightPoint", "A point light.");
    // Adds the shared fields first; Flag2 and the auxiliary light's Value4 belong to one class
    // each and are therefore added separately.
    addPointLightFields(point);
    addField(point, "Flag2", &FLightPoint::Flag2, "bool (version 2)");

    auto auxPoint = recordClass<FAuxiliaryLightPoint>(m, "FAuxiliaryLightPoint", "An auxiliary point light.");
    addPointLightFields(auxPoint);
    addField(auxPoint, "Value4", &FAuxiliaryLightPoint::Value4, "float: stored as a byte, read as 2.0 or 1.0");

    auto spot = recordClass<FLightSpot>(m, "FLightSpot", "A spot light.");
    addSpotLightFields(spot);
    addField(spot, "Flag2", &FLightSpot::Flag2, "bool (version 2)");

    auto auxSpot = recordClass<FAuxiliaryLightSpot>(m, "FAuxiliaryLightSpot", "An auxiliary spot light.");
    addSpotLightFields(auxSpot);
    addField(auxSpot, "Value6", &FAuxiliaryLightSpot::Value6, "float: stored as a byte, read as 2.0 or 1.0");

    auto direct = recordClass<FLightDirect>(m, "FLightDirect", "A directional light.");
    addField(direct, "Vector", &FLightDirect::Vector, "FVector");
    addField(direct, "Color", &FLightDirect::Color, "FLinearColor");
    addField(direct, "Value1", &FLightDirect::Value1, "float");
    addField(direct, "Value2", &FLightDirect::Value2, "float");

    auto meshLight = recordClass<FMeshLight>(m, "FMeshLight", "A line or mesh light.");
    addField(meshLight, "Index", &FMeshLight::Index,
             "int: 0-based after reading (wrapping as unsigned 32-bit), 1-based for writing");
    addField(meshLight, "Transform", &FMeshLight::Transform, "FTransform");
    addField(meshLight, "Flag1", &FMeshLight::Flag1, "bool (version 4; default True)");
    addField(meshLight, "Color", &FMeshLight::Color, "FLinearColor");
    addField(meshLight, "Value1", &FMeshLight::Value1, "float");
    addField(meshLight, "Value2", &FMeshLight::Value2, "float");
    addField(meshLight, "Flag2", &FMeshLight::Flag2, "bool");
    addField(meshLight, "Flag3", &FMeshLight::Flag3, "bool");

    auto rect = recordClass<FRectangleLight>(m, "FRectangleLight", "A rectangle light.");
    addField(rect, "Vector2D", &FRectangleLight::Vector2D, "FVector2D");
    addField(rect, "Transform", &FRectangleLight::Transform, "FTransform");
    addField(rect, "Flag1", &FRectangleLight::Flag1, "bool (version 4; default True)");
    addField(rect, "Color", &FRectangleLight::Color, "FLinearColor");
    addField(rect, "Value1", &FRectangleLight::Value1, "float");
    addField(rect, "Value2", &FRectangleLight::Value2, "float");
    addField(rect, "Flag2", &FRectangleLight::Flag2, "bool");
    addField(rect, "Flag3", &FRectangleLight::Flag3, "bool");

    // The list classes can follow the records whose fields return them, because pybind11 looks up
    // the class when the attribute is read. Each must still be registered before Python first uses
    // such a field.
    listClass<FTransform>(m, "FTransformList");
    listClass<FSceneNode>(m, "FSceneNodeList");
    listClass<FMesh>(m, "FMeshList");
    listClass<FModel>(m, "FModelList");
    listClass<FMaterial>(m, "FMaterialList");
    listClass<FLightPoint>(m, "FLightPointList");
    listClass<FLightSpot>(m, "FLightSpotList");
    listClass<FLightDirect>(m, "FLightDirectList");
    listClass<FAuxiliaryLightPoint>(m, "FAuxiliaryLightPointList");
    listClass<FAuxiliaryLightSpot>(m, "FAuxiliaryLightSpotList");
    // Registered once although two scene fields use it, LightLines and LightMeshes. Both have the
    // same C++ list type, and pybind11 refuses to register a type twice.
    listClass<FMeshLight>(m, "FMeshLightList");
    listClass<FRectangleLight>(m, "FRectangleLightList");
    listClass<FProperty>(m, "FPropertyList");

    auto scene = recordClass<FCRScene>(
        m, "FCRScene",
        "A whole scene: header, meshes, models, the node tree, materials, eight light lists, properties. "
        "A scene read from a file holds 0-based indices; one built for writing holds them 1-based "
        "(see raise_indices_for_writing).");
    addField(scene, "Header", &FCRScene::Header, "FHeader");
    // Assigning Meshes as a whole goes through replaceRecord, which retires the viewed arrays of
    // all the old meshes before they are destroyed. The other lists pass the same way, but
    // releaseRecord has nothing to do for their elements.
    addField(scene, "Meshes", &FCRScene::Meshes, "FMeshList");
    addField(scene, "Models", &FCRScene::Models, "FModelList");
    addField(scene, "SceneRoot", &FCRScene::SceneRoot, "FSceneNode: the root of the node tree");
    addField(scene, "Materials", &FCRScene::Materials, "FMaterialList");
    addField(scene, "LightPoints", &FCRScene::LightPoints, "FLightPointList");
    addField(scene, "LightSpots", &FCRScene::LightSpots, "FLightSpotList");
    addField(scene, "LightDirects", &FCRScene::LightDirects, "FLightDirectList");
    addField(scene, "AuxLightPoints", &FCRScene::AuxLightPoints, "FAuxiliaryLightPointList");
    addField(scene, "AuxLightSpots", &FCRScene::AuxLightSpots, "FAuxiliaryLightSpotList");
    addField(scene, "LightLines", &FCRScene::LightLines, "FMeshLightList: line lights");
    addField(scene, "LightMeshes", &FCRScene::LightMeshes, "FMeshLightList: mesh lights");
    addField(scene, "LightRects", &FCRScene::LightRects, "FRectangleLightList");
    addField(scene, "Properties", &FCRScene::Properties, "FPropertyList");
}

// Tasks use the same helpers as scenes, so ownership, copying and busy checks work alike. A task
// read from Python is the root of its own owner and shares nothing with a scene.
void bindTaskRecords(py::module_& m) {
    auto header = recordClass<FTaskHeader>(m, "FTaskHeader", "The task file header: magic and version.");
    addMagic(header, "bytes: b'zcrt' for a task file");
    addField(header, "Version", &FTaskHeader::Version, "int: decides the camera layout");
    header.def("isVaild", [](const Ref<FTaskHeader>& h) { return h.get().isVaild(); },
               "True when the magic is b'zcrt'.");

    auto camera = recordClass<FCamera>(m, "FCamera", "A camera of a task: three vectors, a flag and the resolution.");
    addField(camera, "Vector1", &FCamera::Vector1, "FVector");
    addField(camera, "Vector2", &FCamera::Vector2, "FVector");
    addField(camera, "Vector3", &FCamera::Vector3, "FVector");
    addField(camera, "Flag", &FCamera::Flag, "bool (version 2; default True)");
    addField(camera, "Value1", &FCamera::Value1, "float");
    addField(camera, "resolution_x", &FCamera::resolution_x, "int: image width in pixels");
    addField(camera, "resolution_y", &FCamera::resolution_y, "int: image height in pixels");
    // The list class must exist before Cameras is read from Python; the camera class comes first
    // so that its elements can be handed out.
    listClass<FCamera>(m, "FCameraList");

    auto task = recordClass<FCRTask>(m, "FCRTask", "A task file: header and cameras.");
    addField(task, "Header", &FCRTask::Header, "FTaskHeader");
    addField(task, "Cameras", &FCRTask::Cameras, "FCameraList");
}

}  // namespace

// The groups have no base classes in common, so they do not depend on one another at registration.
// A type added to one group must not be registered again in another.
void bindRecords(py::module_& module) {
    bindValueRecords(module);
    bindSceneRecords(module);
    bindTaskRecords(module);
}

py::object sceneObject(std::shared_ptr<ValueOwner<FCRScene>> owner) {
    // The address is taken before the owner is moved away on the next line. It stays valid because
    // the value lives inside the heap object that the shared pointer manages, and moving the
    // pointer does not move that object.
    FCRScene* scene = &owner->value;
    // The lambda holds a plain pointer, so the Ref's owner member alone keeps the scene alive.
    // Depth 0 marks the root from which member and elementOf count their steps.
    return py::cast(Ref<FCRScene>{std::move(owner), [scene] { return scene; }, 0});
}

// Does for a task what sceneObject does for a scene: the Python object takes over the caller's
// share of the owner, and no camera is copied.
py::object taskObject(std::shared_ptr<ValueOwner<FCRTask>> owner) {
    FCRTask* task = &owner->value;
    return py::cast(Ref<FCRTask>{std::move(owner), [task] { return task; }, 0});
}

}  // namespace vrkpy
