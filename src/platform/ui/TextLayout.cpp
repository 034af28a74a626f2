#include "platform/ui/TextLayout.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "platform/ui/QtBridge.h"

namespace platform {

namespace {

// The toolkit lays text out in fixed point; keep sizes well inside its range.
constexpr double kLargest = 1e6;

double limit(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    return std::min(v, kLargest);
}

}  // namespace

Size measureText(std::string_view utf8, const Font& font, Size maxSize) {
    const double maxWidth = limit(maxSize.width), maxHeight = limit(maxSize.height);
    if (utf8.empty() || maxWidth <= 0 || maxHeight <= 0 || !qGuiApp) return {};
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The layout breaks lines at line separators, not at line feeds.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QChar('\n'), QChar::LineSeparator);
    text.replace(QChar('\r'), QChar::LineSeparator);

    QTextLayout layout(text, qt::toQFont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double width = 0, height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        if (height + line.height() > maxHeight) break;
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, static_cast<double>(line.naturalTextWidth()));
    }
    layout.endLayout();
    return {std::ceil(width), std::ceil(height)};
}

}  // namespace platform
