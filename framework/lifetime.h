// TLifetime: lets others observe, without owning it, whether an object that
// is not held by a shared pointer (a window, the window manager, the script
// host) still lives. The object keeps a TLifetime as a member; Track hands out
// a std::weak_ptr to the object that expires when the member is destroyed.
// The token is made on first use, so an object that is never tracked pays
// for an empty shared pointer only.
#pragma once

#include <memory>

class TLifetime {
public:
    TLifetime() = default;
    // A copied object is another object with a life of its own.
    TLifetime(const TLifetime&) { }
    TLifetime& operator=(const TLifetime&) { return *this; }
    ~TLifetime() = default;

    // A weak pointer to `object` (the owner of this token, or a part of it)
    // that expires with this token.
    template <class T> std::weak_ptr<T> Track(T* object)
    {
        if (!m_token)
            m_token = std::make_shared<char>(0);
        return std::shared_ptr<T>(m_token, object);
    }

private:
    std::shared_ptr<char> m_token;
};
