/*
 * Runs the consent screen: fills in the wording at the start, stores the answer and hides the
 * question, then moves on to the lobby when the screen is closed.
 */
#include "flow/gdpr.h"

#include "flow/flow_scenes.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/os/links.h"
#include "platform/store/store.h"
#include "platform/ui/text_box.h"

namespace flow {

void GDPR::started() {
    std::string text = services().settings->get("consentText");
    if (text.empty()) {
        platform::log::warning("GDPR: the settings have no consentText; showing the short wording");
        text =
            "We use an ad service to personalise the ads you see. By agreeing, you confirm that you are "
            "over the age of 16 and would like a personalised ad experience.";
    }
    // A missing node or text box is passed over, and the screen then opens without this wording.
    if (mainText)
        if (auto* box = mainText->get<platform::UiTextBox>()) box->text = text;
}

// The first key records that an answer was given, the second which one: "no" stores 1 and 0. The
// batch lives to the end of the function and so spans both writes.
void GDPR::answer(int yes) {
    platform::KeyValueStore& store = *services().store;
    platform::StoreBatch batch(store);
    store.setInt("result_gdpr", 1);
    store.setInt("result_gdpr_sdk", yes);
}

void GDPR::onYesClick() {
    answer(1);
    if (mainPanel) mainPanel->setActive(false);
}

void GDPR::onNoClick() {
    answer(0);
    if (mainPanel) mainPanel->setActive(false);
}

void GDPR::onPLClick() {
    // A link that fails to open is only logged; the question stays up and can still be answered.
    const std::string link = services().settings->get("privacyPolicyLink");
    if (!services().links->open(link))
        platform::log::warning("GDPR: the privacy policy " + link + " could not be opened");
}

void GDPR::onCloseClick() { world().loadScene(lobbySceneName(*services().settings)); }

}  // namespace flow
