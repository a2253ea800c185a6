// The off-screen OpenGL ES 1.1 context of the 3D renderer. It renders into a
// 16-bit RGB565 pixel buffer of the caller (rows top to bottom). On Linux the
// GL draws into its own pbuffer; finishFrame() copies what was drawn back
// into the caller's buffer, so pixels that no drawing touched keep their
// contents (the landmarks land over the map frame).
#pragma once

#include <cstdint>

namespace korvel::platform {

// Pixels of the bound buffer, edges included, rows counted from the top;
// empty when right < left or bottom < top.
struct PixelArea {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool isEmpty() const { return right < left || bottom < top; }
    // Widens the area to hold the other one.
    void unite(const PixelArea& other);
};

class EglContext {
public:
    EglContext() = default;
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Display, configuration and context; alphaSize −1 means any. False when
    // no display can be made (no GL on this machine).
    bool init(int bufferSize, int redSize, int greenSize, int blueSize, int alphaSize);
    // Make the context render for pixels (width × height RGB565). Makes the
    // context current on the calling thread.
    bool bindBitmap(uint16_t* pixels, int width, int height);
    // Waits for the GL and writes every pixel drawn since the bind (or since
    // the last finishFrame) into the bound buffer.
    bool finishFrame();
    // The same for a frame whose drawing lies inside area: only the area is
    // read back, which costs what the area costs, not the whole buffer.
    bool finishFrame(const PixelArea& area);
    // Makes the context current on the calling thread (after a thread change).
    bool makeCurrent();
    // Detaches the context from the calling thread, so that another thread
    // can make it current: a context is current on one thread at a time.
    void releaseCurrent();
    void release();
    // Trades contexts with other: a context made on one thread (init makes
    // nothing current) is taken over by the thread that renders with it.
    void swap(EglContext& other) noexcept;
    // Ends the GL display of the process, with the driver's worker threads;
    // for the end of the program, after every context was released.
    static void terminateDisplay();

    bool isInitialised() const { return initialised_; }
    uint16_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void clearCoverage();
    // The same inside an area of GL pixels (rows from the bottom).
    void clearCoverage(int x, int y, int width, int height);

    bool initialised_ = false;
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int major_ = 0;
    int minor_ = 0;
    uint16_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace korvel::platform
