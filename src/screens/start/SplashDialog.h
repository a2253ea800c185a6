// The first screen while the program starts: a full-screen picture chosen
// for the screen size and a band at the bottom with the current start-up
// step.
#pragma once

#include "screens/ScreenId.h"
#include "screens/start/StartHost.h"
#include "ui/DialogId.h"
#include "ui/UIDialog.h"

#include <memory>
#include <mutex>
#include <string>

namespace korvel {

class Image;

class SplashDialog : public UIDialog {
public:
    // A picture the data folder may hold in place of the built-in ones.
    static constexpr const char* kOwnPictureFile = "splashbk.png";
    // The archive of the built-in pictures in the data folder; entries are
    // named "splashbk_<width>_<height>_16".
    static constexpr const char* kPictureArchive = "splash.zbi";

    struct PictureSize {
        int width;
        int height;
    };
    // The built-in picture sizes, in the order searched.
    static constexpr PictureSize kPictureSizes[] = {{320, 460}, {320, 480}, {480, 320}, {240, 320}, {272, 480},
                                                    {320, 240}, {480, 272}, {480, 800}, {800, 480}};

    // host: where the pictures are found.
    explicit SplashDialog(StartHost& host);
    ~SplashDialog() override;

    const char* getClassName() const override { return "SplashDialog"; }
    int getDialogId() const override { return kSplashDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;

    // The start-up step shown in the band; called on the user-interface
    // thread on each progress event. Only the band is repainted; an empty
    // text hides it.
    void setProgressText(std::string text);

    // The built-in size nearest to a screen that has no picture of its
    // own size: no taller than the screen and nearer in both directions
    // than every size before it.
    static PictureSize nearestPictureSize(int width, int height);

    const Image* background() const { return background_.get(); }
    UIPoint imagePosition() const { return {imageX_, imageY_}; }
    int textSize() const { return textSize_; }
    UIPoint textCentre() const { return {textX_, textY_}; }

private:
    void loadBackground(int width, int height);
    // The band of the step text, across the bottom of the screen.
    Rect band() const;
    void paintPicture(RasterCanvas& canvas);

    StartHost& host_;
    std::unique_ptr<Image> background_;
    // The screen size the background was chosen for: the splash is laid
    // out again when the boot puts it back over the map screen, while the
    // user-interface thread may be painting the picture it holds.
    int backgroundForWidth_ = 0, backgroundForHeight_ = 0;
    std::mutex textLock_;
    std::string progressText_;
    int textX_ = 0, textY_ = 0;
    int textSize_ = 0;
    int imageX_ = 0, imageY_ = 0;
};

}  // namespace korvel
