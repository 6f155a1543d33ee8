/*
 * Runs the whole game against scripted answers to check who is asked for consent, what is kept in
 * the store and what the ad SDKs are told. The tests script the country service, let some time
 * pass, then read the panel, the store and the recorded consent. Consent's windowClosed and
 * AgreeBool are static, so runs in one process share them; what a later start remembers comes from
 * the data folder, and a test makes a second start by opening the same folder again.
 */
#include <gtest/gtest.h>

#include "ads_support.h"
#include "flow/gdpr.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "scenes/scene_table.h"

using adtest::GameRun;
using adtest::openWith;
using adtest::panelButton;
using adtest::startWith;
using scenario::TempDir;

namespace {

// The panel's message is spread over several child lines; the ones with text are joined by single
// spaces, so that it can be compared whole wherever it was broken. Each child must have a
// TextView.
std::string message(const GameRun& run) {
    std::string words;
    for (const platform::Node* line : run.consent().ChangeText->children()) {
        const auto* text = line->get<platform::TextView>();
        if (!text->text.empty()) words += (words.empty() ? "" : " ") + text->text;
    }
    return words;
}

}  // namespace

TEST(Consent, APlayerWhoMustBeAskedHoldsTheAdsUntilAgreeing) {
    TempDir dir;
    GameRun run = startWith(dir.path(), "ad|2|2|2|2", "DE|1");
    run.engine->stepSeconds(2);
    ads::Consent& consent = run.consent();
    ASSERT_TRUE(consent.TermsOfServicePanel->isActive());
    EXPECT_FALSE(ads::Consent::windowClosed);
    EXPECT_FALSE(run.ads().initialized());

    // This is the balance in coins: a paid spin would lower it, so it backs up the spinning check.
    const float spins = scenario::player(*run.engine).coins;
    run.engine->click(scenario::buttonOnScreen(*run.engine, scenario::ButtonFunction::Spin));
    run.engine->stepSeconds(0.2);
    EXPECT_FALSE(scenario::machine(*run.engine).isSpinning()) << "the panel takes every press";
    EXPECT_EQ(scenario::player(*run.engine).coins, spins);

    run.engine->click(panelButton(run, "Disagree"));
    run.engine->stepSeconds(0.5);
    EXPECT_EQ(message(run), ads::Consent::kDisagreeMessage);
    const platform::Color yellow =
        run.consent().ChangeText->children().front()->get<platform::TextView>()->color;
    EXPECT_TRUE(yellow.r == 1.0f && yellow.g > 0.9f && yellow.b < 0.1f);
    EXPECT_TRUE(consent.TermsOfServicePanel->isActive());
    EXPECT_FALSE(ads::Consent::windowClosed);
    EXPECT_FALSE(run.ads().initialized());

    // The capture starts before the press because the line is written while the press is handled.
    platform::log::Capture log;
    run.engine->click(panelButton(run, "Agree"));
    run.engine->stepSeconds(0.3);
    EXPECT_FALSE(consent.TermsOfServicePanel->isActive());
    EXPECT_TRUE(ads::Consent::windowClosed);
    EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 1);
    EXPECT_TRUE(log.contains("AgreeBool=True"));
    EXPECT_TRUE(run.ads().initialized());
    EXPECT_EQ(run.sdks->bannerConsent, true);
}

TEST(Consent, APlayerWhoNeedNotBeAskedIsRecordedAndNotAskedAgain) {
    TempDir dir;
    const struct {
        const char* what;
        const char* answer;
    } answers[] = {{"field 1 is 0", "DE|0"}, {"no bar: as one who need not be asked", "1"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        TempDir own;
        {
            // This run ends with its block, so its engine is gone before the next one opens the
            // same folder.
            GameRun run = startWith(own.path(), "ad|1|1|2|2", a.answer);
            run.engine->stepSeconds(0.5);
            EXPECT_FALSE(run.consent().TermsOfServicePanel->isActive());
            EXPECT_TRUE(ads::Consent::AgreeBool);
            EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 1);
            EXPECT_TRUE(run.ads().initialized());
        }
        GameRun next = startWith(own.path(), "ad|1|1|2|2", std::nullopt);
        next.engine->stepSeconds(0.5);
        EXPECT_FALSE(next.http->wasAsked(next.countryUrl())) << "consent is stored: no request";
        EXPECT_TRUE(ads::Consent::windowClosed);
        EXPECT_TRUE(next.ads().initialized());
    }
}

TEST(Consent, AFailedCheckLetsAdsGoOnForThisRunButAsksAgainNextStart) {
    TempDir dir;
    {
        GameRun run = startWith(dir.path(), "ad|2|2|2|2", std::nullopt);
        run.engine->stepSeconds(0.5);
        EXPECT_EQ(run.consent().state, ads::Consent::State::ERROR);
        EXPECT_FALSE(run.consent().TermsOfServicePanel->isActive());
        EXPECT_TRUE(ads::Consent::AgreeBool);
        EXPECT_TRUE(run.ads().initialized());
        EXPECT_EQ(run.sdks->bannerConsent, true);
        // The test is for the key and not its value: a stored 0 would be an answer too, and the
        // next start has to ask again.
        EXPECT_FALSE(run.engine->store().hasKey("AgreeBool")) << "a failed check is no consent to keep";
    }
    GameRun next = startWith(dir.path(), "ad|2|2|2|2", "DE|1");
    next.engine->stepSeconds(0.5);
    EXPECT_TRUE(next.http->wasAsked(next.countryUrl()));
    EXPECT_TRUE(next.consent().TermsOfServicePanel->isActive());
}

// In the tests above these same kinds of answer end with AgreeBool true; here the first run's No
// has to win over them. The ads still start, but are told that consent is false.
TEST(Consent, AFirstRunNoStaysARefusalWhateverTheCountryCheckSays) {
    const struct {
        const char* what;
        std::optional<std::string> answer;
    } answers[] = {
        {"field 1 is 0", "XX|0"}, {"no bar", "1"}, {"the service cannot be reached", std::nullopt}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        TempDir dir;
        // Both starts share one folder and only the first presses No, so the second shows that the
        // refusal was stored.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            // openWith is used because startWith would go straight to the machine's scene and pass
            // by the GDPR one.
            GameRun run = openWith(dir.path(), "ad|2|2|2|2", a.answer, true);
            run.engine->world().loadScene(scenes::kFirstScene);
            run.engine->step();
            if (start == 1) {
                auto* gdpr = run.engine->world().find("GDPR")->get<flow::GDPR>();
                gdpr->onNoClick();
                gdpr->onCloseClick();
            }
            run.engine->stepSeconds(8);  // the lobby's loading bar opens the machine
            // An ASSERT, since the checks after it look the ads up on the machine scene's player.
            ASSERT_EQ(run.engine->world().sceneName(), dudur::kSceneName);
            EXPECT_TRUE(run.ads().initialized());
            EXPECT_TRUE(ads::Consent::windowClosed);
            EXPECT_EQ(run.sdks->bannerConsent, false);
            EXPECT_EQ(run.sdks->interstitialConsent, false);
            EXPECT_FALSE(ads::Consent::AgreeBool);
            EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 0);
        }
    }
}

TEST(Consent, AfterAFirstRunNoOnlyTheTermsPanelCanGiveConsent) {
    TempDir dir;
    GameRun run = openWith(dir.path(), "ad|2|2|2|2", "DE|1", true);
    // The No is written straight into the store before the first frame loads the scene, so no
    // dialog has to be played through.
    run.engine->store().setInt("result_gdpr", 1);
    run.engine->store().setInt("result_gdpr_sdk", 0);
    adtest::firstFrame(run);
    run.engine->stepSeconds(0.5);
    ASSERT_TRUE(run.consent().TermsOfServicePanel->isActive());
    run.engine->click(panelButton(run, "Agree"));
    run.engine->stepSeconds(0.3);
    EXPECT_EQ(run.engine->store().getInt("AgreeBool"), 1);
    EXPECT_EQ(run.sdks->bannerConsent, true);
}
