/*
 * Plays sound through the default output device and, when the speech engines are built, turns
 * microphone audio into recognised phrases on a worker thread. The sink copies the samples into a
 * byte array, which a QBuffer serves to a QAudioOutput playing in the background. The recogniser's
 * readyRead handler, on the Qt thread, copies each block into a mutex-guarded queue and signals a
 * condition variable. The worker pops blocks, feeds them to the decoder, and stores each finished
 * phrase or rejection in the shared slot. install_device_audio hands both to the application
 * object.
 */
#include "qt/qt_audio.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioOutput>
#include <QBuffer>
#include <QByteArray>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "links/audio_sink.h"
#ifdef TREVANT_HAVE_SPEECH_ENGINES
#include "links/sound_state.h"
#include "links/speech_engines.h"
#include "links/speech_state.h"
#endif

namespace trevant {
namespace {

// 16-bit signed little-endian mono PCM at the given rate; the recogniser asks for it at 16000.
QAudioFormat mono16(std::uint32_t rate) {
  QAudioFormat f;
  f.setSampleRate(static_cast<int>(rate));
  f.setChannelCount(1);
  f.setSampleSize(16);
  f.setCodec("audio/pcm");
  f.setByteOrder(QAudioFormat::LittleEndian);
  f.setSampleType(QAudioFormat::SignedInt);
  return f;
}

// Plays in the background from its own copy of the samples; stop() ends the sound.
class QtAudioSink : public AudioSink {
 public:
  SinkResult play(std::span<const std::int16_t> samples, std::uint32_t rate) override {
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull()) return SinkResult::NoDevice;
    const QAudioFormat format = mono16(rate);
    if (!device.isFormatSupported(format)) return SinkResult::RateRefused;
    // Any sound still playing is stopped before bytes_ is replaced, since its buffer reads from
    // that array.
    stop();
    // Two bytes per sample, so 1000 samples make a 2000-byte copy; the caller's span need not
    // outlive the call.
    bytes_ = QByteArray(reinterpret_cast<const char*>(samples.data()), static_cast<int>(samples.size() * 2));
    buffer_ = std::make_unique<QBuffer>(&bytes_);
    buffer_->open(QIODevice::ReadOnly);
    output_ = std::make_unique<QAudioOutput>(device, format);
    output_->start(buffer_.get());
    // An open error right after start means the device would not open; the half-made output is
    // released and reported as no device.
    if (output_->error() == QAudio::OpenError) {
      stop();
      return SinkResult::NoDevice;
    }
    return SinkResult::Playing;
  }
  // The output is stopped and released before the buffer it reads from.
  void stop() override {
    if (output_) output_->stop();
    output_.reset();
    buffer_.reset();
  }
  bool playing() const override { return output_ && output_->state() == QAudio::ActiveState; }
  ~QtAudioSink() override { stop(); }

 private:
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QAudioOutput> output_;
};

#ifdef TREVANT_HAVE_SPEECH_ENGINES
// The microphone's 16 kHz audio goes to a worker thread that decodes it; the worker only stores
// what it heard in the slot.
class QtSpeechRecogniser : public SpeechRecogniser {
 public:
  static std::unique_ptr<SpeechRecogniser> create(std::shared_ptr<RecognitionSlot> slot, std::string* error) {
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    const QAudioFormat format = mono16(16000);
    if (device.isNull() || !device.isFormatSupported(format)) {
      *error = "no input device takes 16 kHz mono";
      return nullptr;
    }
    auto decoder = PhraseDecoder::create(speech_model_folder(), error);
    if (!decoder) return nullptr;
    // The constructor has already started the worker, so on any failure below, returning nullptr
    // destroys r, whose destructor stops and joins that thread.
    std::unique_ptr<QtSpeechRecogniser> r(new QtSpeechRecogniser(std::move(slot), std::move(decoder)));
    r->input_ = std::make_unique<QAudioInput>(device, format);
    r->device_ = r->input_->start();
    if (!r->device_ || r->input_->error() != QAudio::NoError) {
      *error = "the input device could not be opened";
      return nullptr;
    }
    QtSpeechRecogniser* self = r.get();
    // The raw pointer is enough here: the connection ends with device_, which input_ owns, and
    // input_ is destroyed with the recogniser.
    QObject::connect(r->device_, &QIODevice::readyRead, [self] { self->take_audio(); });
    return r;
  }
  // Stopping the input first ends new blocks; setting leaving_ under the lock and notifying wakes
  // a waiting worker, and the join finishes it before the members it uses are destroyed.
  ~QtSpeechRecogniser() override {
    if (input_) input_->stop();
    {
      std::lock_guard lock(mutex_);
      leaving_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }
  void set_paused(bool p) override {
    paused_ = p;
    if (!input_) return;
    if (p) input_->suspend();
    else input_->resume();
  }
  bool paused() const override { return paused_; }

 private:
  QtSpeechRecogniser(std::shared_ptr<RecognitionSlot> slot, std::unique_ptr<PhraseDecoder> decoder)
      : slot_(std::move(slot)), decoder_(std::move(decoder)) {
    worker_ = std::thread([this] { listen(); });
  }
  void take_audio() {
    const QByteArray b = device_->readAll();
    // While paused, blocks are dropped; an odd trailing byte is dropped too, so 5 bytes give 2
    // samples.
    if (b.size() < 2 || paused_) return;
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(b.size() / 2));
    std::memcpy(chunk.data(), b.constData(), chunk.size() * 2);
    {
      std::lock_guard lock(mutex_);
      // At most 500 blocks wait; while the worker lags, newer blocks are discarded.
      if (queue_.size() < 500) queue_.push_back(std::move(chunk));
    }
    wake_.notify_one();
  }
  void listen() {
    for (;;) {
      std::vector<std::int16_t> chunk;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return leaving_ || !queue_.empty(); });
        // leaving_ is checked before the queue, so blocks still queued at shutdown are never
        // decoded.
        if (leaving_) return;
        chunk = std::move(queue_.front());
        queue_.pop_front();
      }
      const auto heard = decoder_->feed(chunk);
      // Only a finished utterance is stored: a phrase index of 0 or more with its confidence,
      // anything negative as a rejection.
      if (!heard.ended) continue;
      if (heard.result.phrase >= 0) slot_->store_phrase(heard.result.phrase, heard.result.confidence);
      else slot_->store_rejection();
    }
  }

  std::shared_ptr<RecognitionSlot> slot_;
  std::unique_ptr<PhraseDecoder> decoder_;  // used by the worker only
  std::unique_ptr<QAudioInput> input_;
  QIODevice* device_ = nullptr;
  std::atomic<bool> paused_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::vector<std::int16_t>> queue_;
  // Read and written only under mutex_.
  bool leaving_ = false;
  std::thread worker_;
};
#endif

}  // namespace

void install_device_audio(App& app) {
  auto sink = std::make_shared<QtAudioSink>();
  app.sound.audio_sink = sink;
#ifdef TREVANT_HAVE_SPEECH_ENGINES
  // The spoken answers use a sink of their own, so that an answer does not stop a sonification.
  app.speech.make_synthesiser = []() -> std::unique_ptr<SpeechSynthesiser> {
    std::string error;
    auto voice = Voice::create(&error);
    if (!voice) return nullptr;
    return std::make_unique<VoiceSynthesiser>(std::move(voice), std::make_shared<QtAudioSink>());
  };
  app.speech.make_recogniser = [](std::shared_ptr<RecognitionSlot> slot, std::string* error) {
    return QtSpeechRecogniser::create(std::move(slot), error);
  };
#endif
}

}  // namespace trevant
