// libFuzzer target of CChemin's "file://" addresses. The first byte picks the
// mode.
// Even: the rest, after "file://", is read as an address by CChemin and by
// qrx_path. Errors are expected. An address that reads is written again by
// DonneURL, and that reads back to the same path and parameters. The paths'
// other text operations run on them.
// Odd: the rest makes a path and parameters whose names and values hold no
// "&", "=", "?"; DonneURL then reading back gives them again.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "foundation/CChemin.h"
#include "foundation/qrx_path.h"
#include "support/FuzzSupport.h"

namespace {

using Korvel::CChemin;

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Whether reading an address of `path` moves it onto another, existing file
// (the volume fix-up of addresses that name a missing file).
bool Relocated(const std::string& path) {
    if (path.empty() || Exists(path)) return false;
    const size_t slash = path.find('/', 1);
    return Exists("/Volumes" + path) || (slash != std::string::npos && Exists(path.substr(slash)));
}

void ReadsBack(const CChemin& path, const char* what) {
    const std::string url = path.DonneURL();
    CChemin again(CChemin::kURL, "file://");
    try {
        again = CChemin(CChemin::kURL, url.c_str());
    } catch (const std::exception& e) {
        fuzzsupport::Fail("%s: written address does not read (%s): %s", what, e.what(),
                          url.c_str());
    }
    FUZZ_CHECK(again.str() == path.str(), "%s: path %s reads back as %s", what, path.str().c_str(),
               again.str().c_str());
    // The copy constructor keeps only the path: compare the parameters directly.
    FUZZ_CHECK(again.Parametres() == path.Parametres(), "%s: parameters differ after %s", what,
               url.c_str());
}

// The text operations of a path must not fail in any other way than they say.
void Exercise(const CChemin& path) {
    (void)path.TestExtension(".tga");
    (void)path.ChangeExtension(".x");
    (void)path.DonneNom();
    (void)path.DonneNomSansExtension();
    (void)path.DonneNomURL();
    try {
        (void)path.Remonte();
        (void)path.DonneChemin();
    } catch (const std::invalid_argument&) {
    }
    unsigned char mac[256];
    try {
        path.CheminMac(mac);
        FUZZ_CHECK(
            mac[0] == path.str().size() && std::memcmp(mac + 1, path.str().data(), mac[0]) == 0,
            "CheminMac wrote another text");
    } catch (const std::runtime_error&) {
        FUZZ_CHECK(path.str().size() > 255, "CheminMac refuses a short path");
    }
    CChemin windows(path.str());
    try {
        windows.RelatifMacVersWin();
    } catch (const std::runtime_error&) {
    }
}

void ReadAddress(const uint8_t* data, size_t size) {
    // The address is a C text: it ends at the first zero byte.
    std::string url = "file://";
    url.append(reinterpret_cast<const char*>(data),
               strnlen(reinterpret_cast<const char*>(data), size));
    // The image library reads the same addresses with qrx_path.
    const QRX::qrx_path image(QRX::qrx_path::url, url.c_str());
    FUZZ_CHECK(image.get().find('\0') == std::string::npos, "qrx_path holds a zero byte: %s",
               url.c_str());
    (void)image.get_name();
    (void)image.get_extension();
    (void)image.get_path();
    (void)image.use_extension(".TGA");

    CChemin path(std::string{});
    try {
        path = CChemin(CChemin::kURL, url.c_str());
    } catch (const std::invalid_argument&) {
        return;
    }
    // The copy assignment is defaulted: parameters came along.
    ReadsBack(path, "read address");
    Exercise(path);
}

std::string Clean(std::string text, bool forParameter) {
    std::string out;
    for (char c : text) {
        if (c == '\0') continue;
        if (forParameter && (c == '&' || c == '=' || c == '?')) continue;
        out += c;
    }
    return out;
}

void WriteAddress(const uint8_t* data, size_t size) {
    fuzzsupport::ByteReader bytes(data, size);
    const std::string pathText = Clean(bytes.Text(200), false);
    if (Relocated(pathText)) return;
    CChemin path(pathText);
    const unsigned count = bytes.Byte() % 5;
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = Clean(bytes.Text(20), true);
        const std::string value = Clean(bytes.Text(20), true);
        path.AjouteParametre(name.c_str(), value.c_str());
        FUZZ_CHECK(path.DonneParametre(name.c_str()) == value, "parameter not stored");
    }
    ReadsBack(path, "written address");
    Exercise(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceReporter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        ReadAddress(data + 1, size - 1);
    else
        WriteAddress(data + 1, size - 1);
    return 0;
}
