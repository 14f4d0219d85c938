#pragma once

namespace lyr {

/// Optional value: the own value, a pointer to an outside object (null unless bound to one) and an exists flag.
/// Reading yields the outside object when bound, otherwise the own value (default-constructed until set).
template <typename T>
class Maybe {
public:
    Maybe() : m_value(), m_reference(nullptr), m_exists(false) {}
    Maybe(const T& value) : m_value(value), m_reference(nullptr), m_exists(true) {}

    /// Copies value into the outside object when bound, otherwise into the own value; sets the flag.
    void setValue(const T& value) {
        if (m_reference)
            *m_reference = value;
        else
            m_value = value;
        m_exists = true;
    }

    /// Binds the optional to an outside object; a null object leaves it without a value.
    void setReference(T* object) {
        m_reference = object;
        m_exists = object != nullptr;
    }
    T* reference() const { return m_reference; }

    /// Drops the value (the flag only; a bound object is left alone).
    void clear() { m_exists = false; }

    bool exists() const { return m_exists; }
    explicit operator bool() const { return m_exists; }

    const T& value() const { return m_reference ? *m_reference : m_value; }
    T& value() { return m_reference ? *m_reference : m_value; }
    /// The value when there is one, otherwise fallback.
    T valueOr(const T& fallback) const { return m_exists ? value() : fallback; }

private:
    T m_value;
    T* m_reference;
    bool m_exists;
};

}  // namespace lyr
