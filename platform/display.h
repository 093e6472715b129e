// The display list: display objects, containers, shapes, sprites, text
// fields, the stage and movie clips with frame timelines.
//
// Objects are held by shared pointers; a container owns its children. Code
// reaches children by instance name and gets plain pointers, which stay valid
// for the rest of the event being handled even when the child is removed
// meanwhile (the runtime keeps removed objects until the event is over).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/graphics.h"
#include "platform/value.h"

namespace zx {

class DisplayObjectContainer;
class MovieClip;
class Shape;
class Stage;
class TextField;
class Runtime;
struct SymbolDef;
struct ChildDef;

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Matrix operator*(const Matrix& m) const;  // this after m: (this * m)(p) = this(m(p))
    Matrix inverted() const;
    void apply(double x, double y, double& ox, double& oy) const;
    Rect transform(const Rect& r) const;  // the bounds of the transformed rectangle
    double scaleFactor() const;  // the larger axis scale, for raster resolution
};

// Thrown when code asks for a child that the content does not have; the
// runtime reports it and carries on with the next event.
struct MissingChild : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    enum class Kind { Shape, Text, Container };

    explicit DisplayObject(Kind k) : kind_(k) {}
    ~DisplayObject() override = default;

    Kind kind() const { return kind_; }

    std::string name;
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;  // degrees, clockwise
    double alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;
    bool cacheAsBitmap = false;  // a hint; every object's art is cached anyway
    // A window onto a container's content: only the area of scrollRect (in
    // the content's own coordinates) shows, with its top-left corner at the
    // object's origin. Nothing of the content outside it is drawn or takes
    // a press; moving the rectangle scrolls the content.
    std::optional<Rect> scrollRect;
    void setScrollRect(double wx, double wy, double ww, double wh) {
        Rect r;
        r.x = wx;
        r.y = wy;
        r.w = ww;
        r.h = wh;
        r.empty = false;
        scrollRect = r;
    }

    // Size of the bounds in the parent's space; setting rescales.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    // The pointer in this object's own coordinates.
    double mouseX() const;
    double mouseY() const;

    DisplayObjectContainer* parent() const { return parent_; }
    // The document clip while this object is on the stage, else null.
    MovieClip* root() const;
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }

    // From the object's content to its parent (a scrollRect's offset included).
    Matrix localMatrix() const;
    Matrix globalMatrix() const;  // to stage coordinates
    void globalToLocal(double sx, double sy, double& lx, double& ly) const;
    void localToGlobal(double lx, double ly, double& sx, double& sy) const;

    // Bounds in the object's own coordinates (art, text box, children).
    virtual Rect localBounds() const = 0;
    // Bounds in the coordinates of `space` (an ancestor, or null for the stage).
    Rect boundsIn(const DisplayObject* space) const;
    // Whether the visible art under a stage point belongs to this object.
    virtual bool hitTestPoint(double stageX, double stageY) const;
    // Whether a stage point lies within the scrollRect window (true without one).
    bool windowContains(double stageX, double stageY) const;

    // Dynamic properties that code puts on clips (num, letter, res, ...).
    Value& prop(const std::string& key) { return props_[key]; }
    Value get(const std::string& key) const;
    bool hasProp(const std::string& key) const { return props_.count(key) > 0; }

    // Renderer bookkeeping: the cached raster of this object's own content.
    mutable std::shared_ptr<void> renderCache;

    // Timeline bookkeeping: the transform the timeline last applied. When code
    // has changed it since, the timeline leaves this object alone.
    bool takeTimelineTransform(double nx, double ny, double nsx, double nsy, double nrot, double nalpha);
    bool scriptedTransform() const { return scripted_; }

protected:
    DisplayObject* asDisplayObject() override { return this; }

private:
    friend class DisplayObjectContainer;
    friend class MovieClip;
    friend class Runtime;

    Kind kind_;
    DisplayObjectContainer* parent_ = nullptr;
    bool removedFromParent_ = false;
    std::map<std::string, Value> props_;
    struct Applied {
        double x, y, sx, sy, rot, alpha;
    };
    bool hasApplied_ = false;
    bool scripted_ = false;
    Applied applied_{};
};

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() : DisplayObject(Kind::Container) {}
    ~DisplayObjectContainer() override;

    bool mouseChildren = true;
    // Presses on this container and on everything in it are dropped until the
    // runtime's clock (Runtime::nowMs) reaches this time: a panel that opens
    // under a finger still tapping takes none of those taps, whichever of its
    // buttons they land on. The objects stay where a press finds them; the
    // press is simply not delivered (nor its release, nor a held look).
    double pressesFromMs = 0;

    DisplayObject* addChild(std::shared_ptr<DisplayObject> child);
    DisplayObject* addChildAt(std::shared_ptr<DisplayObject> child, int index);
    void removeChild(DisplayObject* child);
    void removeChildAt(int index);
    DisplayObject* getChildAt(int index) const;
    DisplayObject* getChildByName(const std::string& name) const;
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    int numChildren() const { return static_cast<int>(children_.size()); }
    bool contains(const DisplayObject* d) const;
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    std::shared_ptr<DisplayObject> sharedChild(const DisplayObject* child) const;

    // Children by instance name, for code. mc() and tf() throw MissingChild
    // when the child is not there; the find forms return null instead.
    MovieClip* mc(const std::string& name) const;
    TextField* tf(const std::string& name) const;
    MovieClip* findMc(const std::string& name) const;
    TextField* findTf(const std::string& name) const;

    Rect localBounds() const override;
    bool hitTestPoint(double stageX, double stageY) const override;

    // The container's own art, drawn below its children (Sprite and MovieClip).
    Graphics graphics;
    // Art drawn over the children, in the coordinates of the container's
    // scrollRect window (it does not scroll) and within it; part of neither
    // the bounds nor the presses (a scroll mark).
    std::shared_ptr<Shape> overlay;

private:
    void detach(size_t index);
    std::vector<std::shared_ptr<DisplayObject>> children_;
};

class Shape : public DisplayObject {
public:
    Shape() : DisplayObject(Kind::Shape) {}
    Graphics graphics;
    Rect localBounds() const override { return graphics.bounds(); }
    bool hitTestPoint(double stageX, double stageY) const override;
};

class Sprite : public DisplayObjectContainer {
public:
    bool buttonMode = false;
};

struct TextFormat {
    std::string font = "Main";
    double size = 20;
    uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    enum class Align { Left, Center, Right } align = Align::Left;
    double leading = 0;
};

// Which characters an input field takes: "a-z0-9", "^abc", ranges and the
// escapes \- \^ \\ as the restrict texts of the game use them.
class CharRestriction {
public:
    CharRestriction() = default;
    explicit CharRestriction(const std::string& spec);
    bool allows(char32_t c) const;
    bool active() const { return active_; }

private:
    struct Range {
        char32_t lo, hi;
        bool allow;
    };
    std::vector<Range> ranges_;
    bool active_ = false;
    bool startsAllowing_ = false;
};

class TextField : public DisplayObject {
public:
    TextField() : DisplayObject(Kind::Text) {}

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    void appendText(const std::string& t) { setText(text_ + t); }

    uint32_t textColor() const { return format_.color; }
    void setTextColor(uint32_t c);
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& f);

    // The box, in the field's own coordinates from (0, 0).
    double fieldWidth = 100, fieldHeight = 30;
    bool multiline = false;
    bool wordWrap = false;
    bool selectable = false;
    bool embedFonts = true;
    bool input = false;  // takes typed text when focused
    bool displayAsPassword = false;  // drawn as one dot a character; the text is unchanged
    // What the field shows: the text, or its dots.
    std::string shownText() const;
    int maxChars = 0;    // 0: no limit; applies to typing only
    void setRestrict(const std::string& spec);
    const std::string& restrict() const { return restrictSpec_; }
    // Typing: each character that the restriction and the limit allow.
    void typeText(const std::string& utf8);
    void typeBackspace();

    bool hasBackground = false;
    uint32_t background = 0xFFFFFF;
    bool hasBorder = false;
    uint32_t border = 0x000000;

    Rect localBounds() const override;
    bool hitTestPoint(double stageX, double stageY) const override;
    uint64_t version() const { return version_; }

private:
    std::string text_;
    TextFormat format_;
    std::string restrictSpec_;
    CharRestriction restriction_;
    uint64_t version_ = 1;
};

class Stage : public DisplayObjectContainer {
public:
    Stage(double w, double h) : stageWidth(w), stageHeight(h) {}
    double stageWidth, stageHeight;
    uint32_t color = 0xFFFFFF;
    TextField* focus = nullptr;  // the input field that takes typed text
};

// One entry of a clip into a frame whose script is still to run.
struct FrameEntry {
    std::weak_ptr<DisplayObject> clip;
    int frame = 0;
    uint64_t serial = 0;
};

// A clip with a frame timeline. Frames count from 1; labels name frames.
class MovieClip : public Sprite {
public:
    MovieClip();
    ~MovieClip() override;

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const;
    // The label of the current frame or of the nearest labelled frame before it.
    std::string currentLabel() const;
    // The frame of a label, or 0 when there is none.
    int frameOfLabel(const std::string& label) const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();

    // Scripts run on every entry to a frame; index counts from 0.
    void addFrameScript(int index, std::function<void()> script);
    template <class T>
    void addFrameScript(int index, void (T::*m)()) {
        T* self = static_cast<T*>(this);
        addFrameScript(index, [self, m] { (self->*m)(); });
    }

    const SymbolDef* symbol() const { return symbol_.get(); }
    const std::string& symbolName() const;

    // Called by the library once, right after construction: builds the
    // children of frame 1 and records the entries whose scripts are due.
    void bindSymbol(std::shared_ptr<const SymbolDef> def, std::vector<FrameEntry>& entries);

private:
    friend class Runtime;
    friend class Library;

    void gotoFrame(int frame, bool play);
    void enterFrame(int frame, std::vector<FrameEntry>& entries);
    void advancePlayhead(std::vector<FrameEntry>& entries);
    void updateTimelineChildren(int prev, int frame, std::vector<FrameEntry>& entries);
    void applyMotion(int frame);
    void runEntry(const FrameEntry& e);
    int resolve(const std::string& label) const;

    std::shared_ptr<const SymbolDef> symbol_;
    int currentFrame_ = 1;
    bool playing_ = true;
    uint64_t serial_ = 1;  // counts frame entries; a queued script runs only for its own entry
    int inScript_ = 0;
    bool hasQueuedGoto_ = false;
    int queuedFrame_ = 0;
    bool queuedPlay_ = false;
    std::map<int, std::function<void()>> scripts_;  // by frame number
    std::vector<std::weak_ptr<DisplayObject>> slots_;  // the timeline's instance per child definition
};

}  // namespace zx
