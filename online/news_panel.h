// The news panel on "home": frame 1 closed, frame 2 open.
#pragma once

#include "platform/display.h"

namespace online {

class news_holder_79 : public zx::MovieClip {
public:
    news_holder_79();
    void frame1();
    void frame2();
    void closeMe(zx::Event& e);
};

}  // namespace online
