// The promotion grid of the more-games overlay: the list of promoted apps
// from the score server, four tiles a row, each with its downloaded picture
// and a link opened in the browser. The list type ("ios" or "premium_ios")
// is kept in the store "typp".
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/http.h"
#include "platform/picture.h"
#include "platform/store.h"

namespace online {

class hholders___loading_437 : public zx::MovieClip {
public:
    hholders___loading_437();
    void frame1();
    void onResLoad(const zx::URLReply& reply);
    void onResFailed();
    void chooseTyp(zx::Event& e);

    zx::SharedObject* sopicc = nullptr;
    std::unique_ptr<zx::URLLoader> myLoaderRes;
    int counter = 0;
    double spacerX = 0;
    double spacerY = 0;

private:
    std::string listType() const;
};

class PhotoHolder___loading : public zx::MovieClip {
public:
    void loadImage(const std::string& picture, const std::string& link);
    void loadComplete(std::shared_ptr<const zx::Picture> picture);
    void errorHandler(const std::string& why);
    void openLink(zx::Event& e);

    std::string market;
    std::unique_ptr<zx::PictureLoader> imageLoader;
    zx::DisplayObject* image = nullptr;
};

}  // namespace online
