#include "db/XIMediasDatabase.h"

#include "db/XCMediasDatabase.h"

namespace Korvel {

XIMediasDatabase* XIMediasDatabase::mSingloton = nullptr;
std::mutex XIMediasDatabase::mSinglotonLock;

XIMediasDatabase* XIMediasDatabase::Create(const char* mediaFolderURL) {
    std::lock_guard<std::mutex> guard(mSinglotonLock);
    if (!mSingloton) mSingloton = new XCMediasDatabase(mediaFolderURL);
    return mSingloton;
}

}  // namespace Korvel
