// Thread-specific values over a POSIX key. Every thread starts with null.
// The key itself is created and deleted by its owner; values are per thread.
#pragma once

#include <pthread.h>

namespace Korvel {

/// A thread-specific value over a POSIX key: each thread sees its own value,
/// null until it sets one. The key is created and deleted with the object;
/// the values are not owned (nothing is freed when a thread ends). Any thread
/// may get and set its own value.
class CBaseThreadData {
public:
    /// Creates the key. When the system has no key left, raises
    /// std::runtime_error "CBaseThreadData::CBaseThreadData - Can't get
    /// thread data (assertion failed)".
    CBaseThreadData();
    /// Deletes the key; a failure is reported as an error through XCReporter.
    virtual ~CBaseThreadData();
    CBaseThreadData(const CBaseThreadData&) = delete;
    CBaseThreadData& operator=(const CBaseThreadData&) = delete;

    /// The calling thread's value, null when it set none.
    const void* GetValue() const;
    /// Sets the calling thread's value. Raises std::runtime_error
    /// "CBaseThreadData::SetValue (assertion failed)" on failure.
    void SetValue(const void* value);

private:
    pthread_key_t mKey;
    bool mHasKey = false;
};

/// A pointer-typed thread-specific value; `T` is a pointer type.
template <class T>
class TThreadData : public CBaseThreadData {
public:
    /// The calling thread's value, null when it set none.
    T GetValue() const { return static_cast<T>(const_cast<void*>(CBaseThreadData::GetValue())); }
    /// Sets the calling thread's value; raises as CBaseThreadData::SetValue().
    void SetValue(T value) { CBaseThreadData::SetValue(value); }
};

}  // namespace Korvel
