#include "ui/MCKorvelAppDelegate.h"

int MCKorvelAppDelegate::showPlatformUserAlertWithType(EAlertType, const std::string&,
                                                       const std::string&) {
    return 0;
}
