#include "ui/bars/MCRenderProgressViews.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"

void MCRenderProgressIndicator::drawRect(const platform::Rect& dirtyRect) {
    View::drawRect(dirtyRect);
    platform::Color::white().setFill();
    platform::BezierPath::withOvalInRect(bounds()).fill();
}

void MCRenderProgressLinker::drawRect(const platform::Rect& dirtyRect) {
    View::drawRect(dirtyRect);
    platform::Color::white().setFill();
    platform::BezierPath::withRect(dirtyRect).fill();
}
