// A request body that can be read through once and never rewound. When a connection
// breaks, the network stack quietly sends a request again on a new connection if it can
// rewind the body. For an upload or a call that changes state that would repeat something
// the service may already have done; without a way back the stack gives up and the
// request fails instead.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvelle::flickr::internal {

template <typename Device>
class SendOnce final : public Device {
 public:
  using Device::Device;

  bool seek(qint64 pos) override {
    if (pos < furthest_) return false;
    return Device::seek(pos);
  }
  bool reset() override { return seek(0); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = Device::readData(data, maxSize);
    // The logical position lags behind what buffering already read, so this is a lower
    // bound: enough to refuse every rewind once anything was read.
    if (n > 0) furthest_ = std::max(furthest_, this->pos() + n);
    return n;
  }

 private:
  qint64 furthest_ = 0;
};

// Bytes in memory as a plain device. (The network stack reads a QBuffer's bytes directly,
// around any rule its device sets, so a QBuffer cannot be made send-once.)
class ByteDevice : public QIODevice {
 public:
  explicit ByteDevice(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = std::min<qint64>(maxSize, bytes_.size() - pos());
    if (n <= 0) return n == 0 ? 0 : -1;
    std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
};

}  // namespace quorvelle::flickr::internal
