/*
 * Builds the promotion grid. Frame 1 reads the list type from the store "typp" and resets it to
 * "ios" unless it already holds one of the two known types. It then marks the matching tab and
 * requests the promotion list for that type. Tiles are laid out four to a row, and each loads its
 * own picture and opens its link when pressed. Choosing a tab saves the type and sends the overlay
 * to frame 2, which rebuilds the grid.
 */
#include "online/promotion_grid.h"

#include "online/score_protocol.h"
#include "platform/log_text.h"
#include "platform/runtime.h"

namespace online {

namespace {

constexpr double kColumnStep = 103;
constexpr int kPerRow = 4;
constexpr double kRowGap = 15;
constexpr double kPictureSide = 60;

const char* const kNoGames = "No games yet";
const char* const kFree = "ios";
const char* const kPremium = "premium_ios";

}  // namespace

hholders___loading_437::hholders___loading_437() { addFrameScript(0, &hholders___loading_437::frame1); }

std::string hholders___loading_437::listType() const {
    // If there is no store or the value is not a string, the free list is used.
    zx::Value typ = sopicc ? sopicc->data->get("typ") : zx::Value();
    return typ.isString() ? typ.toString() : kFree;
}

void hholders___loading_437::frame1() {
    auto& rt = zx::Runtime::current();
    sopicc = &rt.stores().getLocal("typp");
    // Only the two list types the server knows; anything else read from the
    // store is put back to the free list.
    zx::Value typ = sopicc->data->get("typ");
    if (!typ.isString() || (typ.toString() != kFree && typ.toString() != kPremium)) {
        sopicc->data->set("typ", zx::Value(kFree));
        sopicc->flush();
    }
    std::string type = listType();
    zx::MovieClip* b1 = mc("b1");
    zx::MovieClip* b2 = mc("b2");
    b1->gotoAndStop(1);
    b2->gotoAndStop(1);
    zx::trace("sopicc.data.typ" + type);
    (type == kFree ? b1 : b2)->gotoAndStop(2);
    for (auto [button, num] : {std::pair{b1, kFree}, std::pair{b2, kPremium}}) {
        button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &hholders___loading_437::chooseTyp);
        button->prop("num") = zx::Value(num);
        button->mouseChildren = false;
        button->buttonMode = true;
    }
    myLoaderRes = std::make_unique<zx::URLLoader>(zx::URLLoader::Format::Variables);
    myLoaderRes->onComplete([this](const zx::URLReply& r) { onResLoad(r); });
    myLoaderRes->onIOError([this](const std::string&) { onResFailed(); });
    // The status line is cleared before the request is sent.
    tf("tf_status")->setText("");
    myLoaderRes->load(promotionFeed(cacheBustingValue(), type));
    // Layout restarts, so the first tile sits at (0, 0).
    spacerY = 0;
    counter = 0;
    spacerX = 0;
}

void hholders___loading_437::chooseTyp(zx::Event& e) {
    if (!e.currentTarget || !sopicc) return;
    sopicc->data->set("typ", e.currentTarget->get("num"));
    sopicc->flush();
    // The overlay's frame 2 leads back to its frame 1, which builds the grid
    // anew; this grid, its request and its pictures go with it.
    if (auto* overlay = dynamic_cast<zx::MovieClip*>(parent())) overlay->gotoAndStop(2);
}

void hholders___loading_437::onResLoad(const zx::URLReply& reply) {
    mc("mcLoading")->visible = false;
    zx::MovieClip* holder = mc("holder");
    // On the premium list, each tile's btnGet mark is moved to frame 2.
    bool premium = listType() == kPremium;
    auto& lib = zx::Runtime::current().library();
    for (const Row& row : readRows(reply.data, {"image", "link"})) {
        auto tile = lib.create<PhotoHolder___loading>("PhotoHolder___loading");
        if (!tile) return;
        holder->addChild(tile);
        if (premium)
            if (zx::MovieClip* mark = tile->findMc("btnGet")) mark->gotoAndStop(2);
        tile->x = spacerX;
        tile->y = spacerY;
        spacerX += kColumnStep;
        counter += 1;
        // The first four tiles go to x 0, 103, 206 and 309. After the fourth, the row drops by
        // that tile's height plus 15 and x returns to 0, so the fifth tile starts the next row.
        if (counter % kPerRow == 0) {
            spacerY += tile->height() + kRowGap;
            spacerX = 0;
            counter = 0;
        }
        // The tile is placed before its picture is requested, so a late or failed picture never
        // moves the grid.
        tile->loadImage(row.at("image"), row.at("link"));
    }
    tf("tf_status")->setText(holder->numChildren() == 0 ? kNoGames : "");
}

// No list: the mark goes and a line says so; REFRESH tries again.
void hholders___loading_437::onResFailed() {
    mc("mcLoading")->visible = false;
    tf("tf_status")->setText(kNoConnection);
}

void PhotoHolder___loading::loadImage(const std::string& picture, const std::string& link) {
    market = link;
    imageLoader = std::make_unique<zx::PictureLoader>();
    imageLoader->onComplete([this](std::shared_ptr<const zx::Picture> p) { loadComplete(std::move(p)); });
    imageLoader->onIOError([this](const std::string& why) { errorHandler(why); });
    imageLoader->load(picture);
    addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &PhotoHolder___loading::openLink);
    buttonMode = true;
    mouseChildren = false;
}

void PhotoHolder___loading::loadComplete(std::shared_ptr<const zx::Picture> picture) {
    zx::MovieClip* frame = findMc("bc");
    if (!frame || !picture) return;
    // Height and width are both set to 60, so every picture is shown square whatever its shape.
    auto bitmap = zx::makeBitmap(std::move(picture));
    frame->addChild(bitmap);
    bitmap->setHeight(kPictureSide);
    bitmap->setWidth(kPictureSide);
    image = bitmap.get();
    // The placeholder named "bc" inside the frame is hidden once the picture is in.
    if (zx::DisplayObject* placeholder = frame->getChildByName("bc")) placeholder->visible = false;
}

void PhotoHolder___loading::errorHandler(const std::string& why) {
    zx::trace("promotion picture failed: " + zx::logValue(why));
    // A tile whose picture fails is hidden but keeps its place, so a gap stays in the grid.
    visible = false;
}

void PhotoHolder___loading::openLink(zx::Event&) {
    zx::trace(zx::logValue(market));
    zx::Runtime::current().openUrl(market);
}

}  // namespace online
