/*
 * Decides, once the object starts, whether the player must agree to the terms before play, and
 * raises windowClosed when that is settled. created() builds the panel up front; started() loads
 * any stored agreement and launches the routine, which asks the country-code service only when
 * there is none. The answer then leads to the panel, to going on without consent, to agreement for
 * this run, or to stored agreement. Each path without the panel ends in PanelClose(), while a
 * shown panel holds windowClosed false until Agree() runs.
 */
#include "ads/consent.h"

#include "ads/answers.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/settings.h"
#include "platform/core/world.h"
#include "platform/os/links.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "profile/user_data.h"
#include "scenekit/kit.h"

namespace ads {
namespace {

using platform::Color;
using platform::Node;

// The panel lies far from every scene and is seen through a camera of its own, drawn after the
// scene's; while it is shown that camera is the top one, so only the panel's buttons answer.
constexpr scenekit::ScreenLayout kPanelLayout{
    .cameraCentre = {-1000.0f, 1000.0f, -10.0f}, .halfHeight = 7.0f, .aspect = 0.6f};
constexpr int kPanelCameraDepth = 100;
// A message that wraps to more lines than this loses its end. The refusal text fills exactly six
// lines at 36 characters, so lengthening it means raising this count.
constexpr int kMessageLines = 6;
constexpr std::size_t kLineLength = 36;
constexpr float kMessageHeight = 0.27f;
const Color kYellow{1.0f, 0.92f, 0.016f, 1.0f};

constexpr const char* kTermsMessage =
    "We and our ad partners use data such as your device's identifiers to choose the ads you see. "
    "Please read our privacy policy and agree to play.";

// Whole words into lines of at most length characters (a longer word gets a line of its own).
std::vector<std::string> wrapWords(const std::string& text, std::size_t length) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the joining space. With length 10, "We and our" fits exactly, and "ad" would
        // make 13, so it starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > length) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A "no" on the first-run screen. Only an answer on a consent screen may turn it into consent,
// never a country answer, a failed check or a later start.
bool refusedAtFirstRun(const platform::KeyValueStore& store) {
    // A missing key reads as 0, so a player who has not answered yet does not count as having
    // refused.
    return store.getInt("result_gdpr", 0) != 0 && store.getInt("result_gdpr_sdk", 0) == 0;
}

}  // namespace

bool Consent::AgreeBool = false;
bool Consent::windowClosed = false;

// The flag is static and would otherwise keep true from an earlier instance.
Consent::Consent() { windowClosed = false; }

Consent::~Consent() {
    // The pending callback captures this, so it must not arrive after the object is gone.
    if (asking_) http_->cancel(request_);
}

void Consent::created() {
    windowClosed = false;
    http_ = services().http;
    URL = services().settings->get("countryCodeUrl");
    buildPanel();
}

void Consent::buildPanel() {
    scenekit::Kit kit(world(), kPanelLayout);
    const std::string privacyPolicy = services().settings->get("privacyPolicyLink");
    Node& panel = kit.panel({
        .name = "TermsOfServicePanel",
        .title = "Privacy policy",
        .body = std::vector<std::string>(kMessageLines),
        .buttons = {{"Read", [this, privacyPolicy] { services().links->open(privacyPolicy); }},
                    {"Disagree", [this] { DisAgree(); }},
                    {"Agree", [this] { Agree(); }}},
        .closesInput = true,
    });
    panel.persistent = true;
    Node& message = world().create("ChangeText", &panel);
    for (int i = 0; i < kMessageLines; ++i) {
        // The name has to match the one the kit gives each body line, since the result is used
        // without a check. Moving the lines under one node lets showMessage() address them by
        // child index.
        Node* line = panel.findChild("TermsOfServicePanel Line " + std::to_string(i));
        line->setParent(&message);
        line->get<platform::TextView>()->characterSize = kMessageHeight;
    }
    Node& eye = world().create("TermsOfServicePanel Camera", &panel);
    eye.setPosition(kPanelLayout.cameraCentre);
    auto& camera = eye.add<platform::Camera>();
    camera.halfHeight = kPanelLayout.halfHeight;
    camera.aspect = kPanelLayout.aspect;
    camera.depth = kPanelCameraDepth;
    // Keeps the scene's picture visible around the panel.
    camera.clearBackground = false;
    TermsOfServicePanel = &panel;
    ChangeText = &message;
    showMessage(kTermsMessage, false);
}

void Consent::showMessage(const std::string& message, bool warning) {
    const std::vector<std::string> lines = wrapWords(message, kLineLength);
    const std::vector<Node*>& shown = ChangeText->children();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto* text = shown[i]->get<platform::TextView>();
        // Lines the new message does not reach are blanked, so nothing of a longer earlier message
        // remains.
        text->text = i < lines.size() ? lines[i] : "";
        text->color = warning ? kYellow : Color::white();
    }
}

void Consent::started() {
    if (Node* player = world().findTagged(profile::UserData::kTag))
        userData = player->get<profile::UserData>();
    // Without a profile this is false, so the country check runs.
    AgreeBool = userData != nullptr && userData->GetBoolPrefs("AgreeBool");
    startRoutine(SetEU());
}

platform::Routine Consent::SetEU() { co_await startRoutine(LoadWebSetings()); }

platform::Routine Consent::LoadWebSetings() {
    if (!AgreeBool) {
        // Set before the request, so a callback that fires at once still ends the wait below.
        asking_ = true;
        request_ = http_->get(URL, [this](const platform::HttpResponse& response) {
            asking_ = false;
            answered(response);
        });
        co_await platform::until([this] { return !asking_; });
        if (countryAsksConsent(values)) {
            // The routine does not wait for the player; the buttons finish the job.
            TermsOfServicePanel->setActive(true);
        } else if (refusedAtFirstRun(*services().store)) {
            // Tested before the failure case, so a failed check cannot turn a refusal into
            // agreement.
            platform::log::line("consent: the player said no at the first start; ads go on without consent");
        } else if (state == State::ERROR) {
            // Stored, this would keep a player who must be asked from ever being asked.
            AgreeBool = true;
            platform::log::line(
                "consent: the country check failed; ads go on as agreed for this run, and the check runs "
                "again at the next start");
        } else {
            Agree();
        }
    }
    if (!TermsOfServicePanel->isActive()) PanelClose();
}

void Consent::answered(const platform::HttpResponse& response) {
    if (!response.ok) {
        // values stays empty here, so a failure never opens the panel.
        state = State::ERROR;
        platform::log::warning("consent: the country-code service failed (" + response.error + ")");
        return;
    }
    platform::log::line("consent: country answer \"" + forLog(response.body) + "\"");
    values = splitAnswer(response.body).value_or(std::vector<std::string>{});
}

void Consent::Agree() {
    // Without a profile the agreement lasts only for this run.
    AgreeBool = true;
    if (userData != nullptr) {
        userData->SetBoolPrefs("AgreeBool", true);
        platform::log::line(std::string("AgreeBool=") +
                            (userData->GetBoolPrefs("AgreeBool") ? "True" : "False"));
    }
    PanelClose();
}

// Stores nothing and leaves the panel open, so the player can still agree.
void Consent::DisAgree() { showMessage(kDisagreeMessage, true); }

void Consent::PanelClose() {
    windowClosed = true;
    TermsOfServicePanel->setActive(false);
}

}  // namespace ads
