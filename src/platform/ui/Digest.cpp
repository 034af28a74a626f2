#include "platform/ui/Digest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

namespace platform {

namespace {

QByteArrayView view(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(view(bytes), QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

std::string base64Encode(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r') clean.push_back(c);
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i + padding < clean.size(); ++i)
        if (!isAlphabet(clean[i])) return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray(clean.data(), static_cast<qsizetype>(clean.size())),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return result.decoded.toStdString();
}

}  // namespace platform
