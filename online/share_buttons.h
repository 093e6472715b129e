// The two share buttons: on the results screen and in the leaderboard panel.
// A press shares a sentence with the score its host shows.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

namespace online {

// "I just scored 120 points in Zumbrix! Can you beat my score? Download now: "
// and the store page. Without a store page the sentence ends at the question,
// rather than inviting a download from nowhere.
std::string ScoreShareText(const std::string& scoreText, const std::string& storePage);
// The setting "storePage" when the link gate lets it through, else "".
std::string storePage();

class ShareButton : public zx::MovieClip {
public:
    // `field`: the host's text field that shows the score.
    explicit ShareButton(const char* field);
    void frame1();
    void share(zx::Event& e);

private:
    const char* field_;
};

// On the results screen: the score shown in the main timeline's tf_score.
class Symbol2copy2_393 : public ShareButton {
public:
    Symbol2copy2_393() : ShareButton("tf_score") {}
};

// In the leaderboard panel: the score waiting to be submitted.
class KopieSymbol41_470 : public ShareButton {
public:
    KopieSymbol41_470() : ShareButton("score") {}
};

// A clip of the panels that loops frames 2 to 50 once started.
class Symbol5_391 : public zx::MovieClip {
public:
    Symbol5_391();
    void frame1();
    void frame50();
};

// The clips of the online panels that rest on frame 1.
const std::vector<std::string>& onlineStillClips();

}  // namespace online
