/*
 * Gives each ad kind the words used in log lines.
 */
#include "platform/ads/ad_sdks.h"

namespace platform {

const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::RewardedVideo:
            return "rewarded video";
    }
    // Reached only by a value outside the enumerators.
    return "ad";
}

}  // namespace platform
