/*
 * Walks two scene-node trees in step, last child first, through a stack of node pairs, and stops
 * at the first pair that differs.
 */
#include "vrk/format/RecordFields.h"

#include <utility>

namespace vrk {

template <>
bool fieldsEqual<FSceneNode>(const FSceneNode& a, const FSceneNode& b) {
    std::vector<std::pair<const FSceneNode*, const FSceneNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        // Taken by value, since `pop_back` destroys the pair it came from.
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!fieldsEqual(x->Transform, y->Transform) || x->Indices != y->Indices ||
            x->Children.size() != y->Children.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x->Children.size(); ++i) pending.emplace_back(&x->Children[i], &y->Children[i]);
    }
    return true;
}

}  // namespace vrk
