#pragma once
// The slot machine controller of "ZuruduRoz", on the "SlotCamera" object: reels, spins,
// paylines, buttons and displays, the win presentation and the bonus dispatch. The outcome math
// lives in machine/; this class presents it. Its code is split by concern into the
// vegas_dudur_*.cpp files that the sections below name, and it owns parts with state of their
// own: the panels, the autospin, the boosts and offers, the win ticker, the pick board and the
// sound, each in the file of its name.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dudur/autospin.h"
#include "dudur/boosts_and_offers.h"
#include "dudur/machine/economy.h"
#include "dudur/machine/machine.h"
#include "dudur/machine_sound.h"
#include "dudur/panels.h"
#include "dudur/pick_board.h"
#include "dudur/win_ticker.h"
#include "handoff/handoff.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_player.h"
#include "platform/core/behaviour.h"
#include "platform/core/world.h"
#include "platform/render/components.h"

namespace profile {
class UserData;
}

namespace dudur {

struct IconInfo {
    std::string Name;
    platform::Sprite sprite;
    std::vector<platform::Sprite> spriteAnimation;
    float animatedFramesPerSecond = 0.1f;
    IconType iconType = IconType::Normal;
    Frequency frequency = Frequency::MostCommon;
    float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;
};

struct SlotInfo {
    int ID = 0;
    platform::NodeRef sprite;
    glm::vec2 size{0.0f};
    bool canAnimate = false;
    bool animating = false, collided = false;
};

struct ReelInfo {
    platform::NodeRef reel;
    std::vector<SlotInfo> slotOrder;
    bool spinning = false;
    float targetPosition = 0;
};

struct LineNumbersInfo {
    Row firstReel = Row::Middle, secondReel = Row::Middle, thirdReel = Row::Middle;
    Row forthReel = Row::Middle, fifthReel = Row::Middle;
};

struct LineInfo {
    LineNumbersInfo LineNumbers;
    glm::vec3 lineBoxPosition{0.0f};
    platform::NodeRef lineParent;
    platform::NodeRef lineBox, lineBoxNumber;  // the numbered box at the line's side, and its number
    platform::Color thisColor;
    float winningValue = 0;
    bool winner = false;
    int prizeRow = -1;  // the row of kPrizeTable that paid
    std::vector<int> lineNumbers;
    std::array<int, kNumReels> winningIconIDs{kNoHighlight, kNoHighlight, kNoHighlight};
};

struct LinesInfo {
    float lineWidth = 0.08f;
    std::vector<LineInfo> lineInfo;
};

class VegasDudur;

// Every function a machine button can have, in the order of its number (Spin 0); the scene file
// names them. A function's name is the controller operation the button calls: Spin starts the
// spin routine itself, and Settings and Lobby call nothing.
#define DUDUR_BUTTON_FUNCTIONS(FUNCTION)                \
    FUNCTION(Spin, nullptr)                             \
    FUNCTION(DecreaseLines, &VegasDudur::DecreaseLines) \
    FUNCTION(IncreaseLines, &VegasDudur::IncreaseLines) \
    FUNCTION(DecreaseBet, &VegasDudur::DecreaseBet)     \
    FUNCTION(IncreaseBet, &VegasDudur::IncreaseBet)     \
    FUNCTION(PayTable, &VegasDudur::PayTable)           \
    FUNCTION(MaxBet, &VegasDudur::MaxBet)               \
    FUNCTION(Settings, nullptr)                         \
    FUNCTION(Lobby, nullptr)                            \
    FUNCTION(Boost, &VegasDudur::Boost)                 \
    FUNCTION(CollectBonus, &VegasDudur::CollectBonus)   \
    FUNCTION(Auto, &VegasDudur::Auto)

struct ButtonInfo {
#define DUDUR_FUNCTION_TYPE(function, operation) function,
    enum class FunctionType { DUDUR_BUTTON_FUNCTIONS(DUDUR_FUNCTION_TYPE) };
#undef DUDUR_FUNCTION_TYPE
    platform::NodeRef sprite;
    platform::Sprite buttonUp;
    platform::Sprite buttonDown;
    FunctionType functionType = FunctionType::Spin;
};
#define DUDUR_FUNCTION_NAME(function, operation) #function,
inline constexpr std::initializer_list<const char*> kButtonFunctions = {DUDUR_BUTTON_FUNCTIONS(DUDUR_FUNCTION_NAME)};
#undef DUDUR_FUNCTION_NAME
inline const char* functionName(ButtonInfo::FunctionType type) {
    return kButtonFunctions.begin()[static_cast<std::size_t>(type)];
}

// The entries of buttonInfo that the machine uses by position; a scene file whose entries there
// hold other functions is refused.
inline constexpr std::size_t kLeaderboardButton = 5;  // blinks after a win
inline constexpr std::size_t kCollectBonusButton = 8;
struct FixedButton {
    std::size_t entry;
    ButtonInfo::FunctionType function;
};
inline constexpr FixedButton kFixedButtons[] = {
    {kLeaderboardButton, ButtonInfo::FunctionType::PayTable},
    {kCollectBonusButton, ButtonInfo::FunctionType::CollectBonus},
};

struct DisplayInfo {
    enum class FunctionType { LineCount = 0, BetAmount, TotalBet, TotalWin };
    platform::NodeRef textObject;
    FunctionType functionType = FunctionType::LineCount;
};

struct AudioInfo {
    std::string clipName;
    float audioVolume = 1;
    platform::SoundClip audioClip;
};

// The paytable's reference table and backdrop: the paytable screen (paytable_screen.cpp), whose
// prizes are those of the payout code at the stored bet per line.
class Paytable : public platform::Behaviour {
public:
    void started() override;
    void Show();
    void Hide();
    void SetScore();
    float totalBet = 0;
    platform::NodeRef paytableBack;
    std::array<int, 11> win{};
    // One prize text per row of kPrizeTable, and the line that names the bet they are for.
    std::vector<platform::NodeRef> prizeTexts;
    platform::NodeRef betLine;

private:
    void refresh();
};

// The machine's authored numbers (MachineSettings) are its own fields, as its file gives them.
class VegasDudur : public platform::Behaviour, public MachineSettings {
public:
    VegasDudur();

    // [SECTION] the parts, each with its own state; the rest of this class is the machine itself
    Panels panels{*this};
    Autospin autospin{*this};
    BoostsAndOffers boosts{*this};
    WinTicker winTicker{*this};
    PickBoard pickBoard{*this};
    MachineSound sound{*this};

    // [SECTION] scene-authored
    platform::Template prefabUserData;
    platform::NodeRef coinShower;
    platform::NodeRef specialAudio;
    platform::NodeRef bonusSymbolAudio;
    platform::NodeRef scatterObject;
    platform::NodeRef scatterCountObject;
    std::vector<float> betAmounts;
    std::vector<IconInfo> iconInfo;
    std::vector<AudioInfo> audioInfo;
    LinesInfo linesInfo;
    std::vector<ButtonInfo> buttonInfo;
    std::vector<DisplayInfo> displayInfo;
    platform::NodeRef bigWin, bigWinText;
    platform::NodeRef animacijaBonusSpin;
    platform::NodeRef ButtonsMenu;
    platform::Sprite winBetButtonUpLight, winBetButtonUp, winBetButtonDown;
    std::vector<platform::SoundClip> spinsAudio;

    // The other objects the scene's builder hands over: the profile's displays, given to the
    // profile when the scene starts, and what the win presentation shows besides the banner.
    struct ProfileDisplays {
        platform::NodeRef coinText, levelText, expText, expBar;
    };
    struct Cues {
        platform::NodeRef bigWinWords;  // BIG, MEGA or EPIC WIN
        platform::NodeRef levelUpBanner, levelUpText;
        platform::NodeRef source;
        platform::SoundClip fanfare, winJingle, refusalSound, levelUpSound;
    };
    void configure(const MachineSettings& settings) { static_cast<MachineSettings&>(*this) = settings; }
    void attach(const ProfileDisplays& displays) { profileDisplays_ = displays; }
    void attach(const Cues& cues) { cues_ = cues; }

    // [SECTION] run time
    std::vector<ReelInfo> reelInfo;
    platform::NodeRef lines;
    int tempBonusState = 0;
    bool spinning = false;
    profile::UserData* userData = nullptr;
    std::array<glm::vec3, 15> linePositions{};
    bool displayWinningEffects = false;
    bool generatingLine = false;
    bool iconsSet = false;
    int prevIconCount = 0;
    int lineCount = 1;
    std::vector<int> prevFaceIcons, faceIcons, faceSprites;
    float curSpinSpeed = 0;
    float scatterTimer = 0;
    float effectsTimer = 0;
    float totalPayout = 0;
    bool touching = false;
    bool mouseButtonDown = false;
    int numOfReels = 3;
    float reelOffsetY = -1.15f;
    float reelOffset = 0.15f;
    float reelSpace = 0.4f;
    int blankOffset = 1;
    std::array<float, kNumReels> blankReel{};
    bool doubleWin = false;
    platform::Sprite tempButtonUp, tempButtonDown;
    bool winBetButtonLight = true;
    int spinsAudioCounter = 0;
    platform::NodeRef slotCamera;
    bool longSpin = false, slowSpeed = false;
    int tempBonusCounter = 0;
    Paytable* paytable = nullptr;
    int bonusIconID = 0;

    // [SECTION] the machine as its parts and its tests read it
    const MachineSettings& settings() const { return *this; }
    bool isSpinning() const { return spinning; }
    int activeLines() const { return lineCount; }
    // Active lines × bet per line: what a spin at the lines and bet now costs.
    float stake() const { return static_cast<float>(lineCount) * betPerLine(); }
    // The coins won since the last spin started, as the win display shows them.
    float totalWin() const { return totalPayout; }
    // The picks the pending bonus grants; 0 when none is pending.
    int bonusPicksPending() const { return tempBonusState; }
    bool winEffectsOn() const { return displayWinningEffects; }
    float reelSpeedNow() const { return curSpinSpeed; }
    bool anticipating() const { return slowSpeed; }
    // Bonus symbols that have rung in the stops of the spin under way.
    int bonusSymbolsLanded() const { return tempBonusCounter; }
    const std::vector<IconInfo>& symbols() const { return iconInfo; }
    int bonusSymbol() const { return bonusIconID; }
    const std::vector<ReelInfo>& reels() const { return reelInfo; }
    // The anchor of a face position (3 × reel + row), where the lines meet it.
    const glm::vec3& lineAnchor(int face) const { return linePositions[static_cast<std::size_t>(face)]; }
    // The first button of this function; nullptr when the scene has none.
    const ButtonInfo* button(ButtonInfo::FunctionType function) const;
    // The standing outcome, as the last evaluation fixed it; a test may put another in its place.
    std::vector<LineInfo>& paylines() { return linesInfo.lineInfo; }
    const std::vector<LineInfo>& paylines() const { return linesInfo.lineInfo; }
    std::vector<int>& faces() { return faceIcons; }
    const std::vector<int>& faces() const { return faceIcons; }
    std::array<float, kNumReels>& blankStops() { return blankReel; }
    const std::array<float, kNumReels>& blankStops() const { return blankReel; }

    // [SECTION] set-up (vegas_dudur.cpp)
    void created() override;
    void started() override;
    void perFrame() override;
    // The chests' floating prize labels.
    void gui() override { pickBoard.gui(); }
    // Helpers of every part: a node shown or hidden, a sprite put on a node's renderer, a tint
    // given to a node's sprite or text.
    static void show(const platform::NodeRef& node, bool shown);
    static bool shown(const platform::NodeRef& node);
    static void showSprite(const platform::NodeRef& node, const platform::Sprite& sprite);
    static void tint(const platform::NodeRef& node, platform::Color color);

    // [SECTION] reels (vegas_dudur_reels.cpp)
    void GenerateNewReels();
    void StorePreviousFaceIcons();
    void RemovePreviousReels();
    void UpdateAmountOfReels();
    void UpdateIconsPerReel();
    void PopulateFaceIcons();
    void RepositionReel(int ID, float yPos);
    void showReels(bool shown);

    // [SECTION] spin cycle and payout (vegas_dudur_spin.cpp)
    platform::Routine Spin(float Deduction);
    void StopReel(int key);
    platform::Routine HideAnimacijaBonusSpin();
    void CalculatePayout();
    // The sum of the positive line wins CalculatePayout fixed: what the stop pays.
    float lineWinTotal() const;
    // The spin sound, which a bonus game's opening cuts short.
    void stopSpinSound();

    // [SECTION] paylines (vegas_dudur_paylines.cpp)
    void GenerateLineInfo();
    void LineVisuals(int ID);
    void ReverseLineVisuals(int ID);
    void SetVisuals();
    // Each number box in its line's colour while the line plays, faded out while it does not; while
    // the ticker names a line, the other playing lines' boxes are darkened.
    void showLineBoxes();
    void CreateLine() { generatingLine = true; }
    void GenerateNewLine();

    // [SECTION] controls and displays (vegas_dudur_controls.cpp)
    bool inputOpen() const;
    // No spin under way, no bonus game, no scatter spin, and a profile to play with: a spin may
    // start, and the lines and the bet may change.
    bool machineIdle() const;
    void Click(glm::vec2 screen);
    void ButtonsUp();
    void DarkenButtons();
    void LightenButtons();
    void IncreaseLines();
    void DecreaseLines();
    void IncreaseBet();
    void DecreaseBet();
    void MaxBet();
    float betPerLine() const;
    float GetTotalBet() const { return betPerLine(); }
    void UpdateText();
    void Mute() { sound.Mute(); }
    void MenuOn() { panels.MenuOn(); }
    void MenuQuit() { panels.MenuQuit(); }
    void InfoOn() { panels.InfoOn(); }
    void InfoQuit() { panels.InfoQuit(); }
    void YesQuit() { panels.YesQuit(); }
    void NoQuit() { panels.NoQuit(); }
    void CloseInternetPanel() { panels.CloseInternetPanel(); }
    // The AUTO button (autospin.h).
    void Auto() { autospin.Auto(); }

    // [SECTION] pick bonus (pick_board.h) and scatter spins (vegas_dudur_scatter.cpp)
    void BonusSpinWin();
    platform::Routine BonusFade() { return pickBoard.BonusFade(); }
    void ClickBonus(glm::vec2 screen) { pickBoard.ClickBonus(screen); }
    platform::Routine CheckPicks() { return pickBoard.CheckPicks(); }
    platform::Routine EndBonusGame() { return pickBoard.EndBonusGame(); }
    void CloseChest() { pickBoard.CloseChest(); }
    void RandomArrangement(std::vector<float>& values) { pickBoard.RandomArrangement(values); }
    void EngageScatters();

    // [SECTION] bonus dispatch (vegas_dudur_bonus.cpp): the rotation of the bonus games, the
    // visits of the scenes of their own, of the double-up game and of the leaderboard, and the returns
    void CallBonus();
    void SetNextBonus();
    platform::Routine Wheel();
    platform::Routine Memory();
    platform::Routine Dice();
    platform::Routine HorceRace();
    platform::Routine ExternalBonusFade();
    void EndExternalBonusGame();
    void HideUserData();
    void ShowUserData();
    void SaveData();
    void GetSavedData();
    // The leaderboard button: the pending win to the double-up game, else the balance to the leaderboard.
    void PayTable();
    // The return steps of the scene's creation and of its start.
    void returnOnCreation();
    void returnOnStart();

    // [SECTION] boosts and offers (boosts_and_offers.h)
    void Boost() { boosts.Boost(); }
    void Doublepayout() { boosts.Doublepayout(); }
    void Morebonus() { boosts.Morebonus(); }
    void quitboostpanel() { boosts.quitboostpanel(); }
    void watchnow() { boosts.watchnow(); }
    void notnow() { boosts.notnow(); }
    void dontofferagain() { boosts.dontofferagain(); }
    void GetCoin() { boosts.GetCoin(); }
    void TriplePayoutOn() { boosts.TriplePayoutOn(); }
    void TriplePayoutQuit() { boosts.TriplePayoutQuit(); }
    void TriplexButton() { boosts.TriplexButton(); }
    void ResetTripleTimer() { boosts.ResetTripleTimer(); }
    void SetMoreBonus() { boosts.SetMoreBonus(); }
    void SetBonusFrequency() { boosts.SetBonusFrequency(); }
    void ReSetMoreBonus() { boosts.ReSetMoreBonus(); }
    static void setDisplayedTimer(const platform::NodeRef& object, float timer) {
        BoostsAndOffers::setDisplayedTimer(object, timer);
    }
    void CollectBonus() { boosts.CollectBonus(); }
    platform::Routine ShowCollectBonus() { return boosts.ShowCollectBonus(); }
    void rateuson() { boosts.rateuson(); }
    void rateusoff() { boosts.rateusoff(); }
    void PrivacyPolicy() { boosts.PrivacyPolicy(); }

    // [SECTION] ads (vegas_dudur_ads.cpp), through the profile's advertising controller
    // A rewarded video, shown even when the player blocked the other ads.
    void VideoAds();
    void InterstitialAds();
    // Hides the banner and turns banners and interstitials off for good.
    void BlockAds();

    // [SECTION] win presentation (vegas_dudur_win.cpp): the credit, the symbols' animation, the
    // blinking leaderboard button, the big-win banner and its tiers, the coin shower and the
    // winning lines; the level-up banner and the refused stake
    void AddCoins(float amount, bool increment);
    void AddExperience(float amount);
    platform::Routine ShowBigWin(float payout);
    void playWinJingle();  // a win too small for the big-win fanfare
    platform::Routine BlinkWinBet();
    void setDefaultButtonLeaderBoard();
    platform::Routine CheckForAnimatedIcons(int r, int s);
    // The big-win effects off and the coin shower with them.
    void stopWinEffects();

private:
    platform::SoundPlayer* ownAudio() const;
    void moveReels();
    // Marks the line's highlighted strip positions for the win animation.
    void markWinningPositions(const LineInfo& line);
    platform::Node* lineSegment(int line, int reel) const;
    void handlePointer();
    void handleBackKey();
    ButtonInfo* leaderboardButton();
    void showWinningEffects();
    void showBigWinTier(float counted);
    platform::Routine ShowLevelUp(int level);
    // A stake the balance cannot pay: the total-bet plate flashes and a short sound plays.
    void refuseStake();
    platform::Routine FlashTotalBet();
    platform::Node* totalBetPlate() const;
    void driveScatterSpins();
    platform::Routine startExternalBonus(handoff::Visit visit);
    void stayForMissingScene(handoff::Visit visit, const std::string& scene);
    void creditVisit();
    void playSpecial(std::size_t slot);

    ProfileDisplays profileDisplays_;
    Cues cues_;
    PayContext lastPayContext;  // the bet and multipliers the standing outcome was paid with
    platform::RoutineHandle levelUp_, betFlash_;
    std::vector<std::pair<platform::NodeRef, platform::Color>> betPlateColours_;
};

}  // namespace dudur
