#pragma once
// The pick bonus's board of chests, inside the machine's scene: it opens over the machine, takes
// the picks, shows every prize and pays the picked ones when it closes. The bonus games of their
// own scenes open with its word banner too.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

namespace dudur {

class VegasDudur;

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
    platform::NodeRef bonusInfoParent;  // the picking hint, hidden before the prizes are revealed
    platform::NodeRef bonusAmountText;  // picks left
    platform::NodeRef bonusCamera;      // the board's camera and root, with the chests' sound source
    std::vector<BonusItemInfo> bonusItemInfo;
    std::vector<float> winningAmounts;           // one prize factor per chest, shuffled at every visit
    std::vector<platform::NodeRef> fadeObjects;  // their sprites' alpha follows fadeValue
};

class PickBoard {
public:
    // The reference screen of the chests' labels.
    static constexpr float native_width = 480, native_height = 800;

    // What stands in a chest's place once the prizes are revealed and the chest itself is no
    // longer drawn: the chest opened, and the mark of a picked one.
    struct RevealedChest {
        platform::NodeRef opened;  // a sprite; drawn dimmer for a chest not picked
        platform::NodeRef picked;
    };
    struct Scene {
        BonusInfo bonusInfo;
        platform::Sprite openChest, closedChest;
        platform::NodeRef bonusWinningsText;  // the board's running total
        std::vector<RevealedChest> revealed;  // one a chest, in the chests' order
    };

    explicit PickBoard(VegasDudur& machine) : machine_(machine) {}
    // The scene's builder hands the board over; a test may hand over another.
    void attach(Scene scene) { scene_ = std::move(scene); }
    const Scene& scene() const { return scene_; }

    // The rotation's turn for the board: the picks the bonus grants, then BonusFade.
    void grantPicks(int picks) { picks_ = picks; }
    platform::Routine BonusFade();
    void ClickBonus(glm::vec2 screen);
    platform::Routine CheckPicks();
    platform::Routine EndBonusGame();
    void CloseChest();
    void RandomArrangement(std::vector<float>& values);
    // The word that opens every bonus game.
    void showBonusWord();
    // Hidden from the scene's creation until a board opens.
    void hidePickingHint();

    // The fade between the machine and the board, each frame; the chests' labels, each GUI pass.
    void perFrame();
    void gui();

    int picks() const { return picks_; }
    float bonusWinnings() const { return bonusWinnings_; }
    // 1 shows the machine, 0 the board.
    float fadeValue() const { return fadeValue_; }

private:
    // What the board owes should the run end before it closes, stored at once.
    void storeWhatItOwes();
    void playSlot(std::size_t slot, const platform::NodeRef& source);
    // The board as a result: every chest open where it stood, the picked ones marked; or none.
    void showResult(const std::vector<bool>& picked);
    void hideResult();
    void showBoardCamera(bool board);

    VegasDudur& machine_;
    Scene scene_;
    int picks_ = 0;
    float bonusWinnings_ = 0;
    float fadeValue_ = 1;
};

}  // namespace dudur
