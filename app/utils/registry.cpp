/*
 * Keeps the type-to-object map in a function-local static, built on first use.
 */
#include "utils/registry.h"

std::unordered_map<std::type_index, QPointer<QObject>>& Registry::entries() {
    static std::unordered_map<std::type_index, QPointer<QObject>> map;
    return map;
}
