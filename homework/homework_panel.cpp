#include "homework/homework_panel.h"

#include "shell/main_timeline.h"

namespace homework {

homewor_mcHomework_31::homewor_mcHomework_31() { addFrameScript(0, &homewor_mcHomework_31::frame1); }

void homewor_mcHomework_31::frame1() {
    stop();
    zx::MovieClip* button = mc("btnExit");
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &homewor_mcHomework_31::hideHomeworks);
    button->buttonMode = true;
}

void homewor_mcHomework_31::hideHomeworks(zx::Event&) {
    if (auto* main = shell::mainOf(this)) main->homeWork = false;
    visible = false;
}

}  // namespace homework
