#pragma once
// The consent controller, on the profile's object so that it exists before anything shows an
// ad and outlives every scene its request may span. Until consent is stored it asks the
// country-code service whether this player must be asked; if so it shows the terms panel,
// which closes only when the player agrees. The advertising controller waits for windowClosed.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/net/http.h"

namespace profile {
class UserData;
}

namespace ads {

class Consent : public platform::Behaviour {
public:
    enum class State { None = 0, WaitingForResponse = 1, ERROR = 2, OK = 3 };

    static constexpr const char* kDisagreeMessage =
        "In order to play the game you must agree to this privacy policy and give an explicit and informed "
        "consent to the processing of your personal data in accordance with this privacy policy.";

    platform::NodeRef ChangeText;  // the panel's message, one text line per child
    platform::NodeRef TermsOfServicePanel;
    static bool AgreeBool;
    static bool windowClosed;
    profile::UserData* userData = nullptr;
    std::string URL;
    State state = State::None;
    std::vector<std::string> values;

    Consent();
    ~Consent() override;
    void created() override;
    void started() override;

    platform::Routine SetEU();
    platform::Routine LoadWebSetings();
    void Agree();
    void DisAgree();
    void PanelClose();
    bool GetValue() const { return AgreeBool; }

private:
    void buildPanel();
    void showMessage(const std::string& message, bool warning);
    void answered(const platform::HttpResponse& response);

    platform::HttpClient* http_ = nullptr;
    platform::HttpClient::RequestId request_ = 0;
    bool asking_ = false;
};

}  // namespace ads
