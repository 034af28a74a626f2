#include "base/XCBaseApplication4.h"

#include <ctime>

#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"
#include "foundation/XCTmpFolder.h"

using Korvel::XCReporter;
using Korvel::XIReporter;

XCBaseApplication4* XCBaseApplication4::sInstance = nullptr;

XCBaseApplication4::XCBaseApplication4()
    : mISOLanguage(Korvel::eISO639_None), mCollectorDatabase(nullptr), mMediasDatabase(nullptr) {
    sInstance = this;
}

XCBaseApplication4::~XCBaseApplication4() {
    // End the reporter scope first: it puts back the reporters that were current before.
    mReporterScope.reset();
    mFileReporter.reset();
    if (sInstance == this) sInstance = nullptr;
}

XCBaseApplication4* XCBaseApplication4::GetBaseApplicationInstance() { return sInstance; }

std::string XCBaseApplication4::FormatTime(time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm t;
    if (!localtime_r(&when, &t)) return {};
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d", days[t.tm_wday % 7],
             months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return buffer;
}

void XCBaseApplication4::WriteBanner(const std::string& line3, const std::string& line4) {
    XCReporter::Message(XIReporter::kMessage, "%s",
                        "--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --");
    XCReporter::Message(XIReporter::kMessage, "%s", " ____");
    XCReporter::Message(XIReporter::kMessage, "%s", line3.c_str());
    XCReporter::Message(XIReporter::kMessage, "%s", line4.c_str());
    XCReporter::Message(XIReporter::kMessage, "%s", " \\  / ");
    XCReporter::Message(XIReporter::kMessage, "%s",
                        "--\\/--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --");
}

bool XCBaseApplication4::AppInitialisation(std::string name) {
    mApplicationName = std::move(name);
    // The file reporter deletes the previous log: every run starts a fresh one.
    mFileReporter = std::make_unique<Korvel::XCFileReporter>(GetReporterPath(false).c_str());
    mReporterScope = std::make_unique<Korvel::XStPushReporter>(mFileReporter.get(), true);
    XCTmpFolder::InitDefaultTmpFolderPath(mApplicationName.c_str());
    const std::string now = FormatTime(time(nullptr));
    WriteBanner("/\\/\\/\\ " + GetApplicationVersionString(), "\\/\\/\\/ Start time : " + now);
    WriteDLLVersionsInLog();
    return true;
}

void XCBaseApplication4::AppTermination() {
    const std::string now = FormatTime(time(nullptr));
    WriteBanner("/\\/\\/\\ Application was terminated normally", "\\/\\/\\/ End time : " + now);
}

Korvel::eISO639 XCBaseApplication4::GetISOLanguage() { return Korvel::eISO639_English; }
std::string XCBaseApplication4::GetReporterPath(bool) { return {}; }
bool XCBaseApplication4::ImportFavoritesToMediaDataBase() { return false; }
void XCBaseApplication4::WriteDLLVersionsInLog() const {}
std::string XCBaseApplication4::GetTranslationFilePath(bool) { return {}; }
std::string XCBaseApplication4::GetApplicationVersionString() { return {}; }
bool XCBaseApplication4::GetPlatformImage(int, QRX::qrx_image_RGBAn8*) { return false; }
std::string XCBaseApplication4::GetResourcePlatformString(int) { return {}; }
std::string XCBaseApplication4::GetResourcePlatformString(std::string) { return {}; }
std::string XCBaseApplication4::GetApplicationUserFolder() { return {}; }
std::string XCBaseApplication4::GetDefaultMediaFolder() { return {}; }
std::string XCBaseApplication4::GetREDFolderPath() { return {}; }
void XCBaseApplication4::SendCollectorDatas(const char*) {}

std::string XCBaseApplication4::GetMediaConverterConfigFilePath() {
    const std::string folder = GetApplicationUserFolder();
    if (folder.empty()) return {};
    return Korvel::CChemin(folder).Ajoute("MediaConverterConfig.txt").str();
}

void XCBaseApplication4::SetRenderingProductFactory(XIRenderingProductFactory* factory) {
    mRenderingProductFactory = factory;
}
