// The more-games overlay that the shell opens on top of everything. Its close
// buttons are armed half a second after it shows, so the press that opened it
// cannot close it; a release on one closes it a quarter second later, once.
// Reloading (btnMore) passes through frame 2 back to frame 1, which builds
// the overlay's content anew.
#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/timer.h"

namespace online {

class McMore : public zx::MovieClip {
public:
    McMore();
    ~McMore() override;
    void frame1();
    void frame2();
    void loadMore(zx::Event& e);
    void initButtons();
    void closeMore(zx::Event& e);
    void exit();

    std::shared_ptr<zx::Timer> tm;       // arms the close buttons
    std::shared_ptr<zx::Timer> closing;  // closes the overlay

private:
    void stopTimers();
};

}  // namespace online
