// The results screen "over" and the score keeping: best score per game, the
// running total, the score histories, the overall-total submission, the
// auto-submit switch, replay, and the hooks of the leaderboard panel.
#include "platform/runtime.h"
#include "shell/game_ids.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace shell {

using zx::MouseEvent;

namespace {

const char* const kNewBest = "YOUR NEW BEST!";

std::string gameKey(double game) { return "g" + zx::numberToString(game); }

}  // namespace

void MainTimeline::frame31() {
    record = Value(false);
    zx::SoundMixer::stopAll();
    // A NaN score (a round that never wrote one) would poison the stored
    // total for good; it counts as 0 like a negative one.
    if (!(score >= 0)) score = 0;

    if (getHomework()) {
        saveGame(score, gameMode);
        saveProgress(score, gameMode);
        if (getHomeFinished() && !completeHomeworks->containsNumber(targetID)) {
            completeHomeworks->push(Value(targetID));
            sopic_complete->data->set("finished", Value(completeHomeworks));
            // Written at once: an app closed before the next flush of this
            // store would otherwise forget the finished homework.
            sopic_complete->flush();
        }
        gotoAndStop("home");
        return;
    }

    og = gameMode;
    zx::TextField* scoreText = tf("tf_score");
    if (getRelax() != 1) {
        if (isCumulative(gameMode)) score = score + stored(gameKey(gameMode)).toNumber();
        saveGame(score, gameMode);
        scoreText->setText(zx::numberToString(score));
    } else {
        bool grid = gameMode == 7 || gameMode == 8 || gameMode == 9;
        scoreText->setText(grid ? "-" : zx::numberToString(score));
    }
    mc("btnExit")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::exit);
    mc("btnExit2")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::exit);
    mc("btnAgain")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::again);
    overall = stored("total").toNumber();
    tf("tf_overall")->setText(zx::numberToString(overall));
    setMute(mc("btnMute"));
    checkTotal();
    if (stored("submit").looseEquals(Value(1)) && getRelax() == 0) submit(score);
    if (!record.toBoolean()) {
        playSound(endSound(), 1);
    } else {
        playSound(SuccessSound(), 1);
        // Only the name entry has the line; a list still open from before has not.
        if (zx::TextField* line = leader ? leader->findTf("tf_record") : nullptr) line->setText(kNewBest);
    }
    if (getRelax() != 0)
        mc("mcTitle")->gotoAndStop(2);
    else
        saveProgress(score, gameMode);
    MovieClip* board = mc("btnRes100");
    board->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showRes);
    board->prop("num") = Value(kOverallBoard);
    board->mouseChildren = false;
    board->buttonMode = true;
    mc("btnProgress")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showStats);
}

void MainTimeline::saveGame(double points, double game) {
    auto& data = *sopic->data;
    data.set("total", Value(data.get("total").toNumber() + points));
    Value best = data.get(gameKey(game));
    if (!best.isMissing() && best.toNumber() < points) {
        data.set(gameKey(game), Value(points));
        record = Value(true);
        if (MovieClip* badge = findMc("mcBest")) badge->gotoAndPlay(2);
    }
    sopic->flush();
}

void MainTimeline::saveProgress(double points, double game) {
    zx::ArrayPtr history = progressField(game);
    if (!history) return;  // no game id, no history
    history->push(Value(points));
    sopic->data->set("progress" + zx::numberToString(game), Value(history));
    sopic->flush();
}

void MainTimeline::checkTotal() {
    MovieClip* button = findMc("btnSubmit");
    if (!button) return;  // a screen without the overall-total button
    Value best = stored("best");
    if (!best.isMissing() && best.toNumber() < overall) {
        button->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::submitTotal);
        button->buttonMode = true;
    } else {
        button->removeEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::submitTotal);
        button->visible = false;
    }
    if (overall == 0) {
        button->visible = false;
        button->removeEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::submitTotal);
    }
}

void MainTimeline::submitTotal(Event&) {
    gameMode = kOverallBoard;
    submit(overall);
}

// A new leaderboard panel on top of everything, on the given frame. A panel
// still open is closed first, so that none is left behind without a handle.
static std::shared_ptr<MovieClip> openBoard(MainTimeline& main, int frame) {
    if (main.leader && main.leader->parent() == &main) main.removeChild(main.leader.get());
    auto panel = zx::Runtime::current().library().create<MovieClip>("leaderboard");
    panel->name = "leader";
    main.leader = panel;
    main.addChild(panel);
    panel->gotoAndStop(frame);
    panel->scaleX = 0.85;
    panel->scaleY = 0.85;
    return panel;
}

void MainTimeline::submit(double points) {
    auto panel = openBoard(*this, 1);
    panel->tf("score")->setText(zx::numberToString(points));
    panel->x = -5;
}

void MainTimeline::showRes(Event& e) {
    gameMode = e.currentTarget->get("num").toNumber();
    showResScreens(e);
}

void MainTimeline::showResScreens(Event&) {
    auto panel = openBoard(*this, 2);
    panel->x = -5;
}

void MainTimeline::closeLeaderboard(Event*) {
    if (leader && leader->parent() == this) removeChild(leader.get());
    leader = nullptr;
    // The panel may have submitted the total.
    if (currentLabel() != "howto") checkTotal();
}

void MainTimeline::saveNick(const std::string& name) {
    sopic->data->set("nick", Value(name));
    sopic->flush();
}

void MainTimeline::saveConsent(const Value& value) {
    sopic->data->set("consent", value);
    sopic->flush();
}

void MainTimeline::keepSubmission(std::unique_ptr<zx::URLLoader> loader) {
    std::erase_if(submissions_, [](const auto& l) { return !l->pending(); });
    submissions_.push_back(std::move(loader));
}

void MainTimeline::totalAccepted(const Value& total) {
    sopic->data->set("best", total);
    sopic->flush();
    // On "howto" the same name is the auto-submit switch.
    if (currentLabel() != "howto") checkTotal();
}

void MainTimeline::again(Event&) {
    if (leader) {
        if (leader->parent() == this) removeChild(leader.get());
        leader = nullptr;
    }
    gameMode = og;
    gotoAndStop(frameOfGame(gameMode));
}

void MainTimeline::exit(Event&) { gotoAndStop("menu"); }

void MainTimeline::setSubmit(Event&) {
    MovieClip* toggle = mc("btnSubmit");
    if (toggle->currentFrame() == 1) {
        toggle->gotoAndStop(2);
        sopic->data->set("submit", Value(1));
    } else {
        toggle->gotoAndStop(1);
        sopic->data->set("submit", Value(0));
    }
    mc("mcHelp2")->visible = false;
    sopic->data->set("submitting", Value(1));
    sopic->flush();
}

}  // namespace shell
