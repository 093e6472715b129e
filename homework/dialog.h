// The homework panel's dialog and its small clips.
#pragma once

#include "platform/display.h"
#include "shell/links_and_decor.h"

namespace homework {

// The dialog `mcInfo`: frame 1 the PIN of a new homework, 2 the note that the
// target must be above 0, 3 the PIN of a homework to remove, "removed" to 21
// the end of a removal, 22 ("welcome") the welcome note. Its backdrop covers
// the whole stage, so nothing below it can be pressed while it shows.
class homewor_Symbol9_43 : public zx::MovieClip {
public:
    homewor_Symbol9_43();
    void frame1();
    void frame2();
    void frame3();
    void frame21();
    void frame22();

    void submit(zx::Event& e);
    void remove(zx::Event& e);
    void close(zx::Event& e);
    // The typed removal PIN was refused.
    void wrong();
    // Whether the dialog stands on its removal-PIN frame, shown.
    bool asksRemovalPin() const;
    // Sends typed keys to the PIN field.
    void focusPin();
    // During a wait after wrong PINs the removal frame takes no PIN: no
    // note or hint but the wait line, nothing typed or typeable, REMOVE
    // dimmed and deaf. After it the frame is as it was on entry.
    void setWaiting(bool waiting);
    bool waiting() const { return waiting_; }

private:
    void setUpPin();
    void wireClose(const char* name);
    bool waiting_ = false;
};

// Clips that rest on their first frame until code moves them: the game
// buttons and the time tabs.
class homewor_Symbol5_50 : public shell::StillClip {};
class homewor_KopieSymbol5_51 : public shell::StillClip {};
class homewor_KopieSymbol52_52 : public shell::StillClip {};
class homewor_KopieSymbol522_53 : public shell::StillClip {};
class homewor_KopieSymbol5222_54 : public shell::StillClip {};
class homewor_KopieSymbol52222_56 : public shell::StillClip {};
class homewor_KopieSymbol522222_55 : public shell::StillClip {};
class homewor_KopieSymbol522223_57 : public shell::StillClip {};
class homewor_KopieSymbol5222232_58 : public shell::StillClip {};
class homewor_KopieSymbol52222322_60 : public shell::StillClip {};
class homewor_Symbol11_47 : public shell::StillClip {};

// The highlight of a row: rests on frame 1, plays once from frame 2.
class homewor_Symbol12_48 : public zx::MovieClip {
public:
    homewor_Symbol12_48();
    void frame1();
    void frame20();
};

// A decoration that plays in a loop.
class homewor_Symbol6copy_32 : public zx::MovieClip {};

// A hint of the dialog: hidden on frame 1, played from frame 2, it stays on
// its last frame.
class HomeworkHint : public zx::MovieClip {
public:
    HomeworkHint();
    void frame1();
    void lastFrame();
};

}  // namespace homework
