// Sharing a sentence. There is no share sheet on the desktop: the program's
// sharer puts the text on the clipboard and answers true, and the runtime
// then shows the content's "ShareNote" for a moment. Headless, shares are
// only recorded.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/timer.h"

namespace zx {

struct ShareRecord {
    std::string text;
    std::string link;
};

// A clip that removes itself from its parent after a while.
class TransientClip : public MovieClip {
public:
    ~TransientClip() override;
    void removeAfter(double ms);
    void expire();

private:
    std::shared_ptr<Timer> timer_;
};

}  // namespace zx
