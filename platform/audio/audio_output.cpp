/*
 * Pulls sound out of a mixer in step with a clock the caller supplies, and collects it in memory
 * or in a WAV file. Open calls Begin, Advance renders the frames still missing and passes them to
 * Consume in blocks, and Close calls End. The WAV file gets a header for zero bytes first, which
 * End overwrites once the length is known.
 */
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "platform/engine/log.h"

namespace tt {
namespace {

constexpr uint32_t kFormatFloat = 3;  // WAVE_FORMAT_IEEE_FLOAT
constexpr uint32_t kBytesPerFrame = kAudioChannels * sizeof(float);
// RIFF header, "fmt " chunk of 18 bytes, "fact" chunk, "data" chunk header.
constexpr uint32_t kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
// WAV sizes are 32-bit numbers; keeping the header's share free means the RIFF size, which covers
// both, cannot overflow.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

// Writes the low byte first, as WAV wants it on any machine, and moves the caller's pointer on.
void Put16(uint8_t*& p, uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p, v >> 16);
}
void PutTag(uint8_t*& p, const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
}

// `dataBytes` must not exceed kMaxDataBytes, or the cast would cut it. One second is 48000 frames
// of 8 bytes: 384000 data bytes and a RIFF size of 384050, which leaves out the first 8 bytes.
std::array<uint8_t, kHeaderBytes> WavHeader(uint64_t dataBytes) {
    std::array<uint8_t, kHeaderBytes> h{};
    uint8_t* p = h.data();
    const auto data = static_cast<uint32_t>(dataBytes);
    PutTag(p, "RIFF");
    Put32(p, kHeaderBytes - 8 + data);
    PutTag(p, "WAVE");
    PutTag(p, "fmt ");
    Put32(p, 18);
    Put16(p, kFormatFloat);
    Put16(p, kAudioChannels);
    Put32(p, kAudioSampleRate);
    Put32(p, kAudioSampleRate * kBytesPerFrame);
    Put16(p, kBytesPerFrame);
    Put16(p, 32);
    Put16(p, 0);
    PutTag(p, "fact");
    Put32(p, 4);
    Put32(p, data / kBytesPerFrame);
    PutTag(p, "data");
    Put32(p, data);
    return h;
}

}  // namespace

bool OfflineAudioOutput::Open(Mixer& mixer, std::string& error) {
    // On failure mixer_ stays unset, so Advance and Close do nothing.
    if (!Begin(error)) return false;
    mixer_ = &mixer;
    frames_ = 0;
    return true;
}

void OfflineAudioOutput::Close() {
    if (!mixer_) return;
    End();
    mixer_ = nullptr;
}

void OfflineAudioOutput::Advance(double seconds) {
    if (!mixer_) return;
    // Rounded from the total time, so rounding errors do not add up over the frames. At 0.5 s the
    // target is 24000; a time already reached renders nothing.
    const int64_t target = std::llround(seconds * kAudioSampleRate);
    while (frames_ < target) {
        // Blocks of at most 4096 frames keep the buffer small even after a long gap.
        const int n = static_cast<int>(std::min<int64_t>(target - frames_, 4096));
        if (buffer_.size() < static_cast<size_t>(2 * n)) buffer_.resize(static_cast<size_t>(2 * n));
        mixer_->Render(buffer_.data(), n);
        Consume(buffer_.data(), n);
        frames_ += n;
    }
}

void MemoryAudioOutput::Consume(const float* interleaved, int frames) {
    samples_.insert(samples_.end(), interleaved, interleaved + 2 * frames);
}

// Closes a file that End did not finish; its header then still states a length of 0.
WavFileOutput::~WavFileOutput() {
    if (file_) std::fclose(file_);
}

bool WavFileOutput::Begin(std::string& error) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    const auto header = WavHeader(0);
    std::fwrite(header.data(), 1, header.size(), file_);
    dataBytes_ = 0;
    return true;
}

void WavFileOutput::Consume(const float* interleaved, int frames) {
    if (!file_ || full_) return;
    uint64_t bytes = static_cast<uint64_t>(frames) * kBytesPerFrame;
    if (dataBytes_ + bytes > kMaxDataBytes) {
        // Cut down to whole frames, so the left and right samples stay paired. full_ makes later
        // calls return early, and the warning appears once.
        bytes = (kMaxDataBytes - dataBytes_) / kBytesPerFrame * kBytesPerFrame;
        full_ = true;
        Log::Warning("The audio file " + path_ + " reached the WAV format's 4 GiB limit; the rest is not written");
    }
    // The samples go out little-endian, as WAV stores them, whatever the machine's order.
    static_assert(sizeof(float) == 4);
    const auto* raw = reinterpret_cast<const uint8_t*>(interleaved);
    size_t written = 0;
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(raw, 1, bytes, file_);
    } else {
        for (uint64_t i = 0; i < bytes; i += 4)
            for (int b = 3; b >= 0; --b) written += std::fwrite(raw + i + b, 1, 1, file_);
    }
    // Counts the bytes really written, so the final header matches the file even after a failed
    // write.
    dataBytes_ += written;
    if (written != bytes && !failed_) {
        failed_ = true;
        Log::Error("Writing the audio file " + path_ + " failed: " + std::strerror(errno));
    }
}

void WavFileOutput::End() {
    if (!file_) return;
    const auto header = WavHeader(dataBytes_);
    // The new header has the same size as the first, so it replaces that one without touching the
    // samples.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        Log::Error("Finishing the audio file " + path_ + " failed: " + std::strerror(errno));
    // Closing flushes what is still buffered, so a full disk may only show here.
    if (std::fclose(file_) != 0) Log::Error("Closing the audio file " + path_ + " failed: " + std::strerror(errno));
    file_ = nullptr;
}

}  // namespace tt
