#include "ui/additions/MCInterfaceAdditions.h"

#include <memory>

#include "platform/ui/Replacements.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "ui/additions/PlatformAdditions.h"
#include "ui/additions/Tooltips.h"

void MCInstallInterfaceAdditions() {
    platform::setToolTipReplacement(replacementToolTip);
    // A click on a view that does not handle it ends any text editing in its window.
    platform::setMouseDownReplacement([](platform::View& view, const platform::Event&) {
        if (platform::Window* window = view.window()) window->makeFirstResponder(nullptr);
    });
    platform::setWindowsRestorable(false);
    if (!dynamic_cast<MCDocumentController*>(&platform::DocumentController::shared()))
        platform::DocumentController::setShared(std::make_unique<MCDocumentController>());
}
