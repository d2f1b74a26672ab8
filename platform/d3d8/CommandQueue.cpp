#include "platform/d3d8/CommandQueue.h"

#include <algorithm>

namespace vost::d3d8 {
namespace {
constexpr int kMinimumBandRows = 16;
constexpr size_t kParallelPixelWork = 64 * 1024;  // below this, threads cost more than they save
}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  running_ = 0;
  ++generation_;
  wake_.notify_all();
  while (next_ < count_) {
    const int index = next_++;
    ++running_;
    lock.unlock();
    job(index);
    lock.lock();
    --running_;
  }
  done_.wait(lock, [&] { return running_ == 0; });
  job_ = nullptr;
}

void WorkerPool::WorkerLoop() {
  unsigned long seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && job_ && next_ < count_); });
    if (stopping_) return;
    seen = generation_;
    while (job_ && next_ < count_) {
      const int index = next_++;
      ++running_;
      const std::function<void(int)>* job = job_;
      lock.unlock();
      (*job)(index);
      lock.lock();
      --running_;
    }
    if (running_ == 0) done_.notify_all();
  }
}

CommandQueue::CommandQueue(unsigned threads) : pool_(std::max(1u, threads)) {}

void CommandQueue::AddDraw(DrawCommand command) {
  const TargetView& target = command.state->target;
  targetHeight_ = std::max(targetHeight_, target.height);
  targetWidth_ = std::max(targetWidth_, target.width);
  const PixelRect& s = command.state->scissor;
  pixelWork_ += size_t(std::max(0, s.right - s.left)) * size_t(std::max(0, s.bottom - s.top));
  Command c;
  c.draw = std::move(command);
  commands_.push_back(std::move(c));
}

void CommandQueue::AddClear(const TargetView& target, const PixelRect& rect, uint32_t color) {
  targetHeight_ = std::max(targetHeight_, target.height);
  targetWidth_ = std::max(targetWidth_, target.width);
  Command c;
  c.isClear = true;
  c.clearTarget = target;
  c.clearRect = rect;
  c.clearColor = color;
  commands_.push_back(std::move(c));
}

void CommandQueue::RunBand(const PixelRect& band) const {
  for (const Command& c : commands_) {
    if (c.isClear) {
      const PixelRect rect = Intersect(c.clearRect, band);
      if (!rect.Empty()) FillRect(c.clearTarget, rect, c.clearColor);
    } else {
      ExecuteDraw(c.draw, band, RasterPath::kFastWhereAble);
    }
  }
}

void CommandQueue::Flush() {
  if (commands_.empty()) return;
  const int maxBands = std::max(1, targetHeight_ / kMinimumBandRows);
  const int bands = pixelWork_ < kParallelPixelWork ? 1 : std::min(int(pool_.Size()), maxBands);
  if (bands == 1) {
    RunBand({0, 0, targetWidth_, targetHeight_});
  } else {
    pool_.Run(bands, [&](int index) {
      RunBand({0, targetHeight_ * index / bands, targetWidth_, targetHeight_ * (index + 1) / bands});
    });
  }
  commands_.clear();
  targetHeight_ = targetWidth_ = 0;
  pixelWork_ = 0;
}

}  // namespace vost::d3d8
