// The "2" offer on "howto": play the multiplication and division variant of
// the chosen game instead.
#pragma once

#include "platform/display.h"

namespace shell {

class Kopiebc_extra2_208 : public zx::MovieClip {
public:
    Kopiebc_extra2_208();
    void frame1();
    void closeMe(zx::Event& e);
    void closeMe2(zx::Event& e);
};

}  // namespace shell
