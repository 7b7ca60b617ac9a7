#pragma once

namespace pelmora::core {

// One object of a plain class, made on first use and kept for the whole run. Creation is
// thread-safe; a constructor that throws leaves nothing made, and the next call tries again.
template <class T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }
};

} // namespace pelmora::core
