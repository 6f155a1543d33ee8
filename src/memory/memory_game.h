#pragma once
// The memory game's behaviours. Shuffle, Logic and ClickController sit on "Main Camera": Shuffle
// deals and lays out the board, Logic keeps the rules, ClickController turns the card under a
// press. Each card is a MemoryCard; MemoryScoreInfo on "UI Root" shows the prize at the end.
#include <array>
#include <string>
#include <vector>

#include "handoff/handoff.h"
#include "memory/rules/memory_rules.h"
#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/render/components.h"

namespace memory {

class Logic;

// One card of the board. Its own sprite is the card (back, then face); the child "Picture" is
// the picture drawn on the face, hidden until the card turns.
class MemoryCard : public platform::Behaviour {
public:
    static constexpr const char* kFlip = "Flip_show";
    static constexpr float kCameraAspect = 0.5859375f;

    int cardnumber = 0;
    Logic* logic = nullptr;
    bool selected = false;
    bool winner = false;
    int cardValue = 0;
    platform::NodeRef Cameraa;
    platform::NodeRef picture;  // the face's picture
    platform::NodeRef glow;     // lit around a winning card at the end
    // The card's two faces at full size, from which its turning frames are made.
    platform::Sprite back, face;

    void created() override;
    // Turns the card face up for good and tells the rules.
    void Show();
    void SetMemorycard(const platform::Sprite& texture, int number, int value);
    // Plays the turn (the card and its picture together), with the card's sound.
    void playFlip();
    // Greys the picture of a card that did not win.
    void dim();
};

class Logic : public platform::Behaviour {
public:
    std::array<platform::NodeRef, kTurnedCardsLimit> cards{};  // turned so far, in turning order
    int setsofcards = 0;
    int nroftries = 0;
    int cardsOpen = 0;
    int numMatchedCards = 0;
    int winScore = 0;
    handoff::MemoryScore memoryScore;
    platform::NodeRef pairSound;  // a chime when a turned card makes a pair

    void CheckCards(MemoryCard& card);
    void GameEnd();

private:
    MemoryCard* turned(int index) const;
};

class Shuffle : public platform::Behaviour {
public:
    // One entry of the board: a picture, its index and its coins.
    struct Card {
        Card(int n, platform::Sprite t, int v) : number(n), texture(std::move(t)), cardValue(v) {}
        int number;
        platform::Sprite texture;
        int cardValue;
    };

    platform::Template memorycard;
    std::vector<platform::Sprite> cards;  // the pictures, one per kind
    std::vector<int> value;               // coins of each picture, by the same index
    std::vector<Card> cardslist;
    std::vector<platform::NodeRef> allMemoryCard;  // the cards made, in layout order
    // The cards are laid out on this object: the board's plane is its x-y plane, the layout's
    // depth axis its up.
    platform::NodeRef board;

    void created() override;
    void started() override;
    platform::Routine ShowAllMemoryCard();
};

// Turns the card under a press that went down this frame.
class ClickController : public platform::Behaviour {
public:
    static constexpr float kReach = 100;
    bool enabled = true;
    void perFrame() override;
};

class MemoryScoreInfo : public platform::Behaviour {
public:
    platform::NodeRef youWinText;
    platform::NodeRef endtexton;
    Logic* logic = nullptr;

    void created() override;
    void GameFinished();
};

// Escape and the phone's back key press the scene's back button while it is shown.
class BackKey : public platform::Behaviour {
public:
    platform::NodeRef backButton;  // carries the scene's LoadLevelButton
    void perFrame() override;
};

}  // namespace memory
