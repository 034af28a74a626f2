// The image foundation library's growable array. Growth asks a size function
// for the new capacity; elements are copied and compared one by one through
// replaceable functions. Owns its elements; not locked.
#pragma once

#include <new>
#include <utility>

namespace QRX {

/// The image foundation library's growable array of `T`, indexed by `I`.
/// Growth asks a size function for the new capacity; elements are copied and
/// compared one by one through replaceable functions. `T` needs a default
/// constructor and assignment. Allocation failures are answered with false,
/// never raised. Owns its elements; not locked.
template <class T, class I = unsigned>
class qrx_array {
public:
    /// Answers the capacity to grow to from `capacity`.
    using size_function = I (*)(I capacity);
    /// Copies `count` elements from `from` to `to`.
    using copy_function = void (*)(T* to, const T* from, I count);
    /// Whether `count` elements of `a` and `b` are equal.
    using equal_function = bool (*)(const T* a, const T* b, I count);

    /// Twice the old capacity, or 1 from 0.
    static I default_size(I capacity) { return capacity == 0 ? 1 : capacity * 2; }
    /// Assigns the elements one by one.
    static void default_copy(T* to, const T* from, I count) {
        for (I i = 0; i < count; ++i)
            to[i] = from[i];
    }
    /// Compares the elements one by one with `==`.
    static bool default_equal(const T* a, const T* b, I count) {
        for (I i = 0; i < count; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

    /// An empty array with the default functions.
    qrx_array() = default;
    /// A copy of the elements and functions; when the block cannot be
    /// allocated the copy is empty.
    qrx_array(const qrx_array& other)
        : _size_fun(other._size_fun), _copy_fun(other._copy_fun), _equal_fun(other._equal_fun) {
        if (other._count > 0 && reserve(other._count)) {
            _copy_fun(_data, other._data, other._count);
            _count = other._count;
        }
    }
    /// Takes the elements of `other`, which is left empty.
    qrx_array(qrx_array&& other) noexcept
        : _data(other._data),
          _count(other._count),
          _capacity(other._capacity),
          _size_fun(other._size_fun),
          _copy_fun(other._copy_fun),
          _equal_fun(other._equal_fun) {
        other._data = nullptr;
        other._count = 0;
        other._capacity = 0;
    }
    /// Copy or move assignment, through a copy.
    qrx_array& operator=(qrx_array other) noexcept {
        swap(other);
        return *this;
    }
    /// Frees the elements.
    virtual ~qrx_array() { delete[] _data; }

    /// Exchanges elements and functions with `other`.
    void swap(qrx_array& other) noexcept {
        std::swap(_data, other._data);
        std::swap(_count, other._count);
        std::swap(_capacity, other._capacity);
        std::swap(_size_fun, other._size_fun);
        std::swap(_copy_fun, other._copy_fun);
        std::swap(_equal_fun, other._equal_fun);
    }

    /// The number of elements.
    I size() const { return _count; }
    /// The number of elements the block holds.
    I capacity() const { return _capacity; }
    /// Whether there is no element.
    bool empty() const { return _count == 0; }
    /// The block, null while nothing was allocated; valid until the array grows.
    ///@{
    T* data() { return _data; }
    const T* data() const { return _data; }
    ///@}
    /// The element at `index`. No bounds check, as for a plain array.
    ///@{
    T& operator[](I index) { return _data[index]; }
    const T& operator[](I index) const { return _data[index]; }
    ///@}
    /// The first element and the end of the elements, for range loops.
    ///@{
    T* begin() { return _data; }
    T* end() { return _data + _count; }
    const T* begin() const { return _data; }
    const T* end() const { return _data + _count; }
    ///@}

    /// Replace the growth, copy or comparison function; null restores the default.
    ///@{
    void set_size_function(size_function f) { _size_fun = f ? f : &default_size; }
    void set_copy_function(copy_function f) { _copy_fun = f ? f : &default_copy; }
    void set_equal_function(equal_function f) { _equal_fun = f ? f : &default_equal; }
    ///@}

    /// Makes room for `capacity` elements (it may also shrink the block).
    /// Fails, leaving the array as it was, when that is below the element
    /// count, equal to the present capacity, or cannot be allocated.
    bool reserve(I capacity) {
        if (capacity < _count || capacity == _capacity) return false;
        T* block = nullptr;
        try {
            block = new T[capacity];
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (_count > 0) _copy_fun(block, _data, _count);
        delete[] _data;
        _data = block;
        _capacity = capacity;
        return true;
    }

    /// Appends a copy; false (the array unchanged) when it cannot grow, the
    /// size function answering no more room included.
    bool push_back(const T& value) {
        if (_count == _capacity) {
            const I wanted = _size_fun(_capacity);
            if (wanted <= _count || !reserve(wanted)) return false;
        }
        _data[_count++] = value;
        return true;
    }

    /// Drops the elements and frees the block.
    void clear() {
        delete[] _data;
        _data = nullptr;
        _count = 0;
        _capacity = 0;
    }

    /// Same count and equal elements, by this array's comparison function.
    bool operator==(const qrx_array& other) const {
        return _count == other._count && (_count == 0 || _equal_fun(_data, other._data, _count));
    }
    /// The opposite of `==`.
    bool operator!=(const qrx_array& other) const { return !(*this == other); }

private:
    T* _data = nullptr;
    I _count = 0;
    I _capacity = 0;
    size_function _size_fun = &default_size;
    copy_function _copy_fun = &default_copy;
    equal_function _equal_fun = &default_equal;
};

}  // namespace QRX
