// How closely a decoded sound must follow the PCM its encoder was given.
#include "support/sound/sound_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr double kLevelTolerance = 0.15;
constexpr double kMinCorrelation = 0.9;
// A source whose level (RMS, as a fraction of full scale) is below this,
// about -60 dBFS, is near silence: a lossy codec may drop it altogether.
constexpr double kNearSilence = 1.0 / 1024;
// lame's decoder drops its own delay but keeps the encoder's 576 samples,
// and the last frame (of up to 1152 samples) is padded: the lags searched,
// and the length it may add. Vorbis and FLAC keep the length exactly.
constexpr long kMp3Delay = 576;
constexpr long kMp3EarliestLag = -64;
constexpr long kMp3LatestLag = 2304;
constexpr long kMp3ShortestExtra = -64;
constexpr long kMp3LongestExtra = 3456;
constexpr long kVorbisLags = 32;
// lame resamples to the rates of MPEG 1, 2 and 2.5 only.
constexpr int kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int64_t kMaxRateChange = 8;
// The lag is found on the loudest stretch of this many frames.
constexpr size_t kProbeFrames = 4096;

// Samples as fractions of full scale, channels interleaved.
struct Signal {
  int channels = 1;
  int rate = 0;
  std::vector<double> x;
  size_t frames() const { return x.size() / static_cast<size_t>(channels); }
};

Signal toSignal(const PcmSound& sound) {
  Signal s;
  s.channels = sound.channels;
  s.rate = sound.rate;
  s.x.resize(sound.samples.size());
  for (size_t k = 0; k < s.x.size(); ++k) s.x[k] = sound.level(k);
  return s;
}

// lame's "-m m": the channels' mean.
Signal mixedToMono(const Signal& s) {
  Signal mono;
  mono.rate = s.rate;
  mono.x.resize(s.frames());
  for (size_t f = 0; f < mono.x.size(); ++f) {
    double sum = 0;
    for (int c = 0; c < s.channels; ++c) sum += s.x[f * static_cast<size_t>(s.channels) + static_cast<size_t>(c)];
    mono.x[f] = sum / s.channels;
  }
  return mono;
}

bool isMp3Rate(int rate) { return std::find(std::begin(kMp3Rates), std::end(kMp3Rates), rate) != std::end(kMp3Rates); }

double sinc(double t) { return t == 0 ? 1 : std::sin(M_PI * t) / (M_PI * t); }

// Band-limited interpolation: a Hann-windowed sinc of 12 zero crossings,
// cut off just below the lower of the two Nyquist frequencies, read from a
// table of 256 phases per input frame.
Signal resampled(const Signal& s, int rate) {
  constexpr int kZeroCrossings = 12;
  constexpr int kPhases = 256;
  const double step = static_cast<double>(s.rate) / rate;  // input frames per output frame
  const double cutoff = 0.95 * std::min(1.0, 1 / step);
  const int halfWidth = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
  std::vector<double> table(static_cast<size_t>(halfWidth) * kPhases + 2);
  for (size_t i = 0; i < table.size(); ++i) {
    const double t = static_cast<double>(i) / kPhases;
    const double window = t < halfWidth ? 0.5 + 0.5 * std::cos(M_PI * t / halfWidth) : 0;
    table[i] = cutoff * sinc(cutoff * t) * window;
  }
  const size_t channels = static_cast<size_t>(s.channels);
  const long inFrames = static_cast<long>(s.frames());
  Signal out;
  out.channels = s.channels;
  out.rate = rate;
  const size_t outFrames = static_cast<size_t>(static_cast<uint64_t>(inFrames) * static_cast<uint64_t>(rate) /
                                               static_cast<uint64_t>(s.rate));
  out.x.assign(outFrames * channels, 0);
  for (size_t j = 0; j < outFrames; ++j) {
    const double t = static_cast<double>(j) * step;
    const long centre = static_cast<long>(t);
    const long first = std::max(0L, centre - halfWidth + 1);
    const long last = std::min(inFrames - 1, centre + halfWidth);
    for (long m = first; m <= last; ++m) {
      const double position = std::fabs(t - static_cast<double>(m)) * kPhases;
      const size_t i = static_cast<size_t>(position);
      if (i + 1 >= table.size()) continue;
      const double fraction = position - static_cast<double>(i);
      const double weight = table[i] + fraction * (table[i + 1] - table[i]);
      for (size_t c = 0; c < channels; ++c) out.x[j * channels + c] += weight * s.x[static_cast<size_t>(m) * channels + c];
    }
  }
  return out;
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Per channel, the mean of the source's frames and of the decoded frames
// that stand `lag` later (frames outside the decoded sound count as 0).
struct Fit {
  double level = 0;        // decoded RMS over source RMS
  double correlation = 0;  // normalised, means removed
};

Fit fitAt(const Signal& ref, const Signal& dec, long lag) {
  const size_t channels = static_cast<size_t>(ref.channels);
  const long decodedFrames = static_cast<long>(dec.frames());
  const size_t frames = ref.frames();
  double rr = 0, dd = 0, rd = 0;
  for (size_t c = 0; c < channels; ++c) {
    double sumR = 0, sumD = 0, sumRR = 0, sumDD = 0, sumRD = 0;
    for (size_t f = 0; f < frames; ++f) {
      const long at = static_cast<long>(f) + lag;
      const double r = ref.x[f * channels + c];
      const double d = at >= 0 && at < decodedFrames ? dec.x[static_cast<size_t>(at) * channels + c] : 0;
      sumR += r, sumD += d, sumRR += r * r, sumDD += d * d, sumRD += r * d;
    }
    const double n = static_cast<double>(frames);
    rr += sumRR - sumR * sumR / n;
    dd += sumDD - sumD * sumD / n;
    rd += sumRD - sumR * sumD / n;
  }
  Fit fit;
  fit.level = rr > 0 ? std::sqrt(std::max(dd, 0.0) / rr) : 0;
  fit.correlation = rr > 0 && dd > 0 ? rd / std::sqrt(rr * dd) : 0;
  return fit;
}

// Where the decoded frames best follow the source's loudest stretch: the
// normalised correlation of that stretch with the decoded frames at a lag.
class LagProbe {
 public:
  LagProbe(const Signal& ref, const Signal& dec)
      : ref_(ref), dec_(dec), channels_(static_cast<size_t>(ref.channels)), window_(std::min(ref.frames(), kProbeFrames)) {
    const std::vector<double> refEnergy = energies(ref);
    for (size_t f = 0; f + window_ <= ref.frames(); f += std::max<size_t>(1, window_ / 8)) {
      if (refEnergy[f + window_] - refEnergy[f] > refEnergy[start_ + window_] - refEnergy[start_]) start_ = f;
    }
    windowEnergy_ = refEnergy[start_ + window_] - refEnergy[start_];
    decEnergy_ = energies(dec);
  }

  double score(long lag) const {
    const long first = static_cast<long>(start_) + lag;
    const long decodedFrames = static_cast<long>(dec_.frames());
    // The window's frames [from, to) have decoded frames at the lag.
    const long from = std::clamp(-first, 0L, static_cast<long>(window_));
    const long to = std::clamp(decodedFrames - first, 0L, static_cast<long>(window_));
    if (to <= from) return 0;
    double dot = 0;
    const double* r = ref_.x.data() + (start_ + static_cast<size_t>(from)) * channels_;
    const double* d = dec_.x.data() + static_cast<size_t>(first + from) * channels_;
    for (size_t k = 0, n = static_cast<size_t>(to - from) * channels_; k < n; ++k) dot += r[k] * d[k];
    const double energy = decEnergy_[static_cast<size_t>(first + to)] - decEnergy_[static_cast<size_t>(first + from)];
    return energy > 0 && windowEnergy_ > 0 ? dot / std::sqrt(energy * windowEnergy_) : 0;
  }

  // The best lag in [earliest, latest] and its score. Of lags that fit as
  // well (a steady tone fits at every period), the one nearest `nominal`.
  std::pair<long, double> best(long earliest, long latest, long nominal) const {
    std::vector<double> scores;
    for (long lag = earliest; lag <= latest; ++lag) scores.push_back(score(lag));
    const auto top = std::max_element(scores.begin(), scores.end());
    const double good = *top - 1e-3 * std::fabs(*top);
    long best = earliest + (top - scores.begin());
    for (long lag = earliest; lag <= latest; ++lag) {
      if (scores[static_cast<size_t>(lag - earliest)] >= good && std::labs(lag - nominal) < std::labs(best - nominal)) {
        best = lag;
      }
    }
    return {best, scores[static_cast<size_t>(best - earliest)]};
  }

 private:
  std::vector<double> energies(const Signal& s) const {
    std::vector<double> sums(s.frames() + 1, 0);
    for (size_t f = 0; f < s.frames(); ++f) {
      double e = 0;
      for (size_t c = 0; c < channels_; ++c) e += s.x[f * channels_ + c] * s.x[f * channels_ + c];
      sums[f + 1] = sums[f] + e;
    }
    return sums;
  }

  const Signal& ref_;
  const Signal& dec_;
  size_t channels_;
  size_t window_;
  size_t start_ = 0;
  double windowEnergy_ = 0;
  std::vector<double> decEnergy_;
};

// The codec's own delay fits a faithful stream: the lags near it are tried
// first, and the whole range only when none of them fits.
long bestLag(const Signal& ref, const Signal& dec, long earliest, long latest, long nominal) {
  constexpr long kNear = 128;
  const LagProbe probe(ref, dec);
  const auto near = probe.best(std::max(earliest, nominal - kNear), std::min(latest, nominal + kNear), nominal);
  return near.second >= kMinCorrelation ? near.first : probe.best(earliest, latest, nominal).first;
}

// The level of `frames` frames from `first` on (fewer where the sound
// ends), its mean removed.
double rmsAt(const Signal& s, long first, size_t frames) {
  const size_t channels = static_cast<size_t>(s.channels);
  const size_t from = std::min(static_cast<size_t>(std::max(first, 0L)), s.frames());
  const size_t to = std::min(from + frames, s.frames());
  double sum = 0, squares = 0;
  for (size_t k = from * channels; k < to * channels; ++k) sum += s.x[k], squares += s.x[k] * s.x[k];
  const double n = static_cast<double>(std::max<size_t>((to - from) * channels, 1));
  return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
}

double rms(const Signal& s) { return rmsAt(s, 0, s.frames()); }

std::string lengthReason(size_t decoded, size_t expected) {
  return "length " + std::to_string(decoded) + " of " + std::to_string(expected) + " samples";
}

std::string compareLossless(const PcmSound& source, const PcmSound& decoded) {
  if (decoded.bits != source.bits) {
    return "bits " + std::to_string(decoded.bits) + " of " + std::to_string(source.bits);
  }
  if (decoded.frames() != source.frames()) {
    return lengthReason(decoded.frames(), source.frames());
  }
  const auto differ = std::mismatch(source.samples.begin(), source.samples.end(), decoded.samples.begin());
  if (differ.first != source.samples.end()) {
    const size_t frame = static_cast<size_t>(differ.first - source.samples.begin()) /
                         static_cast<size_t>(source.channels);
    return "sample " + std::to_string(frame) + " differs from the source";
  }
  return "";
}

std::string compareLossy(Codec codec, Signal ref, const Signal& dec) {
  if (ref.rate != dec.rate) ref = resampled(ref, dec.rate);
  const long expected = static_cast<long>(ref.frames());
  const long extra = static_cast<long>(dec.frames()) - expected;
  const bool mp3 = codec == Codec::Mp3;
  if (mp3 ? extra < kMp3ShortestExtra || extra > kMp3LongestExtra : extra != 0) {
    return lengthReason(dec.frames(), ref.frames());
  }
  const long nominal = mp3 ? kMp3Delay : 0;
  if (rms(ref) < kNearSilence) {
    // Nothing to find a lag by: what stands where the source would.
    const double level = rmsAt(dec, nominal, ref.frames());
    return level < 2 * kNearSilence ? "" : formatted("level %.2g of full scale for a source near silence", level);
  }
  const long lag = mp3 ? bestLag(ref, dec, kMp3EarliestLag, kMp3LatestLag, nominal)
                       : bestLag(ref, dec, -kVorbisLags, kVorbisLags, nominal);
  const Fit fit = fitAt(ref, dec, lag);
  if (std::fabs(fit.level - 1) > kLevelTolerance) {
    return formatted("level %.2g times the source", fit.level);
  }
  if (fit.correlation < kMinCorrelation) {
    return formatted("correlation %.2f with the source", fit.correlation);
  }
  return "";
}

}  // namespace

std::string compareSound(Codec codec, const PcmSound& source, const PcmSound& decoded) {
  if (source.channels < 1 || source.rate < 1 || decoded.channels < 1 || decoded.rate < 1) {
    return "a sound without channels or rate";
  }
  // Only lame changes the rate or the channels, and only so: to a rate of
  // MP3, at most eight times higher or lower.
  const bool mp3 = codec == Codec::Mp3;
  const bool rateChanged = decoded.rate != source.rate;
  if (rateChanged && (!mp3 || !isMp3Rate(decoded.rate) || decoded.rate > kMaxRateChange * int64_t{source.rate} ||
                    source.rate > kMaxRateChange * int64_t{decoded.rate})) {
    return "rate " + std::to_string(decoded.rate) + " of " + std::to_string(source.rate) + " Hz";
  }
  if (decoded.channels != source.channels && !(mp3 && decoded.channels == 1)) {
    return "channels " + std::to_string(decoded.channels) + " of " + std::to_string(source.channels);
  }
  if (codec == Codec::Flac) {
    return compareLossless(source, decoded);
  }
  Signal ref = toSignal(source);
  if (ref.channels != decoded.channels) ref = mixedToMono(ref);
  return compareLossy(codec, std::move(ref), toSignal(decoded));
}
