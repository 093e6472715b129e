// The homework panel on "home". For now a panel that closes itself and ends
// the homework state of the shell.
#pragma once

#include "platform/display.h"

namespace homework {

class homewor_mcHomework_31 : public zx::MovieClip {
public:
    homewor_mcHomework_31();
    void frame1();
    void hideHomeworks(zx::Event& e);
};

}  // namespace homework
