#pragma once
// The slot machine controller of "ZuruduRoz", on the "SlotCamera" object: reels, spins,
// paylines, buttons and displays, and the win presentation. The outcome math lives in
// machine/; this class presents it. Its code is split by concern into the vegas_dudur_*.cpp
// files and the part files that the sections below name.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "dudur/machine/economy.h"
#include "dudur/machine/machine.h"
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
    platform::NodeRef lineBox;  // the numbered box at the line's side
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

// The pick-bonus board; the bonus games of their own scenes use its word banner too.
struct AudioInfo {
    std::string clipName;
    float audioVolume = 1;
    platform::SoundClip audioClip;
};

// [SECTION] pick-bonus board records (pick_board.cpp)

// On each chest: its prize in coins and whether its floating label is shown.
class BonusObjectValue : public platform::Component {
public:
    float Value = 0;
    bool displayValue = false;
};

struct BonusItemInfo {
    platform::NodeRef object;  // sprite, hit box tagged "Item", BonusObjectValue
    float valueOpacity = 0;    // of the floating label
};

struct BonusInfo {
    platform::NodeRef bonusText;        // plays "ShowBonusWord"
    platform::NodeRef bonusBackground;  // plays "BonusStart" and "BonusEnd"; the bonus music's source
    platform::NodeRef bonusInfoParent;  // the picks plate, hidden before the prizes are revealed
    platform::NodeRef bonusAmountText;  // picks left
    platform::NodeRef bonusCamera;      // the board's camera and root, with the chests' sound source
    std::vector<BonusItemInfo> bonusItemInfo;
    std::vector<float> winningAmounts;           // one prize factor per chest, shuffled at every visit
    std::vector<platform::NodeRef> fadeObjects;  // their sprites' alpha follows fadeValue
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
    void configure(const MachineSettings& settings) { static_cast<MachineSettings&>(*this) = settings; }

    // [SECTION] scene-authored
    platform::Template prefabUserData;
    platform::NodeRef coinShower;
    platform::NodeRef specialAudio;
    platform::NodeRef BonusSpinPanel;
    platform::NodeRef bonusSymbolAudio;
    platform::NodeRef scatterObject;
    std::vector<float> betAmounts;
    std::vector<IconInfo> iconInfo;
    std::vector<AudioInfo> audioInfo;
    LinesInfo linesInfo;
    std::vector<ButtonInfo> buttonInfo;
    std::vector<DisplayInfo> displayInfo;
    BonusInfo bonusInfo;
    platform::NodeRef bigWin, bigWinText;
    platform::NodeRef animacijaBonusSpin;
    platform::NodeRef doubleWinIdicator, tripleWinIdicator, bonusTimerObject;
    // The profile's displays in this scene, handed to the profile when the scene starts.
    struct ProfileDisplays {
        platform::NodeRef coinText, levelText, expText, expBar;
    };
    ProfileDisplays profileDisplays;
    platform::NodeRef QuitPanel, NoInternetPanel, RateUsPanel, isOutofMoney, DoubleWinPanel, boostPanel, MenuPanel,
        InfoPanel, TriplePayoutPanel, ButtonsMenu;
    platform::NodeRef OnOffText, ONOFF;
    std::array<platform::Sprite, 2> OnOff;
    platform::Sprite winBetButtonUpLight, winBetButtonUp, winBetButtonDown, collectBonusButtonUpLight;
    std::vector<platform::SoundClip> spinsAudio;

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
    float bonusWinnings = 0;
    int lineCount = 1;
    std::vector<int> prevFaceIcons, faceIcons, faceSprites;
    float curSpinSpeed = 0;
    float scatterTimer = 0;
    float effectsTimer = 0;
    float totalPayout = 0;
    float fadeValue = 1;
    int picks = 0;
    bool touching = false;
    bool mouseButtonDown = false;
    int numOfReels = 3;
    float reelOffsetY = -1.15f;
    float reelOffset = 0.15f;
    float reelSpace = 0.4f;
    int blankOffset = 1;
    std::array<float, kNumReels> blankReel{};
    float native_width = 480, native_height = 800;
    bool doubleWin = false;
    platform::Sprite tempButtonUp, tempButtonDown;
    bool winBetButtonLight = true;
    bool collectBonusButtonLight = true;
    int spinsAudioCounter = 0;
    platform::NodeRef slotCamera;
    bool longSpin = false, slowSpeed = false;
    int tempBonusCounter = 0;
    Paytable* paytable = nullptr;
    int bonusIconID = 0;

    // [SECTION] set-up (vegas_dudur.cpp)
    void created() override;
    void started() override;
    void perFrame() override;
    static void show(const platform::NodeRef& node, bool shown);
    static bool shown(const platform::NodeRef& node);

    // [SECTION] reels (vegas_dudur_reels.cpp)
    void GenerateNewReels();
    void StorePreviousFaceIcons();
    void RemovePreviousReels();
    void UpdateAmountOfReels();
    void UpdateIconsPerReel();
    void PopulateFaceIcons();
    void RepositionReel(int ID, float yPos);

    // [SECTION] spin cycle and payout (vegas_dudur_spin.cpp)
    platform::Routine Spin(float Deduction);
    void StopReel(int key);
    platform::Routine HideAnimacijaBonusSpin();
    void CalculatePayout();
    // The sum of the positive line wins CalculatePayout fixed: what the stop pays.
    float lineWinTotal() const;

    // [SECTION] paylines (vegas_dudur_paylines.cpp)
    void GenerateLineInfo();
    void LineVisuals(int ID);
    void ReverseLineVisuals(int ID);
    void SetVisuals();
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
    void Mute();

    // [SECTION] pick bonus and scatter spins (pick_board.cpp)
    platform::Sprite openChest, closedChest;
    platform::NodeRef scatterCountObject;
    platform::NodeRef bonusWinningsText;  // the board's running total
    void BonusSpinWin();
    platform::Routine BonusFade();
    void ClickBonus(glm::vec2 screen);
    platform::Routine CheckPicks();
    platform::Routine EndBonusGame();
    void CloseChest();
    void RandomArrangement(std::vector<float>& values);
    void EngageScatters();
    // The chests' floating prize labels.
    void gui() override;

    // [SECTION] bonus dispatch (vegas_dudur_bonus.cpp): the rotation of the five bonus games, the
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

    // [SECTION] boosts and offers (boosts_and_offers.cpp): the boost panel, the double-win and
    // triple-X boosts, the more-bonus boost, the out-of-money gift, the free bonus and the rate prompt
    static constexpr float kMoreBonusSeconds = 120;
    static constexpr const char* kTripleXAttention = "attention";  // the clip of animatorTripleX
    // The machine's triple-X button (TripleX) carries its picture (TripleButtonImage) and its
    // attention animation (animatorTripleX); TripleXButton is the triple-X panel's button.
    platform::NodeRef TripleX, TripleXButton, TripleButtonImage, animatorTripleX;
    platform::NodeRef TripleTimerText, TripleBrText;
    std::array<platform::Sprite, 2> TriplexTimer;  // 0 idle, 1 running
    // The texts of the more-bonus and double-win timers, inside bonusTimerObject and doubleWinIdicator.
    platform::NodeRef bonusTimerText, doubleWinTimerText;
    // The boost panel's double-win offer, which waits while a triple win runs.
    platform::NodeRef boostDoubleWinButton;
    void Boost();
    void Doublepayout();
    void Morebonus();
    void quitboostpanel();
    void watchnow();
    void notnow();
    void dontofferagain();
    void GetCoin();
    void TriplePayoutOn();
    void TriplePayoutQuit();
    void TriplexButton();
    void ResetTripleTimer();
    void SetMoreBonus();
    void SetBonusFrequency();
    void ReSetMoreBonus();
    // Seconds as "mm:ss", truncated; a time at or below 0 shows 00:00. Both timer texts are world
    // texts here, so one operation serves the triple-win timer too.
    static void setDisplayedTimer(const platform::NodeRef& object, float timer);
    void CollectBonus();
    platform::Routine ShowCollectBonus();
    void rateuson();
    void rateusoff();
    void PrivacyPolicy();
    void CloseInternetPanel();

    // [SECTION] ads (vegas_dudur_ads.cpp), through the profile's advertising controller
    // A rewarded video, shown even when the player blocked the other ads.
    void VideoAds();
    void InterstitialAds();
    // Hides the banner and turns banners and interstitials off for good.
    void BlockAds();

    // [SECTION] every win explained, the level-up and the refused stake (win_ticker.cpp)
    // The ticker over the marquee names each paying line in turn: its number box, the symbols
    // that paid, the words for them and the amount.
    struct WinTicker {
        platform::NodeRef plate;
        platform::NodeRef frame, badge;  // take the line's colour
        platform::NodeRef number, amount, words;
        std::array<platform::NodeRef, kNumReels> symbols;
    };
    static constexpr float kTickerSeconds = 1.6f;
    static constexpr float kLevelUpSeconds = 2.4f;
    WinTicker winTicker;
    platform::NodeRef lineBoxGlow;  // behind the number box of the line the ticker names
    platform::NodeRef bigWinWords;  // BIG, MEGA or EPIC WIN
    platform::NodeRef levelUpBanner, levelUpText;
    platform::NodeRef cueAudio;
    platform::SoundClip fanfare, refusalSound, levelUpSound;
    int tickerLine = -1;        // the line the ticker names; -1 while it is off
    PayContext lastPayContext;  // the bet and multipliers the standing outcome was paid with
    void startTicker();
    void stopTicker();
    platform::Routine TickWins();
    void showTickerLine(int line);
    platform::Routine ShowLevelUp(int level);
    // A stake the balance cannot pay: the total-bet plate flashes and a short sound plays.
    void refuseStake();
    platform::Routine FlashTotalBet();
    platform::Node* totalBetPlate() const;

    // [SECTION] win presentation (vegas_dudur_win.cpp)
    void AddCoins(float amount, bool increment);
    void AddExperience(float amount);
    platform::Routine ShowBigWin(float payout);
    platform::Routine BlinkWinBet();
    void setDefaultButtonLeaderBoard();
    platform::Routine CheckForAnimatedIcons(int r, int s);

    // [SECTION] autospin and turbo (autospin.cpp): spins requested one after another
    // until a count, a bonus, a panel, a big enough win or a short balance stops them; and reels
    // that run faster without changing any outcome
    static constexpr int kUntilStopped = -1;
    static constexpr std::array<int, 5> kAutospinCounts{10, 25, 50, 100, kUntilStopped};
    // The win limits the player can set, as multiples of the total bet; 0 sets none.
    static constexpr std::array<float, 6> kWinLimits{0, 10, 25, 50, 100, 250};
    static constexpr float kTurboSpeedUp = 3;
    platform::NodeRef AutospinPanel, autoCountText, winLimitText, turboText, turboBadge;
    int autospinsLeft = 0;     // kUntilStopped, or the spins still to request
    std::size_t winLimit = 0;  // into kWinLimits
    bool turbo = false;
    // The AUTO button: opens the choice, or stops the spins under way.
    void Auto();
    void StartAutospin(int count);
    void StopAutospin();
    void ChangeWinLimit(int step);
    void ToggleTurbo();
    // A tap on the reels: stops the autospin and, with turbo, brings the reels to their stops.
    void TapOnReels();
    float spinStartWait() const;
    float reelSpeed() const;
    platform::NodeRef reelWindow;  // the reels' hit box

    // [SECTION] sound (machine_sound.cpp): the music, the click of every button, the volumes
    // and the sound switch, all remembered
    struct VolumeSlider {
        platform::SoundGroup group = platform::SoundGroup::Effects;
        platform::NodeRef track, fill, knob, value;
        float width = 1;  // world units
    };
    std::array<VolumeSlider, 2> volumeSliders;  // music, effects
    platform::NodeRef machineMusic, clickAudio;
    void ClickSound();
    void GrabSlider(platform::SoundGroup group);

private:
    void restoreAutospin();
    void autospinPerFrame();
    void autospinAfterStop();
    void showAutospinState();
    bool anyPanelShown() const;
    bool autospinWatching_ = false;
    bool bonusAhead_ = false;
    float autospinPause_ = 0;
    void startSound();
    void soundPerFrame();
    void showVolume(const VolumeSlider& slider);
    VolumeSlider* dragging_ = nullptr;
    bool reelsSlammed_ = false;

    // Boosts (boosts_and_offers.cpp): their named operations, the restore at the scene's start and
    // the frame's timers and indicators.
    void defineBoostOperations();
    void startBoosts();
    void boostsPerFrame();
    void rewardThenVideo(const platform::NodeRef& offer, const std::function<void()>& reward);
    IconInfo* bonusIcon();
    ButtonInfo* collectBonusButton();
    void showTripleXRunning(bool running);
    // The charges held, on the triple-X panel, whose button looks dimmed while there are none.
    void showTripleXCharges();
    void startCollectBonusBlink();
    void openLink(const char* setting);
    platform::RoutineHandle collectBonusBlink_;
    platform::RoutineHandle ticker_, levelUp_, betFlash_;
    std::vector<std::pair<platform::NodeRef, platform::Color>> betPlateColours_;
    void showBigWinTier(float counted);

    static void showSprite(const platform::NodeRef& node, const platform::Sprite& sprite);
    platform::SoundPlayer* ownAudio() const;
    void moveReels();
    // Marks the line's highlighted strip positions for the win animation.
    void markWinningPositions(const LineInfo& line);
    platform::Node* lineSegment(int line, int reel) const;
    void handlePointer();
    void handleBackKey();
    ButtonInfo* leaderboardButton();
    void showWinningEffects();
    platform::Routine startExternalBonus(handoff::Visit visit);
    std::string sceneOf(handoff::Visit visit) const;
    void stayForMissingScene(handoff::Visit visit, const std::string& scene);
    void creditVisit();
    void playSpecial(std::size_t slot);
    // Pick bonus: the fade between machine and board, the scatter-spin driver, and what the
    // board owes should the run end before it closes (stored at once).
    void fadeBoard();
    void driveScatterSpins();
    void storeWhatTheBoardOwes();
    void playSlot(std::size_t slot, const platform::NodeRef& source);
    void showBoardCamera(bool board);
};

}  // namespace dudur
