#pragma once
// Lookup of long-lived state holders and page controllers by type. A page registers its controller
// for its lifetime; the app root registers the three providers. Entries vanish with their object.
#include <QObject>
#include <QPointer>
#include <typeindex>
#include <unordered_map>

class Registry {
public:
    template <typename T> static void put(T* object) { entries()[typeid(T)] = object; }
    template <typename T> static T* find() {
        auto it = entries().find(typeid(T));
        if (it == entries().end())
            return nullptr;
        return qobject_cast<T*>(it->second.data());
    }
    // Removes the entry only when it still points at `object` (a newer registration stays).
    template <typename T> static void remove(T* object = nullptr) {
        auto it = entries().find(typeid(T));
        if (it != entries().end() && (object == nullptr || it->second.data() == object))
            entries().erase(it);
    }

private:
    static std::unordered_map<std::type_index, QPointer<QObject>>& entries();
};
