#include "vrk/format/FSceneNode.h"

#include <utility>

namespace vrk {
namespace {

// A node's own fields without its subtree.
FSceneNode shallowCopy(const FSceneNode& node) {
    FSceneNode copy;
    copy.Transform = node.Transform;
    copy.Indices = node.Indices;
    return copy;
}

// Copies the subtrees below `source` into `target` (which holds no children yet), level by level:
// each pair on the list is a node whose children still need copying. A child's address stays valid
// because its parent's list is complete before the child is put on the list.
void copyChildren(const FSceneNode& source, FSceneNode& target) {
    std::vector<std::pair<const FSceneNode*, FSceneNode*>> pending{{&source, &target}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->Children.reserve(from->Children.size());
        for (const FSceneNode& child : from->Children) to->Children.push_back(shallowCopy(child));
        for (std::size_t i = 0; i < from->Children.size(); ++i) {
            if (!from->Children[i].Children.empty()) pending.emplace_back(&from->Children[i], &to->Children[i]);
        }
    }
}

// Takes the whole subtree out of `children` and destroys it node by node: a node is destroyed only
// once its own children have been moved out, so no destructor reaches further than one level.
void destroyTree(std::vector<FSceneNode>&& children) {
    std::vector<FSceneNode> pending = std::move(children);
    while (!pending.empty()) {
        FSceneNode last = std::move(pending.back());
        pending.pop_back();
        for (FSceneNode& child : last.Children) pending.push_back(std::move(child));
        last.Children.clear();
    }
}

}  // namespace

FSceneNode::FSceneNode(const FSceneNode& other) : Transform(other.Transform), Indices(other.Indices) {
    copyChildren(other, *this);
}

FSceneNode& FSceneNode::operator=(const FSceneNode& other) {
    if (this != &other) {
        FSceneNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FSceneNode& FSceneNode::operator=(FSceneNode&& other) noexcept {
    if (this != &other) {
        // `other` may lie inside this node's own subtree: take it out before the old subtree goes.
        std::vector<FSceneNode> oldChildren = std::move(Children);
        Transform = other.Transform;
        Indices = std::move(other.Indices);
        Children = std::move(other.Children);
        destroyTree(std::move(oldChildren));
    }
    return *this;
}

FSceneNode::~FSceneNode() {
    if (!Children.empty()) destroyTree(std::move(Children));
}

}  // namespace vrk
