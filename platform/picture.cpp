/*
 * Turns picture bytes into decoded pictures. The format is recognised from the leading bytes, and
 * the size the header declares is checked against the limits before a codec decodes the bytes.
 * PictureDecoder runs such decodes, or given work, on a few worker threads that share one
 * mutex-guarded queue, running set and result list. Results wait until deliver is called and reach
 * their sink only while it still expects that job. PictureLoader chains a download into the
 * decoder and keeps the transfer and job ids so close can cancel either.
 */
#include "platform/picture.h"

#include <algorithm>

#include "platform/picture_codecs.h"
#include "platform/runtime.h"

namespace zx {

namespace {

// Reads two bytes as a big-endian number: bytes 0x01 0x02 give 258, while le16 reads the same pair
// as 513.
uint32_t be16(const std::string& b, size_t i) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[i])) << 8) | static_cast<unsigned char>(b[i + 1]);
}

uint32_t be32(const std::string& b, size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }

uint32_t le16(const std::string& b, size_t i) {
    return static_cast<unsigned char>(b[i]) | (static_cast<uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8);
}

// Walks the JPEG markers after the start-of-image bytes until it reaches a frame header, and gives
// up on any byte where a marker should be but is not.
bool jpegSize(const std::string& b, int& w, int& h) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
        unsigned char m = static_cast<unsigned char>(b[i + 1]);
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Start-of-image, 0x01 and the restart markers carry no length, so only their two marker
        // bytes are skipped.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        // The segment length counts its own two bytes but not the marker, hence the step of 2 +
        // len.
        uint32_t len = be16(b, i + 2);
        if (len < 2) return false;
        // Start-of-frame markers lie in 0xC0 to 0xCF, but 0xC4, 0xC8 and 0xCC in that range are
        // not frame headers.
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // The frame header is marker (2), length (2) and precision (1), then height at offset
            // 5 and width at offset 7.
            if (i + 9 > b.size()) return false;
            h = static_cast<int>(be16(b, i + 5));
            w = static_cast<int>(be16(b, i + 7));
            return true;
        }
        i += 2 + len;
    }
    return false;
}

}  // namespace

PictureType sniffPicture(const std::string& b) {
    // Only the signature is checked here, so the rest of the bytes may still be unreadable.
    if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return PictureType::Png;
    if (b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0) return PictureType::Jpeg;
    if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) return PictureType::Gif;
    return PictureType::Unknown;
}

bool pictureHeaderSize(const std::string& b, PictureType type, int& w, int& h) {
    switch (type) {
        case PictureType::Png:
            // The first chunk is IHDR: width and height, big-endian.
            if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
            // Caps each side at 2^30 so a 32-bit value read from the file still fits a positive
            // int.
            w = static_cast<int>(std::min<uint32_t>(be32(b, 16), 1u << 30));
            h = static_cast<int>(std::min<uint32_t>(be32(b, 20), 1u << 30));
            return true;
        case PictureType::Gif:
            if (b.size() < 10) return false;
            w = static_cast<int>(le16(b, 6));
            h = static_cast<int>(le16(b, 8));
            return true;
        case PictureType::Jpeg: return jpegSize(b, w, h);
        case PictureType::Unknown: return false;
    }
    return false;
}

std::shared_ptr<const Picture> decodePicture(const std::string& bytes, std::string& why, const PictureLimits& limits,
                                             const std::atomic<bool>* cancel) {
    // Returns null with the reason in `why` on every refusal; the guard carries the limits and the
    // cancel flag into the codec.
    DecodeGuard guard{limits, cancel};
    PictureType type = sniffPicture(bytes);
    if (type == PictureType::Unknown) {
        why = "picture refused: not a PNG, JPEG or GIF picture";
        return nullptr;
    }
    int w = 0, h = 0;
    if (!pictureHeaderSize(bytes, type, w, h)) {
        why = "picture refused: unreadable picture header";
        return nullptr;
    }
    // The size the header declares, before any decoder starts; each decoder
    // checks again every image it meets.
    if (w > limits.maxSide || h > limits.maxSide) {
        why = "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return nullptr;
    }
    auto pic = std::make_shared<Picture>();
    std::string problem = decodeWithCodec(type, bytes, guard, *pic);
    // The codec reports an image over the limits as "too large", which gets the same wording as
    // the header check but without the sizes.
    if (problem == "too large") {
        why = "picture too large";
        return nullptr;
    }
    if (!problem.empty()) {
        why = "picture refused: " + problem;
        return nullptr;
    }
    if (pic->width <= 0 || pic->height <= 0) {
        why = "picture refused: an empty picture";
        return nullptr;
    }
    return pic;
}

// Wraps a picture in a shape whose one rectangle, of the picture's size, is filled with it; a null
// picture gives an empty shape.
std::shared_ptr<Shape> makeBitmap(std::shared_ptr<const Picture> picture) {
    auto shape = std::make_shared<Shape>();
    if (!picture) return shape;
    Primitive p;
    p.path = rectPath(0, 0, picture->width, picture->height);
    p.image = std::move(picture);
    shape->graphics.add(std::move(p));
    return shape;
}

// ------------------------------------------------------------ decoder

PictureDecoder::PictureDecoder(int threads) : threadCount_(std::max(1, threads)) {}

// Flags every running job as cancelled and drops the queued ones under the lock. It then wakes all
// workers, so each sees stopping_ and returns before it is joined.
PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (auto& [id, flag] : running_) flag->store(true);
        queue_.clear();
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
}

void PictureDecoder::setLimits(const PictureLimits& l) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = l;
}

PictureLimits PictureDecoder::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

uint64_t PictureDecoder::start(std::string bytes, std::weak_ptr<Sink> sink) {
    Job job;
    job.bytes = std::move(bytes);
    job.sink = std::move(sink);
    return queue(std::move(job));
}

uint64_t PictureDecoder::start(Work work, std::weak_ptr<Sink> sink) {
    Job job;
    job.work = std::move(work);
    job.sink = std::move(sink);
    return queue(std::move(job));
}

uint64_t PictureDecoder::queue(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t id = nextId_++;
    // The sink learns its job id before any worker can run the job, so deliver can match results
    // against it.
    if (auto s = job.sink.lock()) s->job = id;
    job.id = id;
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    queue_.push_back(std::move(job));
    // Workers start with the first picture and stay for the runtime's life.
    if (threads_.size() < static_cast<size_t>(threadCount_) && threads_.size() < queue_.size() + running_.size())
        threads_.emplace_back([this] { run(); });
    work_.notify_one();
    return id;
}

// Sets the flag a running job sees and removes the job from the queue and from undelivered
// results. A job that finishes later is not reported, because run checks the flag.
void PictureDecoder::cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = running_.find(id); it != running_.end()) it->second->store(true);
    std::erase_if(queue_, [id](const Job& j) { return j.id == id; });
    std::erase_if(results_, [id](const Result& r) { return r.id == id; });
}

void PictureDecoder::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_[job.id] = job.cancel;
        // The limits are copied under the lock, so setLimits may change them while this decode
        // runs unlocked.
        PictureLimits limits = limits_;
        lock.unlock();
        Result r;
        r.id = job.id;
        r.sink = job.sink;
        if (job.work) {
            try {
                r.picture = job.work(r.why, *job.cancel);
            } catch (const std::exception& e) {
                r.picture = nullptr;
                r.why = e.what();
            }
            // Work that returns neither a picture nor a reason is given one, so its failure never
            // reaches the sink with empty text.
            if (!r.picture && r.why.empty()) r.why = "no picture";
        } else {
            r.picture = decodePicture(job.bytes, r.why, limits, job.cancel.get());
        }
        // Frees the bytes and the work's captures before relocking, since the job object lives on
        // until the next loop.
        job.bytes.clear();
        job.bytes.shrink_to_fit();
        job.work = nullptr;
        lock.lock();
        running_.erase(job.id);
        // A cancelled job's result is dropped, but its finish is still counted so that wait wakes.
        if (!job.cancel->load()) results_.push_back(std::move(r));
        ++finishedCount_;
        done_.notify_all();
    }
}

// Takes every result in one swap so dispatch runs without the mutex. A result is passed on only
// while its sink lives and still names that job. The check is repeated when the dispatched call
// runs, since the sink may have started another job in between.
void PictureDecoder::deliver(const std::function<void(const std::function<void()>&)>& dispatch) {
    std::vector<Result> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(results_);
    }
    for (auto& r : batch) {
        std::shared_ptr<Sink> sink = r.sink.lock();
        if (!sink || sink->job != r.id) continue;
        dispatch([&] {
            if (sink->job == r.id) sink->decoded(r);
        });
    }
}

bool PictureDecoder::working() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || !running_.empty();
}

// Unlike working, this also counts results that have not been delivered yet.
bool PictureDecoder::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty() || !running_.empty() || !results_.empty();
}

// Returns once any job finishes, when nothing is queued or running, or after ms milliseconds; a
// negative ms counts as zero.
void PictureDecoder::wait(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = finishedCount_;
    done_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)),
                   [&] { return finishedCount_ != seen || (queue_.empty() && running_.empty()); });
}

// ------------------------------------------------------------- loader

struct PictureLoader::State : Http::Sink, PictureDecoder::Sink {
    std::weak_ptr<PictureDecoder> decoder;
    std::weak_ptr<State> self;
    std::function<void(std::shared_ptr<const Picture>)> complete;
    std::function<void(const std::string&)> ioError;

    // The bytes go to a worker as soon as they are in, before the frame
    // that would deliver them.
    bool takeEarly(Http::Finished& f) override {
        auto d = decoder.lock();
        // Returning false leaves failed transfers, and any transfer with no decoder, to finished,
        // which reports them.
        if (!f.ok || !d) return false;
        // The transfer is over, so its id is cleared before start stores the new decode job id on
        // this sink.
        current = 0;
        d->start(std::move(f.reply.body), self);
        return true;
    }
    void finished(Http::Finished& f) override {
        current = 0;
        if (ioError) ioError(f.ok ? "picture refused: no decoder" : f.error);
    }
    void decoded(PictureDecoder::Result& r) override {
        // Cleared before the callbacks run, so pending is already false inside them.
        job = 0;
        if (r.picture) {
            if (complete) complete(std::move(r.picture));
        } else if (ioError) {
            ioError(r.why);
        }
    }
};

PictureLoader::PictureLoader() : state_(std::make_shared<State>()) {
    // The state keeps a weak pointer to itself so it can hand itself to the decoder as a sink. The
    // decoder and HTTP client of the current runtime are held weakly.
    state_->self = state_;
    state_->decoder = Runtime::current().picturesShared();
    http_ = Runtime::current().httpShared();
}

PictureLoader::~PictureLoader() { close(); }

void PictureLoader::onComplete(std::function<void(std::shared_ptr<const Picture>)> f) {
    state_->complete = std::move(f);
}

void PictureLoader::onIOError(std::function<void(const std::string&)> f) { state_->ioError = std::move(f); }

void PictureLoader::load(const std::string& url) {
    // Any earlier transfer or decode is cancelled first, and nothing starts if the HTTP client is
    // gone.
    close();
    auto http = http_.lock();
    if (!http) return;
    URLRequest request(url);
    request.maxBytes = kMaxPictureBytes;
    http->start(request, std::static_pointer_cast<Http::Sink>(state_));
}

void PictureLoader::close() {
    // Both ids are read and zeroed before cancelling, so pending turns false at once and a late
    // result fails deliver's id match.
    uint64_t transfer = state_->current, job = state_->job;
    state_->current = 0;
    state_->job = 0;
    if (auto http = http_.lock(); http && transfer) http->cancel(transfer);
    if (auto d = state_->decoder.lock(); d && job) d->cancel(job);
}

bool PictureLoader::pending() const { return state_->current != 0 || state_->job != 0; }

}  // namespace zx
