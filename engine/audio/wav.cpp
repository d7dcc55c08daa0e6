/*
 * Converts clips to 16-bit PCM WAV bytes and back. Numbers are split and joined byte by byte, low
 * byte first, so the host's byte order does not matter. The writer assembles the file in memory
 * before storing it; the reader loads the file whole and walks its chunks until it meets the
 * samples.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace sky {
namespace {

void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<std::uint16_t>(v >> 16));
}
// The top byte is widened to unsigned first, because 128 or more shifted by 24 does not fit a
// signed int.
std::uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool WriteWav(const std::string& path, const AudioClip& clip) {
  const auto& s = clip.samples();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // This size leaves out the 8 bytes of the tag and the size itself: 44 − 8 = 36.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  const auto channels = static_cast<std::uint16_t>(clip.channels());
  Put16(out, channels);
  Put32(out, static_cast<std::uint32_t>(clip.frequency()));
  // Bytes per second, followed by bytes per frame: mono at 48000 Hz gives 96000 and 2.
  Put32(out, static_cast<std::uint32_t>(clip.frequency()) * 2u * channels);
  Put16(out, static_cast<std::uint16_t>(2 * channels));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float v : s) {
    float c = std::clamp(v, -1.0f, 1.0f);
    // 1 becomes 32767, −1 becomes −32767 and 0.5 rounds to 16384.
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

std::shared_ptr<AudioClip> ReadWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return nullptr;
  std::size_t at = 12;
  int channels = 0, rate = 0, bits = 0, format = 0;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = Get32(p + at + 4);
    const unsigned char* body = p + at + 8;
    // The loop condition guarantees at + 8 fits, so the subtraction cannot wrap below zero. Past
    // this check the whole chunk body is readable.
    if (size > bytes.size() - at - 8) return nullptr;
    if (std::memcmp(p + at, "fmt ", 4) == 0 && size >= 16) {
      format = Get16(body);
      channels = Get16(body + 2);
      rate = static_cast<int>(Get32(body + 4));
      bits = Get16(body + 14);
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      // format stays 0 until a format chunk is read, so samples that come before it are refused.
      if (format != 1 || bits != 16 || channels < 1 || rate <= 0) return nullptr;
      // The division drops an incomplete last frame.
      const std::size_t frames = size / (2u * static_cast<unsigned>(channels));
      const std::size_t keep = channels >= 2 ? 2 : 1;  // mono, or the first two channels
      std::vector<float> s(frames * keep);
      for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < keep; ++c)
          s[i * keep + c] = static_cast<float>(static_cast<std::int16_t>(
                                Get16(body + 2 * (i * static_cast<unsigned>(channels) + c)))) /
                            32767.0f;
      return AudioClip::Create(path, std::move(s), rate, static_cast<int>(keep));
    }
    // Chunks are padded to an even size: a body of 5 bytes moves on by 8 + 5 + 1 = 14. Unknown
    // chunks are skipped this way too.
    at += 8 + size + (size & 1);
  }
  return nullptr;
}

}  // namespace sky
