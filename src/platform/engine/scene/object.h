// The root of everything in a scene (game objects, components) and the handles that reach them.
//
// A scene object is owned by the engine, never by the code that uses it. Code holds a Ref<T>: it
// tests false, and get() gives null, from the moment the object is destroyed, even while the
// engine still holds the object's memory until the end of the frame. Reaching through an empty
// handle with -> or * throws MissingObjectError, which the frame loop logs like any failure.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace pelmora::engine {

class MissingObjectError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {
struct Life {
    bool alive = true;
};
class World;
} // namespace detail

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Unique among all objects made since the app started.
    std::uint64_t instanceId() const { return id_; }
    bool destroyed() const { return !life_->alive; }

    const std::shared_ptr<const detail::Life>& life() const { return constLife_; }

protected:
    explicit Object(std::string name = {});
    // A copy is a new object with the same name.
    Object(const Object& other);

private:
    friend class detail::World;
    void markDestroyed() { life_->alive = false; }
    bool dying_ = false; // its destruction has begun

    std::string name_;
    std::uint64_t id_;
    std::shared_ptr<detail::Life> life_;
    std::shared_ptr<const detail::Life> constLife_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : object_(object) {
        if (object)
            life_ = object->life();
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : object_(other.get()) {
        if (object_)
            life_ = other.life();
    }

    bool alive() const { return life_ && life_->alive; }
    explicit operator bool() const { return alive(); }
    T* get() const { return alive() ? object_ : nullptr; }
    T& operator*() const {
        if (!alive())
            throw MissingObjectError(object_ ? "the object has been destroyed" : "the reference is empty");
        return *object_;
    }
    T* operator->() const { return &**this; }

    // The same object as another type, or an empty handle when it is not one.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    const std::shared_ptr<const detail::Life>& life() const { return life_; }

    // A destroyed object's handle equals null, and equals no other handle.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

private:
    T* object_ = nullptr;
    std::shared_ptr<const detail::Life> life_;
};

template <class T>
Ref(T*) -> Ref<T>;
template <class T>
Ref(T&) -> Ref<T>;

// Maps the objects of a hierarchy to their copies while it is instantiated, so that a copied
// component can point at the copies of what the original pointed at.
class CloneMap {
public:
    void add(const Object& original, Object& copy) { copies_[&original] = &copy; }
    Object* find(const Object* original) const {
        const auto found = copies_.find(original);
        return found == copies_.end() ? nullptr : found->second;
    }
    // The copy when the original lies in the copied hierarchy, otherwise the original itself.
    template <class T>
    Ref<T> map(const Ref<T>& original) const {
        if (auto* copy = find(original.get()))
            return Ref<T>(static_cast<T*>(copy));
        return original;
    }

private:
    std::unordered_map<const Object*, Object*> copies_;
};

} // namespace pelmora::engine
