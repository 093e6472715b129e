#include "shell/main_timeline.h"

#include <cmath>

#include "platform/runtime.h"
#include "shell/sounds.h"

namespace shell {

using zx::ArrayPtr;
using zx::makeArray;
using zx::MouseEvent;
namespace SoundMixer = zx::SoundMixer;

MainTimeline::MainTimeline() {
    addFrameScript(0, &MainTimeline::frame1);
    addFrameScript(1, &MainTimeline::frame2);
    addFrameScript(2, &MainTimeline::frame3);
    addFrameScript(3, &MainTimeline::frame4);
    addFrameScript(4, &MainTimeline::frame5);
    addFrameScript(5, &MainTimeline::frame6);
    addFrameScript(6, &MainTimeline::frame7);
    addFrameScript(7, &MainTimeline::frame8);
    addFrameScript(8, &MainTimeline::frame9);
    addFrameScript(9, &MainTimeline::frame10);
    addFrameScript(10, &MainTimeline::frame11);
    addFrameScript(11, &MainTimeline::frame12);
    addFrameScript(12, &MainTimeline::frame13);
    addFrameScript(13, &MainTimeline::frame14);
    addFrameScript(14, &MainTimeline::frame15);
    addFrameScript(15, &MainTimeline::frame16);
    addFrameScript(16, &MainTimeline::frame17);
    addFrameScript(17, &MainTimeline::frame18);
    addFrameScript(18, &MainTimeline::frame19);
    addFrameScript(19, &MainTimeline::frame20);
    addFrameScript(20, &MainTimeline::frame21);
    addFrameScript(21, &MainTimeline::frame22);
    addFrameScript(22, &MainTimeline::frame23);
    addFrameScript(23, &MainTimeline::frame24);
    addFrameScript(24, &MainTimeline::frame25);
    addFrameScript(25, &MainTimeline::frame26);
    addFrameScript(26, &MainTimeline::frame27);
    addFrameScript(30, &MainTimeline::frame31);
}

MainTimeline* mainOf(const zx::DisplayObject* obj) {
    return obj ? dynamic_cast<MainTimeline*>(obj->root()) : nullptr;
}

Value MainTimeline::stored(const std::string& key) const { return sopic ? sopic->data->get(key) : Value(); }

ArrayPtr MainTimeline::progressField(double game) const {
    if (!(game >= 1 && game <= 22) || game != std::floor(game)) return nullptr;
    return progress[static_cast<size_t>(game)];
}

// ---------------------------------------------------------------- start-up

namespace {

// A first-run group: written whole when its first key is missing.
struct Group {
    std::vector<std::string> keys;
    bool histories;  // [0] arrays instead of 0
};

std::vector<std::string> range(const char* prefix, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

}  // namespace

void MainTimeline::frame1() {
    auto& stores = zx::Runtime::current().stores();
    sopic_complete = &stores.getLocal("homework11");
    completeHomeworks = makeArray();
    homeWork = false;
    homeFinished = false;
    targetScore = 0;
    targetID = 0;
    Value finished = sopic_complete->data->get("finished");
    if (finished.isMissing() || !finished.isArray()) {
        // A value of another kind cannot hold ids; it is treated as missing.
        sopic_complete->data->set("finished", Value(makeArray()));
        sopic_complete->flush();
    } else {
        completeHomeworks = finished.asArray();
    }
    current = Value(1);
    audio = 1;
    gameID = 236;
    gameMode = 1;
    nick = "GUEST";
    sopic = &stores.getLocal("zumbrix");
    auto& data = *sopic->data;

    std::vector<std::string> a = range("g", 1, 11);
    a.insert(a.end(), {"total", "nick", "best"});
    const Group groups[] = {
        {a, false},
        {range("g", 12, 17), false},
        {range("g", 18, 20), false},
        {{"g21"}, false},
        {{"g22"}, false},
        {range("progress", 1, 11), true},
        {range("progress", 12, 17), true},
        {range("progress", 18, 20), true},
        {{"progress21"}, true},
        {{"progress22"}, true},
    };
    for (const auto& g : groups) {
        if (!data.get(g.keys.front()).isMissing()) continue;
        for (const auto& k : g.keys) {
            if (k == "nick")
                data.set(k, Value("GUEST"));
            else if (g.histories)
                data.set(k, Value(makeArray({Value(0)})));
            else
                data.set(k, Value(0));
        }
        sopic->flush();
    }
    // A hand-edited or damaged store may hold a best, the total or a history
    // entry that is not a number ("abc", true, a list): it would show as it
    // is, or as NaN, and no new best could ever be stored over it. Such a
    // value reads as 0, so the next round stores a real one; every other key
    // stays as it is.
    bool repaired = false;
    auto asScore = [&](Value& v) {
        if (v.isNumber() && std::isfinite(v.toNumber())) return;
        v = Value(0);
        repaired = true;
    };
    std::vector<std::string> scoreKeys = range("g", 1, 22);
    scoreKeys.insert(scoreKeys.end(), {"total", "best"});
    for (const auto& k : scoreKeys) {
        Value v = data.get(k);
        if (v.isMissing()) continue;  // a missing key keeps its meaning
        asScore(v);
        data.set(k, v);
    }
    for (int n = 1; n <= 22; ++n) {
        std::string key = "progress" + std::to_string(n);
        Value v = data.get(key);
        if (!v.isArray()) {
            // A history that is not an array starts again from the seed so
            // the results screen and the graph have one to work with.
            v = Value(makeArray({Value(0)}));
            data.set(key, v);
            repaired = true;
        }
        for (auto& entry : v.asArray()->items) asScore(entry);
        progress[static_cast<size_t>(n)] = v.asArray();
    }
    if (repaired) sopic->flush();
    if (data.get("consent").isMissing()) {
        data.set("consent", Value(0));
        sopic->flush();
    }
    record = Value(false);
    // Only a text is a name: a damaged store's null or list would be shown
    // in the name field and sent to the score server as "null" or worse.
    Value storedNick = data.get("nick");
    nick = storedNick.isString() ? storedNick.toString() : "GUEST";
    if (data.get("submit").isMissing()) {
        data.set("submit", Value(1));
        sopic->flush();
    }
}

void MainTimeline::frame2() { stop(); }

// ------------------------------------------------------ game ids, contract

double MainTimeline::getRelax() const { return relaxMode.toNumber(); }

std::string MainTimeline::frameOfGame(double id) {
    if (id == 8 || id == 9) return "g7";
    return "g" + zx::numberToString(id);
}

void MainTimeline::startHomework(const Value& game, const Value& target, const Value& homeworkId,
                                 const Value& timeMode) {
    gameMode = game.toNumber();
    targetScore = target.toNumber();
    targetID = homeworkId.toNumber();
    homeWork = true;
    timeLimitedHomework = timeMode;
    gotoAndStop(frameOfGame(gameMode));
}

// Most game frames only hold still, name their id and wire the sound switch.
void MainTimeline::plainGameFrame(double id) {
    stop();
    gameMode = id;
    setMute(mc("btnMute"));
}

// MATH TEST and its variant keep their round and lives on the shell.
void MainTimeline::mathTestFrame(double id) {
    stop();
    gameMode = id;
    round = Value(1);
    lives = Value(3);
    score = 0;
    setMute(mc("btnMute"));
}

void MainTimeline::frame6() { plainGameFrame(1); }
void MainTimeline::frame7() { plainGameFrame(2); }
void MainTimeline::frame8() { plainGameFrame(3); }
void MainTimeline::frame9() { plainGameFrame(4); }
void MainTimeline::frame10() { plainGameFrame(5); }
void MainTimeline::frame11() { plainGameFrame(6); }
void MainTimeline::frame12() {
    stop();
    if (gameMode != 7 && gameMode != 8) gameMode = 9;
    setMute(mc("btnMute"));
}
// Ids 8 and 9 play on "g7", so these two frames are never entered.
void MainTimeline::frame13() { stop(); }
void MainTimeline::frame14() { stop(); }
void MainTimeline::frame15() { mathTestFrame(10); }
void MainTimeline::frame16() {
    lang = Value("en");
    score = 0;
    gameMode = 11;
    setMute(mc("btnMute"));
    stop();
    if (timeLimitedHomework.looseEquals(Value(2))) tf("tf_time")->visible = false;
}
void MainTimeline::frame17() {
    gameMode = 12;
    score = 0;
    level = Value(0);
    setMute(mc("btnMute"));
    stop();
}
void MainTimeline::frame18() {
    gameMode = 13;
    score = 0;
    setMute(mc("btnMute"));
    stop();
}
void MainTimeline::frame19() {
    gameMode = 14;
    score = 0;
    setMute(mc("btnMute"));
    stop();
}
void MainTimeline::frame20() { plainGameFrame(15); }
void MainTimeline::frame21() { plainGameFrame(16); }
void MainTimeline::frame22() { plainGameFrame(17); }
void MainTimeline::frame23() { mathTestFrame(18); }
void MainTimeline::frame24() { plainGameFrame(19); }
void MainTimeline::frame25() { plainGameFrame(20); }
void MainTimeline::frame26() { plainGameFrame(21); }
void MainTimeline::frame27() { plainGameFrame(22); }

// ------------------------------------------------------------------ sound

void MainTimeline::playSound(const zx::Sound& sound, double volume, double loops, double start) {
    double l = std::isnan(loops) ? 0 : std::trunc(loops);
    auto channel = sound.play(start, static_cast<int>(l));
    channel->setVolume(volume);
}

void MainTimeline::mute(Event& e) {
    auto* button = dynamic_cast<MovieClip*>(e.currentTarget);
    if (audio != 1) {
        audio = 1;
        if (button) button->gotoAndStop(1);
        sopic->data->set("mute", Value(0));
        SoundMixer::setVolume(1);
    } else {
        audio = 0;
        if (button) button->gotoAndStop(2);
        sopic->data->set("mute", Value(1));
        SoundMixer::setVolume(0);
    }
}

void MainTimeline::setMute(MovieClip* button) {
    button->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::mute);
    button->buttonMode = true;
    button->mouseChildren = false;
    button->gotoAndStop(1);
    if (SoundMixer::volume() != 0) {
        button->gotoAndStop(1);
        audio = 1;
    } else {
        button->gotoAndStop(2);
        audio = 0;
    }
}

}  // namespace shell
