#pragma once
// The first-run consent screen "GDPR": explains personalised advertising and stores the
// player's yes or no before the lobby opens.
#include "platform/core/behaviour.h"

namespace flow {

class GDPR : public platform::Behaviour {
public:
    platform::NodeRef mainPanel;          // the question; hidden once it is answered
    platform::NodeRef yesPanel, noPanel;  // the answers' plates; no rule reads them
    platform::NodeRef mainText;           // carries a platform::UiTextBox

    void started() override;
    void onYesClick();
    void onNoClick();
    void onPLClick();
    void onCloseClick();

private:
    void answer(int yes);
};

}  // namespace flow
