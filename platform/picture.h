// Pictures downloaded from the network: sniffed, checked and decoded in
// memory (never written to disk), then shown as a bitmap.
//
// Only PNG, JPEG and GIF are taken, each through its own library with limits
// that hold before any pixel is decoded: every image and frame of the file
// within kMaxPictureSide a side, the decoder's work bounded (the rows the
// picture declares, JPEG scans, GIF frames, a time budget) and its memory at
// a few times that of the largest picture. A reply over kMaxPictureBytes is
// refused by the loader.
//
// Decoding runs on worker threads (PictureDecoder), never on the game's
// thread: the finished pixels come back as a completion on the main loop,
// like a network reply. The content's pictures that are decoded on demand
// go through the same workers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"

namespace zx {

inline constexpr int kMaxPictureSide = 1024;
inline constexpr size_t kMaxPictureBytes = 5 * 1024 * 1024;

struct PictureLimits {
    int maxSide = kMaxPictureSide;
    // Real progressive JPEGs carry a dozen scans; each costs a pass over
    // the whole picture.
    int maxJpegScans = 100;
    // Only the first image is shown, but every one is checked.
    int maxGifFrames = 1000;
    double budgetMs = 2000;
    // libjpeg's working memory (a progressive picture keeps all its
    // coefficients: 6 MB at 1024 x 1024).
    size_t maxDecoderBytes = 24 * 1024 * 1024;
};

// Decoded pixels, premultiplied ARGB (Cairo's layout), row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

enum class PictureType { Unknown, Png, Jpeg, Gif };

PictureType sniffPicture(const std::string& bytes);
// The size a picture's header declares; false when the header cannot be read.
bool pictureHeaderSize(const std::string& bytes, PictureType type, int& width, int& height);
// The picture, or null with `why` set: "picture too large (W x H)" or
// "picture refused: ...". The decoder stops, refused, as soon as `cancel`
// turns true.
std::shared_ptr<const Picture> decodePicture(const std::string& bytes, std::string& why,
                                             const PictureLimits& limits = {},
                                             const std::atomic<bool>* cancel = nullptr);

// A display object showing a picture at its own size from (0, 0).
std::shared_ptr<Shape> makeBitmap(std::shared_ptr<const Picture> picture);

// Decodes pictures on worker threads; the runtime owns one and hands its
// outcomes to their sinks on the main loop, once per frame.
class PictureDecoder {
public:
    struct Result;
    struct Sink {
        uint64_t job = 0;  // the job whose outcome this sink still wants
        virtual ~Sink() = default;
        virtual void decoded(Result& r) = 0;
    };
    struct Result {
        uint64_t id = 0;
        std::shared_ptr<const Picture> picture;
        std::string why;
        std::weak_ptr<Sink> sink;
    };

    explicit PictureDecoder(int threads = 2);
    ~PictureDecoder();  // stops every job and waits for the workers
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void setLimits(const PictureLimits& l);
    PictureLimits limits() const;

    uint64_t start(std::string bytes, std::weak_ptr<Sink> sink);
    // Other work that makes a picture on a worker (reading and decoding a
    // file of the content, say): the picture, or null with `why` set. It
    // should stop, refused, once `cancel` turns true.
    using Work = std::function<std::shared_ptr<const Picture>(std::string& why, const std::atomic<bool>& cancel)>;
    uint64_t start(Work work, std::weak_ptr<Sink> sink);
    // Stops a job (its decoder leaves at its next check); nothing of it is
    // delivered.
    void cancel(uint64_t id);
    // Hands every finished outcome to its sink, each through `dispatch`.
    void deliver(const std::function<void(const std::function<void()>&)>& dispatch);
    // Jobs waiting or being decoded.
    bool working() const;
    // Working, or finished and not yet delivered.
    bool pending() const;
    // Waits in real time, at most `ms`, until a job finishes.
    void wait(int ms);

private:
    struct Job {
        uint64_t id = 0;
        std::string bytes;
        Work work;  // when set, in place of decoding `bytes`
        std::shared_ptr<std::atomic<bool>> cancel;
        std::weak_ptr<Sink> sink;
    };
    void run();
    uint64_t queue(Job job);

    const int threadCount_;
    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<Job> queue_;
    std::map<uint64_t, std::shared_ptr<std::atomic<bool>>> running_;
    std::vector<Result> results_;
    std::vector<std::thread> threads_;
    PictureLimits limits_;
    uint64_t nextId_ = 1;
    uint64_t finishedCount_ = 0;
    bool stopping_ = false;
};

// Loads one picture from an http or https address through the runtime's
// loader and policy, and has it decoded off the game's thread. Like any
// loader it belongs to its owner: destroyed or closed, it cancels its
// transfer and its decoding and delivers nothing.
class PictureLoader {
public:
    PictureLoader();
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void onComplete(std::function<void(std::shared_ptr<const Picture>)> f);
    void onIOError(std::function<void(const std::string& why)> f);
    void load(const std::string& url);
    void close();
    // Downloading or decoding.
    bool pending() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::weak_ptr<Http> http_;
};

}  // namespace zx
