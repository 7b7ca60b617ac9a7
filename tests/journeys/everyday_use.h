// What a person does every day, as steps that the fault journeys repeat: recording, dressing,
// saving an outfit, logging in and out. Each step starts and ends on the main screen, and returns
// whether it got through; a step cut short by a fault leaves the app as the fault left it.
#pragma once

#include <set>
#include <string>

#include "journey.h"

namespace pelmora::journeys {

class EverydayUse : public Journey {
protected:
    enum class Ending { Save, Retry };

    // Records for about that many seconds, pauses, then saves (ending on the preview page, then
    // back) or throws the recording away.
    bool record(int seconds, Ending ending);
    // Picks the item of that name on that tab of the avatar menu.
    bool dress(const std::string& tab, const std::string& item);
    // Saves the outfit on the avatar under the name; logs in first when nobody is.
    bool savePreset(const std::string& name);
    // Wears the first saved outfit of the list that is not worn now.
    bool switchPreset();
    bool logOut();
    // From the main screen: opens the login page through the preset list and logs in by SMS code,
    // registering the number when the server does not know it.
    bool logIn();

    bool loggedIn() const;
    bool loadingDialogShows();
    // From now on, notes in `seen` each of these texts that shows, however briefly: toasts.
    void watchFor(std::set<std::string> texts);
    std::set<std::string> seen;

    bool menuOpen() const;
    bool openAvatarMenu();
    void closeAvatarMenu();
    // On the login page: the SMS-code login, with the registration that a new number asks for.
    bool logInBySms();

    std::string mobile = "13700137000";
    std::string password = "pass1234";
};

} // namespace pelmora::journeys
