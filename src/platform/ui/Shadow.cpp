#include "platform/ui/Shadow.h"

#include <ostream>

#include "platform/ui/GraphicsContext.h"

namespace platform {

void Shadow::set() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->setShadow(*this);
}

std::ostream& operator<<(std::ostream& out, const Shadow& shadow) {
    return out << "shadow " << shadow.color << " offset (" << shadow.offset.width << ", "
               << shadow.offset.height << ") blur " << shadow.blurRadius;
}

}  // namespace platform
