#pragma once
// The double-up game: the machine's win is the stake; before each card the player calls its
// colour (x2) or its suit (x4), spends a joker charge for a sure double, or collects. A wrong
// call loses the stake and goes back to the machine two seconds later.
#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/rules/double_up.h"
#include "handoff/handoff.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace profile {
class UserData;
}

namespace cards {

class CardGame : public platform::Behaviour {
public:
    enum class GameState {
        Invalid = 0,
        Started = 1,
        PlayerBusted = 2,
        Resolving = 3,
        DealerWins = 4,
        PlayerWins = 5,
        NobodyWins = 6
    };
    static constexpr float FlyTime = 0.5f;
    static constexpr int kJokersPerVisit = 5;

    CardDeck* Deck = nullptr;
    platform::NodeRef JokerBr;      // a text
    platform::NodeRef JokerButton;  // a retained button
    int fivejokerbr = 1;
    platform::NodeRef MessageJokerPanel;
    profile::UserData* userData = nullptr;
    std::vector<platform::NodeRef> m_dealer;  // the dealt cards, in deal order
    platform::NodeRef PlayerWins, DealerWins, NobodyWins, DefOkvir, deckPlane, Camera;
    // The camera the game's buttons are hit through (the one drawn last).
    platform::NodeRef ButtonCamera;
    Card* lastCard = nullptr;
    std::string selectedColor;
    std::string selectedSymbol;
    platform::NodeRef WinCoinsText, WinDealerText;
    platform::NodeRef winSound;  // an object with a sound player
    bool winSoundMuted = false;
    GameState m_state = GameState::Invalid;
    bool lose = false;
    handoff::BetScore betScore;
    float coins = 0;
    std::string winsText;

    void created() override;
    void started() override;
    void perFrame() override;

    // A clickable scene button's message.
    void OnButton(std::string message);
    void ShowMessage(const std::string& message);
    void UpdateText();
    platform::Routine OnStop();
    platform::Routine Wait(float seconds);

    void RedButton();
    void BlackButton();
    void PikButton();
    void TrefButton();
    void KaroButton();
    void HercButton();
    void Joker();
    void Back();

private:
    void dealForAChoice();
    void dealOneCard();
    void colourChoice();
    void suitChoice();
    void call(CallKind kind, const std::string& choice);
    void win(float factor);
    void loss();
    void playWinSound();
    // A right call's new amount springs up from the stake's plate and settles.
    platform::Routine SpringUp();
    platform::RoutineHandle spring_;
    // What a kill from now on gives back: the amount as it stands.
    void commitStake();
};

// A clickable object under the table: a click calls its parent's CardGame with Message.
class GameButton : public platform::Behaviour {
public:
    std::string Message;
    void perFrame() override;
};

}  // namespace cards
