#include "TiltMeasure.h"

#include <algorithm>
#include <cmath>

#include "EdgePoints.h"
#include "GreyLevels.h"
#include "LineScore.h"

namespace tilt {
namespace {

// The search over every angle runs where the longer side is at most this (37–75 dpi on a page).
constexpr int kCoarseSide = 700;
constexpr double kCoarseStep = 0.5;
// Candidates of the coarse search followed to the next level.
constexpr int kCandidates = 3;
// Each finer level searches ±kWindow steps of the level above, kSplit times finer.
constexpr double kWindow = 0.5;
constexpr double kSplit = 4;
constexpr double kFinestStep = 0.01;
// The share of a level's pixels taken as edges at most, and a bound for huge scans.
constexpr double kEdgeShare = 0.15;
constexpr std::size_t kMostPoints = 400'000;
// Fewer edge pixels than this on the coarse level carry no line.
constexpr std::size_t kFewestPoints = 100;
// How far the best score of the coarse search stands above the typical one: below kNoLines the
// picture shows no lines.
constexpr double kNoLines = 1;

// The confidence is the product of four shares, each in [0, 1], each telling one way a measurement
// can be unsure; the scales are set so that a page of text, a table or a form scores near 1 on
// each, and one short line of words or a faint edge does not.
//  - Clarity: how far the lines stand out from the picture's other edges (the prominence above
//    kNoLines, saturating as 1 − e^(−x / kProminenceScale)), and how far ahead they are of the
//    best rival tilt more than kApart away: a rival up to kFaintRival of the best's score above
//    the typical one leaves no doubt, one as high as the best leaves nothing but doubt.
constexpr double kProminenceScale = 4;
constexpr double kApart = 2;
constexpr double kFaintRival = 0.25;
//  - Length: lines as long as a page's lose most of their score a little off their tilt, a short
//    line keeps most of it. The share of the score above the typical one lost kAside to either
//    side, saturating with kSharpnessScale.
constexpr double kAside = 1;
constexpr double kSharpnessScale = 0.1;
//  - Amount: the edge pixels on the coarse level per pixel of its longer side (a page of text has
//    dozens, a line of a few words one or two), saturating with kAmountScale.
constexpr double kAmountScale = 4;
//  - Agreement: the finer levels find the tilt where the coarse search saw it. Shifts up to
//    kSameTilt coarse steps count as agreeing, kOtherTilt steps and more as not at all.
constexpr double kSameTilt = 0.2, kOtherTilt = 0.8;

// One level of the pyramid: the full resolution is the picture itself, read in bands; each level
// above it is a grey copy half the size of the one below.
struct Level {
  TGreyImage Grey;
  int Width = 0, Height = 0;
  std::vector<TEdgePoint> Points;
};

std::vector<TEdgePoint> PointsOf(const QImage& pixels) {
  const std::size_t share = std::size_t(kEdgeShare * pixels.width() * pixels.height());
  return EdgePointsOf(pixels, std::min(kMostPoints, share));
}

// The levels up to the first whose longer side is at most kCoarseSide, their points not yet found.
std::vector<Level> Pyramid(const QImage& picture) {
  std::vector<Level> levels(1);
  levels[0].Width = picture.width();
  levels[0].Height = picture.height();
  while (std::max(levels.back().Width, levels.back().Height) > kCoarseSide) {
    Level half;
    half.Grey = levels.size() == 1 ? HalvedGreyOf(picture) : Halved(levels.back().Grey);
    half.Width = half.Grey.Width;
    half.Height = half.Grey.Height;
    levels.push_back(std::move(half));
  }
  return levels;
}

std::vector<double> Range(double centre, double half, double step) {
  std::vector<double> angles;
  const int n = int(std::lround(half / step));
  for (int i = -n; i <= n; ++i) angles.push_back(centre + i * step);
  return angles;
}

// The peak between three neighbouring scores, as an offset in steps from the middle one.
double ParabolaPeak(double before, double at, double after) {
  const double curvature = before - 2 * at + after;
  if (curvature >= 0) return 0;
  return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

struct Peak {
  double Angle;
  double Score;
};

// The best angle within ±half of centre; the window moves while the best lies on its edge.
Peak Refine(const Level& level, double centre, double half, double step) {
  for (int moves = 0;; ++moves) {
    const std::vector<double> angles = Range(centre, half, step);
    const std::vector<double> scores =
        LineScores(level.Points, level.Width, level.Height, angles);
    const auto best = std::size_t(std::max_element(scores.begin(), scores.end()) - scores.begin());
    if ((best == 0 || best + 1 == scores.size()) && moves < 4) {
      centre = angles[best];
      continue;
    }
    if (best == 0 || best + 1 == scores.size()) return {angles[best], scores[best]};
    return {angles[best] + step * ParabolaPeak(scores[best - 1], scores[best], scores[best + 1]),
            scores[best]};
  }
}

double Normalised(double degrees) {
  while (degrees <= -45) degrees += 90;
  while (degrees > 45) degrees -= 90;
  return degrees;
}

double Saturating(double x, double scale) { return 1 - std::exp(-std::max(0.0, x) / scale); }

// What the confidence is made of, gathered along the measurement.
struct Evidence {
  double Prominence = 0;  // the best coarse score over the typical one, less 1
  double Rival = 0;       // the best rival's score above the typical one, as a share of the best's
  double Sharpness = 0;   // the share of the best's score above the typical one lost kAside away
  double Amount = 0;      // coarse edge pixels per pixel of the coarse level's longer side
  double Shift = 0;       // degrees between the coarse peak and the measured tilt
};

double ConfidenceOf(const Evidence& e) {
  const double clarity = Saturating(e.Prominence - kNoLines, kProminenceScale) *
                         std::clamp((1 - e.Rival) / (1 - kFaintRival), 0.0, 1.0);
  const double length = Saturating(e.Sharpness, kSharpnessScale);
  const double amount = Saturating(e.Amount, kAmountScale);
  const double agreement =
      std::clamp((kOtherTilt - e.Shift / kCoarseStep) / (kOtherTilt - kSameTilt), 0.0, 1.0);
  return std::clamp(clarity * length * amount * agreement, 0.0, 1.0);
}

}  // namespace

std::optional<TTilt> MeasureTilt(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  std::vector<Level> levels = Pyramid(picture);
  const auto pixels = [&](std::size_t l) { return l == 0 ? picture : levels[l].Grey.View(); };
  Level& coarse = levels.back();
  coarse.Points = PointsOf(pixels(levels.size() - 1));
  if (coarse.Points.size() < kFewestPoints) return std::nullopt;

  // Every angle once: the scores repeat every quarter turn.
  const int count = int(std::lround(90 / kCoarseStep));
  std::vector<double> angles(count);
  for (int i = 0; i < count; ++i) angles[i] = -45 + i * kCoarseStep;
  const std::vector<double> scores =
      LineScores(coarse.Points, coarse.Width, coarse.Height, angles);
  std::vector<double> sorted = scores;
  std::nth_element(sorted.begin(), sorted.begin() + count / 2, sorted.end());
  const double typical = sorted[count / 2];
  std::vector<Peak> peaks;
  for (int i = 0; i < count; ++i) {
    const double before = scores[(i + count - 1) % count], after = scores[(i + 1) % count];
    if (scores[i] > before && scores[i] >= after)
      peaks.push_back(
          {angles[i] + kCoarseStep * ParabolaPeak(before, scores[i], after), scores[i]});
  }
  if (peaks.empty() || typical <= 0) return std::nullopt;
  std::sort(peaks.begin(), peaks.end(),
            [](const Peak& a, const Peak& b) { return a.Score > b.Score; });
  Evidence evidence;
  evidence.Prominence = peaks.front().Score / typical - 1;
  if (evidence.Prominence < kNoLines) return std::nullopt;
  const double coarseAngle = peaks.front().Angle;
  for (const Peak& peak : peaks)
    if (std::abs(Normalised(peak.Angle - coarseAngle)) > kApart) {
      evidence.Rival = (peak.Score - typical) / (peaks.front().Score - typical);
      break;
    }
  const std::vector<double> aside =
      LineScores(coarse.Points, coarse.Width, coarse.Height,
                 {coarseAngle - kAside, coarseAngle, coarseAngle + kAside});
  if (aside[1] > typical)
    evidence.Sharpness = 1 - ((aside[0] + aside[2]) / 2 - typical) / (aside[1] - typical);
  evidence.Amount = double(coarse.Points.size()) / std::max(coarse.Width, coarse.Height);
  peaks.resize(std::min<std::size_t>(peaks.size(), kCandidates));

  // The candidates meet on the next level, where the lines are sharper; the winner goes on alone,
  // level by level down to the full resolution and on there until the steps are fine enough.
  double step = kCoarseStep;
  for (std::size_t l = levels.size() - 1; l > 0 || step > kFinestStep;) {
    if (l > 0) {
      levels[l] = {};
      --l;
      levels[l].Points = PointsOf(pixels(l));
    }
    for (Peak& peak : peaks) peak = Refine(levels[l], peak.Angle, kWindow * step, step / kSplit);
    std::sort(peaks.begin(), peaks.end(),
              [](const Peak& a, const Peak& b) { return a.Score > b.Score; });
    peaks.resize(1);
    step /= kSplit;
  }
  const double angle = Normalised(peaks.front().Angle);
  evidence.Shift = std::abs(Normalised(angle - coarseAngle));
  return TTilt{angle, ConfidenceOf(evidence)};
}

}  // namespace tilt
