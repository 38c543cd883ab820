#include "RecordJson.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "vrk/format/RecordFields.h"

namespace vrktool {
namespace {

using vrk::IsRecord;
using vrk::RecordFields;

// Records made of floats only: one line each, written in one step (they make up most of a scene).
template <class Record>
constexpr bool kFloatRecord =
    std::is_same<Record, vrk::FVector>::value || std::is_same<Record, vrk::FVector2D>::value ||
    std::is_same<Record, vrk::FQuaternion>::value || std::is_same<Record, vrk::FLinearColor>::value;
// Other small records that stay on one line.
template <class Record>
constexpr bool kCompactRecord = std::is_same<Record, vrk::FTransform>::value;

template <class Value>
struct IsList : std::false_type {};
template <class Element>
struct IsList<std::vector<Element>> : std::true_type {};

template <class Value>
void write(JsonWriter& json, const Value& value);

template <class Record>
void writeRecord(JsonWriter& json, const Record& record) {
    if constexpr (kFloatRecord<Record>) {
        std::apply(
            [&](const auto&... field) {
                json.floatObject({{field.name, record.*(field.member)}...});
            },
            RecordFields<Record>::list);
    } else {
        json.beginObject(kCompactRecord<Record>);
        vrk::visitFields(record, [&](const char* name, const auto& field) {
            json.key(name);
            write(json, field);
        });
        json.endObject();
    }
}

template <class Element>
void writeList(JsonWriter& json, const std::vector<Element>& elements) {
    // Node indices are short and belong together: one line.
    json.beginArray(std::is_same<Element, std::int32_t>::value);
    for (const Element& element : elements) write(json, element);
    json.endArray();
}

// A property's entries: an object keyed by the entry names.
void writeEntries(JsonWriter& json, const std::map<std::u16string, std::uint32_t>& entries) {
    json.beginObject();
    for (const auto& entry : entries) {
        json.key(entry.first);
        json.value(entry.second);
    }
    json.endObject();
}

// A node's own fields and the opening of its children's array.
void openSceneNode(JsonWriter& json, const vrk::FSceneNode& node) {
    json.beginObject();
    json.key("Transform");
    write(json, node.Transform);
    json.key("Indices");
    write(json, node.Indices);
    json.key("Children");
    json.beginArray();
}

void closeSceneNode(JsonWriter& json) {
    json.endArray();
    json.endObject();
}

// The same members as the field list gives, depth first, with the path from the root on a list of
// its own rather than on the call stack, so a tree of any depth is written.
void writeSceneTree(JsonWriter& json, const vrk::FSceneNode& root) {
    struct Pending {
        const vrk::FSceneNode* node;
        std::size_t nextChild;
    };
    openSceneNode(json, root);
    std::vector<Pending> path{{&root, 0}};
    while (!path.empty()) {
        Pending& top = path.back();
        if (top.nextChild == top.node->Children.size()) {
            closeSceneNode(json);
            path.pop_back();
            continue;
        }
        const vrk::FSceneNode& child = top.node->Children[top.nextChild++];
        openSceneNode(json, child);
        path.push_back({&child, 0});
    }
}

template <class Value>
void write(JsonWriter& json, const Value& value) {
    if constexpr (std::is_same<Value, vrk::FSceneNode>::value) {
        writeSceneTree(json, value);
    } else if constexpr (IsRecord<Value>::value) {
        writeRecord(json, value);
    } else if constexpr (std::is_array<Value>::value) {
        json.bytesValue(std::string_view(value, sizeof(value)));  // a magic: four bytes
    } else if constexpr (std::is_same<Value, std::map<std::u16string, std::uint32_t>>::value) {
        writeEntries(json, value);
    } else if constexpr (IsList<Value>::value) {
        writeList(json, value);
    } else {
        json.value(value);
    }
}

}  // namespace

void writeSceneJson(JsonWriter& json, const vrk::FCRScene& scene) { write(json, scene); }

void writeTaskJson(JsonWriter& json, const vrk::FCRTask& task) { write(json, task); }

}  // namespace vrktool
