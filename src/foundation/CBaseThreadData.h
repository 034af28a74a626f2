// Thread-specific values over a POSIX key. Every thread starts with null.
// The key itself is created and deleted by its owner; values are per thread.
#pragma once

#include <pthread.h>

namespace Korvel {

class CBaseThreadData {
public:
    // Raises "CBaseThreadData::CBaseThreadData - Can't get thread data (assertion failed)".
    CBaseThreadData();
    virtual ~CBaseThreadData();
    CBaseThreadData(const CBaseThreadData&) = delete;
    CBaseThreadData& operator=(const CBaseThreadData&) = delete;

    const void* GetValue() const;
    // Raises "CBaseThreadData::SetValue (assertion failed)" on failure.
    void SetValue(const void* value);

private:
    pthread_key_t mKey;
    bool mHasKey = false;
};

// A pointer-typed thread-specific value.
template <class T>
class TThreadData : public CBaseThreadData {
public:
    T GetValue() const { return static_cast<T>(const_cast<void*>(CBaseThreadData::GetValue())); }
    void SetValue(T value) { CBaseThreadData::SetValue(value); }
};

}  // namespace Korvel
