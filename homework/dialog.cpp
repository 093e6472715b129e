/*
 * Frame scripts set up the homework dialog on each frame it enters: they clear the PIN field, wire
 * the buttons and stop the playhead. Pressing submit passes a four-character PIN to the parent
 * panel's homeWorkReady. Pressing remove first asks the panel to show the wait note, which may
 * call setWaiting, and then hands the press to removeHomework. The panel in turn calls wrong or
 * setWaiting back on the dialog. Two small clips only stop or rewind on fixed frames.
 */
#include "homework/dialog.h"

#include "homework/homework_panel.h"
#include "platform/utf8.h"
#include "shell/main_timeline.h"

namespace homework {

using zx::MouseEvent;

namespace {

// The characters a PIN field takes: digits, hyphen, caret and backslash.
constexpr const char* kPinCharacters = "0-9\\-\\^\\\\";
// HomeworkHint's last frame script goes at index 11, which is frame 12.
constexpr int kHintFrames = 12;
// A button that takes no press for now looks it.
constexpr double kDimmed = 0.45;

// Counts code points rather than bytes, so "é" counts as one character although it takes two
// bytes.
size_t characters(const std::string& s) { return zx::utf8Decode(s).size(); }

// A null clip is skipped. Turning off mouseChildren keeps the button's inner parts from taking the
// press themselves.
void wireButton(zx::MovieClip* b, homewor_Symbol9_43* dialog, void (homewor_Symbol9_43::*m)(zx::Event&)) {
    if (!b) return;
    b->addEventListener(MouseEvent::MOUSE_DOWN, dialog, m);
    b->mouseChildren = false;
    b->buttonMode = true;
}

}  // namespace

// Frame script indices start at 0, so frame21 runs at index 20.
homewor_Symbol9_43::homewor_Symbol9_43() {
    addFrameScript(0, &homewor_Symbol9_43::frame1);
    addFrameScript(1, &homewor_Symbol9_43::frame2);
    addFrameScript(2, &homewor_Symbol9_43::frame3);
    addFrameScript(20, &homewor_Symbol9_43::frame21);
    addFrameScript(21, &homewor_Symbol9_43::frame22);
}

// Runs on each entry to a PIN frame. The four-character cap matches the length that submit and
// remove check for.
void homewor_Symbol9_43::setUpPin() {
    zx::TextField* pin = tf("tf_pass");
    pin->setRestrict(kPinCharacters);
    pin->maxChars = 4;
    pin->setText("");
}

void homewor_Symbol9_43::focusPin() {
    // Typing goes to the PIN at once, without a press on the field first.
    zx::Stage* s = stage();
    if (zx::TextField* pin = findTf("tf_pass"); s && pin) s->focus = pin;
}

// findMc may give null, which wireButton ignores, so a frame without this button is fine.
void homewor_Symbol9_43::wireClose(const char* name) { wireButton(findMc(name), this, &homewor_Symbol9_43::close); }

void homewor_Symbol9_43::frame1() {
    setUpPin();
    wireButton(mc("btnFinnish"), this, &homewor_Symbol9_43::submit);
    stop();
    wireClose("btnExit");
}

void homewor_Symbol9_43::frame2() {
    wireClose("btnClose");
    wireClose("btnExit");
}

void homewor_Symbol9_43::frame3() {
    waiting_ = false;  // the frame's children are new
    setUpPin();
    wireButton(mc("btnRemove"), this, &homewor_Symbol9_43::remove);
    mc("info3")->visible = false;
    stop();
    wireClose("btnExit");
}

// Once a removal ends, the dialog hides itself and rests on frame 1 until it is shown again.
void homewor_Symbol9_43::frame21() {
    visible = false;
    gotoAndStop(1);
}

void homewor_Symbol9_43::frame22() {
    wireClose("btnClose");
    wireClose("btnExit");
}

bool homewor_Symbol9_43::asksRemovalPin() const { return visible && currentFrame() == 3; }

// Only exactly four characters are sent. A parent that is not the panel makes the cast null, and
// then nothing is sent.
void homewor_Symbol9_43::submit(zx::Event&) {
    std::string pin = tf("tf_pass")->text();
    if (characters(pin) == 4) {
        if (auto* panel = dynamic_cast<homewor_mcHomework_31*>(parent())) panel->homeWorkReady(pin);
    } else {
        mc("info")->gotoAndPlay(2);
        focusPin();
    }
}

void homewor_Symbol9_43::remove(zx::Event& e) {
    auto* panel = dynamic_cast<homewor_mcHomework_31*>(parent());
    // The wait is read afresh: a press as it ends finds the dialog as before.
    if (panel) panel->showPinNote();
    // showPinNote may have just set waiting_, in which case the press does nothing.
    if (waiting_) return;
    if (characters(tf("tf_pass")->text()) == 4) {
        // The panel checks the PIN against the record and calls wrong() back when it is refused.
        if (panel) panel->removeHomework(e);
    } else {
        zx::MovieClip* hint = mc("info2");
        hint->visible = true;
        mc("info3")->visible = false;
        hint->gotoAndPlay(2);
        focusPin();
    }
}

void homewor_Symbol9_43::setWaiting(bool waiting) {
    // An unchanged state returns at once, so each timer tick neither clears the text nor moves
    // focus again.
    if (waiting == waiting_) return;
    waiting_ = waiting;
    zx::TextField* pin = findTf("tf_pass");
    zx::MovieClip* hint = findMc("info2");
    if (zx::MovieClip* note = findMc("info3")) note->visible = false;
    if (zx::MovieClip* button = findMc("btnRemove")) button->alpha = waiting ? kDimmed : 1;
    if (waiting) {
        if (hint) hint->visible = false;
        if (pin) {
            pin->setText("");
            pin->input = false;
        }
        // Focus is cleared only when it is on the PIN field.
        if (zx::Stage* s = stage(); s && pin && s->focus == pin) s->focus = nullptr;
    } else {
        if (hint) {
            hint->gotoAndStop(1);
            hint->visible = true;
        }
        if (pin) pin->input = true;
        focusPin();
    }
}

void homewor_Symbol9_43::wrong() {
    if (auto* hint = findMc("info2")) hint->visible = false;
    if (auto* note = findMc("info3")) note->visible = true;
    focusPin();  // the typed text stays for correction
}

void homewor_Symbol9_43::close(zx::Event&) {
    if (currentLabel() == "welcome") {
        // Storing welcome as 1 keeps the panel's frame 1 from showing the welcome note again.
        if (auto* main = shell::mainOf(this); main && main->sopic_complete) {
            main->sopic_complete->data->set("welcome", zx::Value(1));
            main->sopic_complete->flush();
        }
    }
    // A PIN typed and abandoned does not wait in the hidden dialog.
    if (auto* pin = findTf("tf_pass")) pin->setText("");
    gotoAndStop(1);
    visible = false;
}

// frame20 rewinds to frame 1, so a play from frame 2 runs through once.
homewor_Symbol12_48::homewor_Symbol12_48() {
    addFrameScript(0, &homewor_Symbol12_48::frame1);
    addFrameScript(19, &homewor_Symbol12_48::frame20);
}
void homewor_Symbol12_48::frame1() { stop(); }
void homewor_Symbol12_48::frame20() { gotoAndStop(1); }

HomeworkHint::HomeworkHint() {
    addFrameScript(0, &HomeworkHint::frame1);
    addFrameScript(kHintFrames - 1, &HomeworkHint::lastFrame);
}
void HomeworkHint::frame1() { stop(); }
void HomeworkHint::lastFrame() { stop(); }

}  // namespace homework
