#include "foundation/CBaseThreadData.h"

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace Korvel {

CBaseThreadData::CBaseThreadData() {
    mHasKey = pthread_key_create(&mKey, nullptr) == 0;
    KvThrow::IfFalse(mHasKey, "CBaseThreadData::CBaseThreadData - Can't get thread data");
}

CBaseThreadData::~CBaseThreadData() {
    if (!mHasKey || pthread_key_delete(mKey) != 0)
        XCReporter::Error("CBaseThreadData::~CBaseThreadData - Error while deleting a thread data");
}

const void* CBaseThreadData::GetValue() const { return pthread_getspecific(mKey); }

void CBaseThreadData::SetValue(const void* value) {
    KvThrow::IfFalse(pthread_setspecific(mKey, value) == 0, "CBaseThreadData::SetValue");
}

}  // namespace Korvel
