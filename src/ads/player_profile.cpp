/*
 * Builds the user-data node first, then adds Ads and Consent to it and returns that node.
 */
#include "ads/player_profile.h"

#include "ads/ads.h"
#include "ads/consent.h"
#include "profile/user_data.h"

namespace ads {

platform::Node& makePlayerProfile(platform::World& world) {
    platform::Node& node = profile::makeUserData(world);
    node.add<Ads>();
    node.add<Consent>();
    return node;
}

}  // namespace ads
