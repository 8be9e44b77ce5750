// How closely a decoded sound must follow the PCM its encoder was given.
#include "support/sound/sound_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

double sinc(double t) { return t == 0 ? 1 : std::sin(M_PI * t) / (M_PI * t); }

bool isMp3Rate(int rate) { return std::find(std::begin(kMp3Rates), std::end(kMp3Rates), rate) != std::end(kMp3Rates); }

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string lengthReason(uint64_t decoded, uint64_t expected) {
  return "length " + std::to_string(decoded) + " of " + std::to_string(expected) + " samples";
}

// Frames read or compared at a time.
constexpr size_t kPiece = 8192;

// The source as the decoded sound is compared with it: samples as
// fractions of full scale, channels interleaved, mixed to mono as lame's
// "-m m" makes it (the channels' mean) and resampled to the decoded rate.
class Reference {
 public:
  Reference(const PcmSource& source, bool mono, int rate)
      : source_(source), mono_(mono), channels_(mono ? 1 : static_cast<size_t>(source.channels)),
        unit_(1 / static_cast<double>(uint64_t{1} << (source.bits - 1))), rate_(rate) {
    frames_ = source.frames;
    if (rate != source.rate) {
      prepareResampling();
      frames_ = source.frames * static_cast<uint64_t>(rate) / static_cast<uint64_t>(source.rate);
    }
  }

  size_t channels() const { return channels_; }
  uint64_t frames() const { return frames_; }

  // Frames [first, first + count) into `out`; false when the source cannot be read.
  bool read(uint64_t first, size_t count, double* out) {
    if (table_.empty()) return readInput(first, count, out);
    // Band-limited interpolation: a Hann-windowed sinc of 12 zero crossings,
    // cut off just below the lower of the two Nyquist frequencies, read from
    // a table of 256 phases per input frame.
    const long inFrames = static_cast<long>(source_.frames);
    const auto centre = [&](uint64_t j) { return static_cast<long>(static_cast<double>(j) * step_); };
    const long low = std::max(0L, centre(first) - halfWidth_ + 1);
    const long high = std::min(inFrames - 1, centre(first + count - 1) + halfWidth_);
    input_.assign(static_cast<size_t>(std::max(0L, high - low + 1)) * channels_, 0);
    if (high >= low && !readInput(static_cast<uint64_t>(low), static_cast<size_t>(high - low + 1), input_.data())) {
      return false;
    }
    std::fill(out, out + count * channels_, 0.0);
    for (size_t n = 0; n < count; ++n) {
      const double t = static_cast<double>(first + n) * step_;
      const long c = static_cast<long>(t);
      const long from = std::max(0L, c - halfWidth_ + 1);
      const long to = std::min(inFrames - 1, c + halfWidth_);
      for (long m = from; m <= to; ++m) {
        const double position = std::fabs(t - static_cast<double>(m)) * kPhases;
        const size_t i = static_cast<size_t>(position);
        if (i + 1 >= table_.size()) continue;
        const double fraction = position - static_cast<double>(i);
        const double weight = table_[i] + fraction * (table_[i + 1] - table_[i]);
        const double* x = &input_[static_cast<size_t>(m - low) * channels_];
        for (size_t k = 0; k < channels_; ++k) out[n * channels_ + k] += weight * x[k];
      }
    }
    return true;
  }

 private:
  static constexpr int kZeroCrossings = 12;
  static constexpr int kPhases = 256;

  void prepareResampling() {
    step_ = static_cast<double>(source_.rate) / rate_;  // input frames per output frame
    const double cutoff = 0.95 * std::min(1.0, 1 / step_);
    halfWidth_ = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
    table_.resize(static_cast<size_t>(halfWidth_) * kPhases + 2);
    for (size_t i = 0; i < table_.size(); ++i) {
      const double t = static_cast<double>(i) / kPhases;
      const double window = t < halfWidth_ ? 0.5 + 0.5 * std::cos(M_PI * t / halfWidth_) : 0;
      table_[i] = cutoff * sinc(cutoff * t) * window;
    }
  }

  // Source frames as fractions of full scale, mixed when asked.
  bool readInput(uint64_t first, size_t count, double* out) {
    const size_t width = static_cast<size_t>(source_.channels);
    raw_.resize(count * width);
    if (!source_.read(first, count, raw_.data())) return false;
    if (!mono_) {
      for (size_t k = 0; k < raw_.size(); ++k) out[k] = raw_[k] * unit_;
      return true;
    }
    for (size_t f = 0; f < count; ++f) {
      double sum = 0;
      for (size_t c = 0; c < width; ++c) sum += raw_[f * width + c] * unit_;
      out[f] = sum / source_.channels;
    }
    return true;
  }

  const PcmSource& source_;
  bool mono_;
  size_t channels_;
  double unit_;  // full scale is 1: a power of two, so exact
  int rate_;
  uint64_t frames_ = 0;
  double step_ = 1;
  int halfWidth_ = 0;
  std::vector<double> table_;
  std::vector<int32_t> raw_;
  std::vector<double> input_;
};

// Two double-precision lanes added as one (an SSE or NEON register).
using Pair = double __attribute__((vector_size(16)));

Pair pairAt(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Sums over `n` values spaced `stride` apart, in four lanes that do not
// wait on one another: lane i adds the values i, i + 4, i + 8 and so on,
// and the lanes are added last, in pairs. Values side by side, the most
// common case, are added two lanes at a time, to the same sums.
void addPowers(const double* x, size_t n, size_t stride, double& sum, double& squares) {
  double s[4] = {}, q[4] = {};
  size_t k = 0;
  if (stride == 1) {
    Pair s01 = {}, s23 = {}, q01 = {}, q23 = {};
    for (; k + 4 <= n; k += 4) {
      const Pair a = pairAt(x + k), b = pairAt(x + k + 2);
      s01 += a, s23 += b, q01 += a * a, q23 += b * b;
    }
    s[0] = s01[0], s[1] = s01[1], s[2] = s23[0], s[3] = s23[1];
    q[0] = q01[0], q[1] = q01[1], q[2] = q23[0], q[3] = q23[1];
  }
  for (; k + 4 <= n; k += 4) {
    for (size_t i = 0; i < 4; ++i) {
      const double v = x[(k + i) * stride];
      s[i] += v, q[i] += v * v;
    }
  }
  for (; k < n; ++k) s[0] += x[k * stride], q[0] += x[k * stride] * x[k * stride];
  sum += (s[0] + s[1]) + (s[2] + s[3]);
  squares += (q[0] + q[1]) + (q[2] + q[3]);
}

double dotProduct(const double* x, const double* y, size_t n, size_t stride) {
  double p[4] = {};
  size_t k = 0;
  if (stride == 1) {
    Pair p01 = {}, p23 = {};
    for (; k + 4 <= n; k += 4) {
      p01 += pairAt(x + k) * pairAt(y + k);
      p23 += pairAt(x + k + 2) * pairAt(y + k + 2);
    }
    p[0] = p01[0], p[1] = p01[1], p[2] = p23[0], p[3] = p23[1];
  }
  for (; k + 4 <= n; k += 4) {
    for (size_t i = 0; i < 4; ++i) p[i] += x[(k + i) * stride] * y[(k + i) * stride];
  }
  for (; k < n; ++k) p[0] += x[k * stride] * y[k * stride];
  return (p[0] + p[1]) + (p[2] + p[3]);
}

// Four single-precision lanes added as one (an SSE or NEON register); the
// lag search's products keep eight lanes in two of them.
using Lanes = float __attribute__((vector_size(16)));
constexpr size_t kLanes = 8;

Lanes lanesAt(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

float total(const Lanes& low, const Lanes& high) {
  return ((low[0] + low[1]) + (low[2] + low[3])) + ((high[0] + high[1]) + (high[2] + high[3]));
}

// A product in single precision and eight lanes, for the lag search, which
// takes one for every lag. Lane i adds the terms i, i + 8, i + 16 and so
// on, and the lanes are added last, in pairs.
float dotProduct(const float* a, const float* b, size_t n) {
  Lanes low = {}, high = {};
  size_t k = 0;
  for (; k + kLanes <= n; k += kLanes) {
    low += lanesAt(a + k) * lanesAt(b + k);
    high += lanesAt(a + k + 4) * lanesAt(b + k + 4);
  }
  for (; k < n; ++k) low[0] += a[k] * b[k];
  return total(low, high);
}

// Four such products, of `a` with the stretches of `b` that start 0, 1, 2
// and 3 times `spacing` further on, each the same as alone. They share the
// loads of `a`, and their eight sums do not wait on one another, where one
// product alone waits on its own two.
void dotProducts4(const float* a, const float* b, size_t n, size_t spacing, float* out) {
  const float* b1 = b + spacing;
  const float* b2 = b1 + spacing;
  const float* b3 = b2 + spacing;
  Lanes l0 = {}, h0 = {}, l1 = {}, h1 = {}, l2 = {}, h2 = {}, l3 = {}, h3 = {};
  size_t k = 0;
  for (; k + kLanes <= n; k += kLanes) {
    const Lanes xl = lanesAt(a + k), xh = lanesAt(a + k + 4);
    l0 += xl * lanesAt(b + k), h0 += xh * lanesAt(b + k + 4);
    l1 += xl * lanesAt(b1 + k), h1 += xh * lanesAt(b1 + k + 4);
    l2 += xl * lanesAt(b2 + k), h2 += xh * lanesAt(b2 + k + 4);
    l3 += xl * lanesAt(b3 + k), h3 += xh * lanesAt(b3 + k + 4);
  }
  for (; k < n; ++k) {
    l0[0] += a[k] * b[k], l1[0] += a[k] * b1[k], l2[0] += a[k] * b2[k], l3[0] += a[k] * b3[k];
  }
  out[0] = total(l0, h0), out[1] = total(l1, h1), out[2] = total(l2, h2), out[3] = total(l3, h3);
}

// The frames of [first, first + count) that lie within [low, high).
struct Overlap {
  uint64_t from = 0, to = 0;
  Overlap(uint64_t first, uint64_t count, uint64_t low, uint64_t high) {
    from = std::max(first, low);
    to = std::max(from, std::min(first + count, high));
  }
  size_t size() const { return static_cast<size_t>(to - from); }
};

}  // namespace

// The lossy comparison, fed a piece at a time. Before the decoded frames
// arrive, one pass over the source gives its sums and its loudest stretch
// of kProbeFrames frames. The decoded frames around that stretch, at every
// lag searched, are kept to find the lag; the frames before it are held
// until it is found. From then on each decoded frame adds to the level
// and correlation at that lag with the source frame `lag` before it.
class SoundComparison::Lossy {
 public:
  Lossy(Codec codec, const PcmSource& source, const PcmFormat& decoded)
      : ref_(source, decoded.channels != source.channels, decoded.rate),
        channels_(ref_.channels()),
        unit_(1 / static_cast<double>(uint64_t{1} << (decoded.bits - 1))),
        mp3_(codec == Codec::Mp3),
        nominal_(mp3_ ? kMp3Delay : 0),
        earliest_(mp3_ ? kMp3EarliestLag : -kVorbisLags),
        latest_(mp3_ ? kMp3LatestLag : kVorbisLags),
        sumR_(channels_), sumRR_(channels_), sumD_(channels_), sumDD_(channels_), sumRD_(channels_),
        narrow_(decoded.bits <= 16) {}

  // The pass over the source; false when it cannot be read.
  bool prepare() {
    const uint64_t frames = ref_.frames();
    window_ = static_cast<size_t>(std::min<uint64_t>(frames, kProbeFrames));
    step_ = std::max<size_t>(1, window_ / 8);
    // The energy before each multiple of the step, where a stretch may
    // start or end, and at the end (a sound shorter than the stretch is one
    // stretch). The step divides the piece, or the sound is one piece.
    std::vector<double> marks{0};
    double energy = 0, sum = 0, squares = 0;
    std::vector<double> x(kPiece * channels_);
    for (uint64_t first = 0; first < frames; first += kPiece) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, frames - first));
      if (!ref_.read(first, count, x.data())) return false;
      for (size_t f = 0; f < count; f += step_) {
        const size_t n = std::min(step_, count - f);
        double chunkSum = 0, chunkSquares = 0;
        addPowers(&x[f * channels_], n * channels_, 1, chunkSum, chunkSquares);
        sum += chunkSum, squares += chunkSquares, energy += chunkSquares;
        if (n == step_) marks.push_back(energy);
      }
      for (size_t c = 0; c < channels_; ++c) addPowers(&x[c], count, channels_, sumR_[c], sumRR_[c]);
    }
    const auto energyAt = [&](uint64_t f) { return f == frames ? energy : marks[static_cast<size_t>(f / step_)]; };
    for (uint64_t f = 0; f + window_ <= frames; f += step_) {
      if (energyAt(f + window_) - energyAt(f) > energyAt(start_ + window_) - energyAt(start_)) start_ = f;
    }
    windowEnergy_ = energyAt(start_ + window_) - energyAt(start_);
    const double n = static_cast<double>(std::max<uint64_t>(frames * channels_, 1));
    silent_ = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))) < kNearSilence;
    if (!silent_) {
      std::vector<double> stretch(window_ * channels_);
      if (window_ > 0 && !ref_.read(start_, window_, stretch.data())) return false;
      stretch_.assign(stretch.begin(), stretch.end());
      probeFrom_ = static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(start_) + earliest_));
      probeTo_ = start_ + window_ + static_cast<uint64_t>(latest_);
      probeEnergy_.reserve(static_cast<size_t>(probeTo_ - probeFrom_) + 1);
      probeEnergy_.push_back(0);
      probe_.reserve(static_cast<size_t>(probeTo_ - probeFrom_) * channels_);
      // The frames held until the lag is known: at most those before the
      // stretch's end and the latest lag, a little more than the source.
      const size_t held = static_cast<size_t>(probeTo_) * channels_;
      narrow_ ? held16_.reserve(held) : held32_.reserve(held);
    }
    return true;
  }

  // False when the source cannot be read.
  bool take(const int32_t* samples, size_t frames) {
    const uint64_t first = decoded_;
    decoded_ += frames;
    if (silent_ || lagFound_) {
      d_.resize(frames * channels_);
      for (size_t k = 0; k < d_.size(); ++k) d_[k] = samples[k] * unit_;
    }
    if (silent_) {
      // What stands where the source would.
      const Overlap quiet(first, frames, static_cast<uint64_t>(nominal_), static_cast<uint64_t>(nominal_) + ref_.frames());
      addPowers(&d_[(quiet.from - first) * channels_], quiet.size() * channels_, 1, quietSum_, quietSquares_);
      quietCount_ += quiet.size() * channels_;
      return true;
    }
    const Overlap probe(first, frames, probeFrom_, probeTo_);
    if (probe.size() > 0) {
      // The running energy stays in a register, not in the vector's last element.
      const size_t kept = probe_.size();
      probe_.resize(kept + probe.size() * channels_);
      const size_t marked = probeEnergy_.size();
      probeEnergy_.resize(marked + probe.size());
      double energy = probeEnergy_[marked - 1];
      const int32_t* in = samples + (probe.from - first) * channels_;
      float* out = &probe_[kept];
      for (size_t f = 0; f < probe.size(); ++f) {
        double e = 0;
        for (size_t c = 0; c < channels_; ++c) {
          const double v = in[f * channels_ + c] * unit_;
          out[f * channels_ + c] = static_cast<float>(v);
          e += v * v;
        }
        energy += e;
        probeEnergy_[marked + f] = energy;
      }
    }
    if (lagFound_) return fit(d_.data(), first, frames);
    if (narrow_) {
      held16_.insert(held16_.end(), samples, samples + frames * channels_);
    } else {
      held32_.insert(held32_.end(), samples, samples + frames * channels_);
    }
    return decoded_ < probeTo_ || findLag();
  }

  // An empty text, or why the decoded sound does not follow the source.
  std::string finish(bool& unreadable) {
    const uint64_t expected = ref_.frames();
    const int64_t extra = static_cast<int64_t>(decoded_) - static_cast<int64_t>(expected);
    if (mp3_ ? extra < kMp3ShortestExtra || extra > kMp3LongestExtra : extra != 0) {
      return lengthReason(decoded_, expected);
    }
    if (silent_) {
      const double n = static_cast<double>(std::max<uint64_t>(quietCount_, 1));
      const double level = std::sqrt(std::max(0.0, quietSquares_ / n - (quietSum_ / n) * (quietSum_ / n)));
      return level < 2 * kNearSilence ? "" : formatted("level %.2g of full scale for a source near silence", level);
    }
    if (!lagFound_ && !findLag()) {
      unreadable = true;
      return "";
    }
    double rr = 0, dd = 0, rd = 0;
    const double n = static_cast<double>(expected);
    for (size_t c = 0; c < channels_; ++c) {
      rr += sumRR_[c] - sumR_[c] * sumR_[c] / n;
      dd += sumDD_[c] - sumD_[c] * sumD_[c] / n;
      rd += sumRD_[c] - sumR_[c] * sumD_[c] / n;
    }
    const double level = rr > 0 ? std::sqrt(std::max(dd, 0.0) / rr) : 0;
    const double correlation = rr > 0 && dd > 0 ? rd / std::sqrt(rr * dd) : 0;
    if (std::fabs(level - 1) > kLevelTolerance) {
      return formatted("level %.2g times the source", level);
    }
    if (correlation < kMinCorrelation) {
      return formatted("correlation %.2f with the source", correlation);
    }
    return "";
  }

 private:
  // The stretch's frames [from, to) that have decoded frames `lag` later.
  std::pair<long, long> overlap(long lag) const {
    const long first = static_cast<long>(start_) + lag;
    const long window = static_cast<long>(window_);
    return {std::clamp(-first, 0L, window), std::clamp(static_cast<long>(decoded_) - first, 0L, window)};
  }

  // The normalised correlation of the loudest stretch with the decoded
  // frames that stand `count` lags from `lag` on later, into `scores`.
  template <size_t count>
  void score(long lag, double* scores) const {
    const auto [from, to] = overlap(lag);
    if (to <= from) {
      std::fill(scores, scores + count, 0.0);
      return;
    }
    const size_t at = static_cast<size_t>(static_cast<long>(start_) + lag + from) - static_cast<size_t>(probeFrom_);
    const size_t frames = static_cast<size_t>(to - from);
    const float* a = stretch_.data() + static_cast<size_t>(from) * channels_;
    const float* b = probe_.data() + at * channels_;
    float products[count];
    if constexpr (count == 4) {
      dotProducts4(a, b, frames * channels_, channels_, products);
    } else {
      products[0] = dotProduct(a, b, frames * channels_);
    }
    for (size_t j = 0; j < count; ++j) {
      const double energy = probeEnergy_[at + j + frames] - probeEnergy_[at + j];
      scores[j] = energy > 0 && windowEnergy_ > 0 ? products[j] / std::sqrt(energy * windowEnergy_) : 0;
    }
  }

  // The best lag in [earliest, latest] and its score. Of lags that fit as
  // well (a steady tone fits at every period), the one nearest the nominal.
  std::pair<long, double> best(long earliest, long latest) {
    std::vector<double>& scores = scores_;
    scores.resize(static_cast<size_t>(latest - earliest + 1));
    // Four lags at once where the stretch lies wholly beside decoded frames
    // at each of them, one at a time where it does not.
    constexpr long kBlock = 4;
    for (long lag = earliest; lag <= latest; ++lag) {
      double* into = &scores[static_cast<size_t>(lag - earliest)];
      if (lag + kBlock - 1 <= latest && overlap(lag) == overlap(lag + kBlock - 1)) {
        score<kBlock>(lag, into);
        lag += kBlock - 1;
      } else {
        score<1>(lag, into);
      }
    }
    const auto top = std::max_element(scores.begin(), scores.end());
    const double good = *top - 1e-3 * std::fabs(*top);
    long bestLag = earliest + static_cast<long>(top - scores.begin());
    for (long lag = earliest; lag <= latest; ++lag) {
      if (scores[static_cast<size_t>(lag - earliest)] >= good && std::labs(lag - nominal_) < std::labs(bestLag - nominal_)) {
        bestLag = lag;
      }
    }
    return {bestLag, scores[static_cast<size_t>(bestLag - earliest)]};
  }

  // The codec's own delay fits a faithful stream (lame's and oggdec's
  // output lies exactly there, resampled or not): the lags near it are
  // tried first, and the whole range only when none of them fits. Then the
  // frames held are added at that lag.
  bool findLag() {
    constexpr long kNear = 16;
    const auto near = best(std::max(earliest_, nominal_ - kNear), std::min(latest_, nominal_ + kNear));
    lag_ = near.second >= kMinCorrelation ? near.first : best(earliest_, latest_).first;
    lagFound_ = true;
    probe_ = {};
    probeEnergy_ = {};
    const uint64_t held = (narrow_ ? held16_.size() : held32_.size()) / channels_;
    for (uint64_t first = 0; first < held; first += kPiece) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kPiece, held - first));
      d_.resize(count * channels_);
      for (size_t k = 0; k < d_.size(); ++k) {
        const size_t at = static_cast<size_t>(first) * channels_ + k;
        d_[k] = (narrow_ ? held16_[at] : held32_[at]) * unit_;
      }
      if (!fit(d_.data(), first, count)) return false;
    }
    held16_ = {};
    held32_ = {};
    return true;
  }

  // Adds the decoded frames from `first` on to the sums at the lag, with
  // the source frames they stand for (frames outside the decoded sound
  // count as 0).
  bool fit(const double* d, uint64_t first, size_t frames) {
    // Source frame f stands for decoded frame f + lag.
    const int64_t shift = lag_;
    for (uint64_t g = first; g < first + frames;) {
      const int64_t f = static_cast<int64_t>(g) - shift;
      if (f < 0) {
        g += static_cast<uint64_t>(-f);
        continue;
      }
      if (static_cast<uint64_t>(f) >= ref_.frames()) break;
      const size_t count = static_cast<size_t>(
          std::min<uint64_t>({kPiece, first + frames - g, ref_.frames() - static_cast<uint64_t>(f)}));
      r_.resize(count * channels_);
      if (!ref_.read(static_cast<uint64_t>(f), count, r_.data())) return false;
      const double* x = d + (g - first) * channels_;
      for (size_t c = 0; c < channels_; ++c) {
        addPowers(x + c, count, channels_, sumD_[c], sumDD_[c]);
        sumRD_[c] += dotProduct(r_.data() + c, x + c, count, channels_);
      }
      g += count;
    }
    return true;
  }

  Reference ref_;
  size_t channels_;
  double unit_;  // as the Reference's
  bool mp3_;
  long nominal_, earliest_, latest_;
  // The source's sums per channel, and the decoded sums at the lag.
  std::vector<double> sumR_, sumRR_, sumD_, sumDD_, sumRD_;
  bool silent_ = false;
  double quietSum_ = 0, quietSquares_ = 0;
  uint64_t quietCount_ = 0;
  // The loudest stretch and the decoded frames around it.
  size_t window_ = 0, step_ = 1;
  uint64_t start_ = 0;
  double windowEnergy_ = 0;
  std::vector<float> stretch_;
  uint64_t probeFrom_ = 0, probeTo_ = 0;
  std::vector<float> probe_;
  std::vector<double> probeEnergy_;  // the decoded energy from probeFrom_ to each frame
  std::vector<double> scores_;       // of the lags searched
  uint64_t decoded_ = 0;
  std::vector<double> d_;  // a piece of decoded frames as fractions of full scale
  std::vector<double> r_;  // the source frames they stand for
  // The frames before the lag is known.
  bool narrow_;
  std::vector<int16_t> held16_;
  std::vector<int32_t> held32_;
  bool lagFound_ = false;
  long lag_ = 0;
};

SoundComparison::SoundComparison(Codec codec, const PcmSource& source) : codec_(codec), source_(source) {}

SoundComparison::~SoundComparison() = default;

void SoundComparison::begin(const PcmFormat& decoded) {
  const auto decide = [this](std::string reason) {
    verdict_ = std::move(reason);
    decided_ = true;
  };
  if (source_.channels < 1 || source_.rate < 1 || decoded.channels < 1 || decoded.rate < 1) {
    return decide("a sound without channels or rate");
  }
  // Only lame changes the rate or the channels, and only so: to a rate of
  // MP3, at most eight times higher or lower.
  const bool mp3 = codec_ == Codec::Mp3;
  const bool rateChanged = decoded.rate != source_.rate;
  if (rateChanged && (!mp3 || !isMp3Rate(decoded.rate) || decoded.rate > kMaxRateChange * int64_t{source_.rate} ||
                      source_.rate > kMaxRateChange * int64_t{decoded.rate})) {
    return decide("rate " + std::to_string(decoded.rate) + " of " + std::to_string(source_.rate) + " Hz");
  }
  if (decoded.channels != source_.channels && !(mp3 && decoded.channels == 1)) {
    return decide("channels " + std::to_string(decoded.channels) + " of " + std::to_string(source_.channels));
  }
  if (codec_ == Codec::Flac) {
    if (decoded.bits != source_.bits) {
      return decide("bits " + std::to_string(decoded.bits) + " of " + std::to_string(source_.bits));
    }
    return;
  }
  lossy_ = std::make_unique<Lossy>(codec_, source_, decoded);
  if (!lossy_->prepare()) decide(source_.unreadable());
}

void SoundComparison::take(const int32_t* samples, size_t frames) {
  if (decided_) return;
  if (lossy_) {
    if (!lossy_->take(samples, frames)) {
      verdict_ = source_.unreadable();
      decided_ = true;
    }
    return;
  }
  // Lossless: every sample as the source has it.
  const size_t width = static_cast<size_t>(source_.channels);
  const uint64_t count = std::min<uint64_t>(frames, source_.frames - std::min(frames_, source_.frames));
  if (differs_ < 0 && count > 0) {
    expected_.resize(static_cast<size_t>(count) * width);
    if (!source_.read(frames_, static_cast<size_t>(count), expected_.data())) {
      verdict_ = source_.unreadable();
      decided_ = true;
      return;
    }
    const auto differ = std::mismatch(expected_.begin(), expected_.end(), samples);
    if (differ.first != expected_.end()) {
      differs_ = static_cast<int64_t>(frames_ + static_cast<uint64_t>(differ.first - expected_.begin()) / width);
    }
  }
  frames_ += frames;
}

std::string SoundComparison::finish() {
  if (decided_) return verdict_;
  if (lossy_) {
    bool unreadable = false;
    const std::string reason = lossy_->finish(unreadable);
    return unreadable ? source_.unreadable() : reason;
  }
  if (frames_ != source_.frames) {
    return lengthReason(frames_, source_.frames);
  }
  if (differs_ >= 0) {
    return "sample " + std::to_string(differs_) + " differs from the source";
  }
  return "";
}

std::string compareSound(Codec codec, const PcmSound& source, const PcmSound& decoded) {
  const MemorySource from(source);
  SoundComparison comparison(codec, from);
  comparison.begin({decoded.bits, true, true, decoded.channels, decoded.rate});
  comparison.take(decoded.samples.data(), decoded.frames());
  return comparison.finish();
}
