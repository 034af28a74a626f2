// Private to the platform layer: conversions between our drawing values and
// Qt's, and graphics contexts over a Qt painter. Never included above the
// platform layer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <string_view>

class QMenu;
class QMenuBar;

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Menu.h"

namespace platform::qt {

// Our global y grows upwards from the first screen's bottom, the toolkit's
// downwards from its top: the one conversion between the two, its own
// inverse (no screen: the line y = 0 is shared).
double toolkitScreenY(double y);
// A length or position in whole toolkit pixels: rounded, within a sane
// range, 0 for what is not a number.
int toPixels(double v);
QString toQString(std::string_view utf8);
// The horizontal alignment flag of a text alignment.
Qt::Alignment toQtAlignment(TextAlignment alignment);
QColor toQColor(const Color& color);
QPainterPath toQPainterPath(const BezierPath& path);
QFont toQFont(const Font& font);
PixelImage toPixelImage(const QImage& image);

// The toolkit's menu showing `menu`'s items (submenus as submenus, key
// equivalents beside their titles); a chosen item performs its action, then
// `chosen` runs with its index.
void fillMenu(QMenu& toolkitMenu, const std::shared_ptr<Menu>& menu,
              std::function<void(long index)> chosen);
// A menu bar with one menu per submenu of `menu` (the application's main
// menu), or `menu` alone when it has none.
void fillMenuBar(QMenuBar& bar, const std::shared_ptr<Menu>& menu);

// A context drawing with `painter` on a device `height` pixels high whose
// base coordinates have their origin at the bottom left (or the top left
// when `flipped`). The painter must outlive the context.
std::unique_ptr<GraphicsContext> contextForPainter(QPainter& painter, int height, bool flipped);

}  // namespace platform::qt
