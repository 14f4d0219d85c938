#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace lyr {

/// Growable array with a virtual destructor. Out-of-range indexes are ignored; modifiers return the vector.
template <typename T>
class Vector : public std::vector<T> {
public:
    using Base = std::vector<T>;
    using Base::Base;
    using Base::insert;

    Vector() = default;
    Vector(const Base& other) : Base(other) {}
    Vector(Base&& other) noexcept : Base(std::move(other)) {}
    Vector(const Vector&) = default;
    Vector(Vector&&) noexcept = default;
    Vector& operator=(const Vector&) = default;
    Vector& operator=(Vector&&) noexcept = default;
    virtual ~Vector() = default;

    /// Erases the element at index; an index at or past the size does nothing.
    Vector& removeAt(unsigned long index) {
        if (index < this->size()) this->erase(this->begin() + static_cast<typename Base::difference_type>(index));
        return *this;
    }

    /// Inserts value before the element at index; an index at or past the size appends.
    Vector& insert(const T& value, unsigned long index) {
        if (index < this->size())
            Base::insert(this->begin() + static_cast<typename Base::difference_type>(index), value);
        else
            this->push_back(value);
        return *this;
    }

    /// Erases every element equal to value, keeping the order of the others.
    Vector& removeAll(const T& value) {
        std::erase(static_cast<Base&>(*this), value);
        return *this;
    }

    /// Erases the first element equal to value.
    Vector& removeFirst(const T& value) {
        auto it = std::find(this->begin(), this->end(), value);
        if (it != this->end()) this->erase(it);
        return *this;
    }

    /// Appends the elements of other in order.
    Vector& operator<<(const Vector& other) {
        if (&other == this) {
            const Vector copy(other);
            this->Base::insert(this->end(), copy.begin(), copy.end());
        } else {
            this->Base::insert(this->end(), other.begin(), other.end());
        }
        return *this;
    }
};

/// Vector that owns its pointees: the destructor deletes every non-null element. Removing an element with the
/// vector operations does not delete it. Not copyable (two owners would delete the same objects).
template <typename T>
class PtrVector : public Vector<T*> {
public:
    using Vector<T*>::Vector;

    PtrVector() = default;
    PtrVector(const PtrVector&) = delete;
    PtrVector& operator=(const PtrVector&) = delete;
    PtrVector(PtrVector&& other) noexcept : Vector<T*>(std::move(other)) { other.clear(); }
    PtrVector& operator=(PtrVector&& other) noexcept {
        if (&other != this) {
            deleteElements();
            Vector<T*>::operator=(std::move(other));
            other.clear();
        }
        return *this;
    }
    ~PtrVector() override { deleteElements(); }

private:
    void deleteElements() {
        for (T* element : *this) delete element;
    }
};

namespace util {

/// Deletes every non-null element; the vector itself is left unchanged (its elements then dangle).
template <typename T>
void free(const Vector<T*>& elements) {
    for (T* element : elements) delete element;
}

}  // namespace util

}  // namespace lyr
