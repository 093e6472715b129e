// The more-games overlay that the shell opens on top of everything; it asks
// the shell to remove it when closed.
#pragma once

#include "platform/display.h"

namespace online {

class McMore : public zx::MovieClip {
public:
    McMore();
    void frame1();
    void closeMore(zx::Event& e);
};

}  // namespace online
