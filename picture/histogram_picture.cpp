// Layout: a title of two lines, then the plot area. The count axis runs from 0
// to a round top (a multiple of a 1-2-5 step, about five steps); bars stand on
// the bottom axis, each as high as its count on that scale. Along the
// retention axis every class takes one slot of equal width, so that the
// average, a retention, lands inside the bar of its class.
#include "picture/histogram_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "picture/offscreen_painting.h"
#include "picture/png_file.h"
#include "runtime/numbers.h"

namespace picture {

namespace {

constexpr int kPlotLeft = 90;
constexpr int kPlotTop = 100;
constexpr int kPlotRight = kHistogramWidth - 30;
constexpr int kPlotBottom = kHistogramHeight - 80;
// Beyond this many bars a bar is too narrow to see; classes are then joined.
constexpr int64_t kMaxBars = 110;
constexpr double kMaxClassPixels = 80;
constexpr int kAverageClearance = 8;

const QColor kBarColour(0, 50, 200);     // the survey window's water
const QColor kAverageColour(200, 0, 0);  // the survey window's shore
const QColor kGridColour(225, 225, 225);

QFont Font(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The first of 1, 2, 5, 10, 20, 50, ... that reaches `value`: round steps
// keep the labels of the axes round.
int64_t RoundUp125(double value) {
  for (int64_t decade = 1;; decade *= 10) {
    for (const int64_t step : {1, 2, 5}) {
      if (static_cast<double>(step * decade) >= value) return step * decade;
    }
  }
}

struct Bar {
  int64_t group;   // class index / classes per bar: bars start on round labels
  int64_t count;
  int left, right;  // pixel columns, right exclusive
};

}  // namespace

QImage DrawHistogram(const formats::HistogramData& h) {
  QImage image(kHistogramWidth, kHistogramHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);

  const int64_t squares = h.SquareCount();
  painter.setPen(Qt::black);
  painter.setFont(Font(22, true));
  painter.drawText(QRect(0, 14, kHistogramWidth, 30), Qt::AlignHCenter | Qt::AlignVCenter,
                   Text("Water retention of " + rt::IntText(squares) +
                        (squares == 1 ? " square" : " squares")));
  painter.setFont(Font(15));
  painter.drawText(QRect(0, 46, kHistogramWidth, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                   Text(h.KindText()));

  const int plotWidth = kPlotRight - kPlotLeft;
  const int plotHeight = kPlotBottom - kPlotTop;
  const int64_t classCount = static_cast<int64_t>(h.Classes.size());
  const int64_t perBar = RoundUp125((classCount + kMaxBars - 1) / kMaxBars);
  // Bar g joins the classes g * perBar .. (g + 1) * perBar - 1 (class k has
  // the label k * w), so that bars begin on round labels. Slots are the
  // classes from the first bar's first one to the last bar's last one.
  const int64_t w = h.ClassWidth;
  const int64_t firstClass = classCount > 0 ? h.Classes.front().Label / w : 0;
  const int64_t base = firstClass / perBar * perBar;
  const int64_t slotCount = classCount > 0 ? (firstClass + classCount - 1) / perBar * perBar + perBar - base : 0;
  // A few classes get bars of at most kMaxClassPixels, centred in the plot.
  const double classPixels =
      slotCount > 0 ? std::min(static_cast<double>(plotWidth) / slotCount, kMaxClassPixels) : 0;
  const double origin = kPlotLeft + (plotWidth - classPixels * slotCount) / 2;

  std::vector<Bar> bars;
  int64_t highest = 0;
  for (int64_t start = base; start < base + slotCount; start += perBar) {
    int64_t count = 0;
    for (int64_t k = std::max(start, firstClass); k < std::min(start + perBar, firstClass + classCount); ++k)
      count += h.Classes[static_cast<size_t>(k - firstClass)].Count;
    const int left = static_cast<int>(std::lround(origin + (start - base) * classPixels));
    const int right = static_cast<int>(std::lround(origin + (start - base + perBar) * classPixels));
    bars.push_back({start / perBar, count, left, right});
    highest = std::max(highest, count);
  }

  // Count axis: grid lines and their labels.
  // At most five steps up to the highest count.
  const int64_t step = RoundUp125(static_cast<double>(std::max<int64_t>(highest, 1)) / 5);
  const int64_t top = std::max<int64_t>(1, (highest + step - 1) / step) * step;
  auto yOf = [&](int64_t count) {
    return kPlotBottom - static_cast<int>(std::lround(static_cast<double>(count) / top * plotHeight));
  };
  painter.setFont(Font(13));
  for (int64_t v = 0; v <= top; v += step) {
    const int y = yOf(v);
    painter.setPen(kGridColour);
    if (v > 0) painter.drawLine(kPlotLeft + 1, y, kPlotRight, y);
    painter.setPen(Qt::black);
    painter.drawLine(kPlotLeft - 5, y, kPlotLeft, y);
    painter.drawText(QRect(0, y - 10, kPlotLeft - 9, 20), Qt::AlignRight | Qt::AlignVCenter,
                     Text(rt::IntText(v)));
  }

  // Bars, with a one-pixel gap where they are wide enough to spare it.
  const double barWidth = perBar * classPixels;
  const int gap = barWidth >= 4 ? 1 : 0;
  for (const Bar& bar : bars) {
    if (bar.count == 0) continue;
    // A class with squares shows at least one pixel, however high the others.
    const int y = std::min(yOf(bar.count), kPlotBottom - 1);
    painter.fillRect(QRect(QPoint(bar.left + gap, y), QPoint(bar.right - 1 - gap, kPlotBottom - 1)),
                     kBarColour);
  }

  // Counts above the bars, when every count fits its bar's width.
  painter.setFont(Font(11));
  const QFontMetrics countMetrics(painter.font());
  const bool countsFit = std::all_of(bars.begin(), bars.end(), [&](const Bar& bar) {
    return countMetrics.horizontalAdvance(Text(rt::IntText(bar.count))) + 2 <= bar.right - bar.left;
  });
  if (countsFit) {
    painter.setPen(Qt::black);
    for (const Bar& bar : bars) {
      if (bar.count == 0) continue;
      painter.drawText(QRect(bar.left - 20, yOf(bar.count) - 16, bar.right - bar.left + 40, 15),
                       Qt::AlignHCenter | Qt::AlignBottom, Text(rt::IntText(bar.count)));
    }
  }

  // Axes.
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom);
  painter.drawLine(kPlotLeft, kPlotTop - 10, kPlotLeft, kPlotBottom);

  // Class labels: a bar's first label, under its middle when a bar is one
  // class, under its left edge when it joins several; on every bar whose
  // number is a multiple of a round step wide enough to keep them apart.
  painter.setFont(Font(13));
  const QFontMetrics labelMetrics(painter.font());
  auto labelOf = [&](const Bar& bar) { return Text(rt::IntText(bar.group * perBar * w)); };
  int widest = 0;
  for (const Bar& bar : bars) widest = std::max(widest, labelMetrics.horizontalAdvance(labelOf(bar)));
  const int64_t every = bars.empty() ? 1 : RoundUp125((widest + 12) / barWidth);
  for (const Bar& bar : bars) {
    if (bar.group % every != 0) continue;
    const int x = perBar == 1 ? (bar.left + bar.right) / 2 : bar.left;
    painter.drawLine(x, kPlotBottom, x, kPlotBottom + 5);
    painter.drawText(QRect(x - 60, kPlotBottom + 7, 120, 18), Qt::AlignHCenter | Qt::AlignTop,
                     labelOf(bar));
  }

  // Axis titles.
  painter.setFont(Font(14));
  std::string retentionTitle = "Water retention";
  if (h.ClassWidth > 1) retentionTitle += " (classes of width " + rt::IntText(h.ClassWidth) + ")";
  if (perBar > 1) retentionTitle += ", " + rt::IntText(perBar) + " classes per bar";
  painter.drawText(QRect(kPlotLeft, kPlotBottom + 32, plotWidth, 22), Qt::AlignHCenter,
                   Text(retentionTitle));
  painter.save();
  painter.translate(22, (kPlotTop + kPlotBottom) / 2);
  painter.rotate(-90);
  painter.drawText(QRect(-100, -12, 200, 24), Qt::AlignCenter, QStringLiteral("Squares"));
  painter.restore();

  if (classCount == 0) {
    painter.setFont(Font(18));
    painter.drawText(QRect(kPlotLeft, kPlotTop, plotWidth, plotHeight), Qt::AlignCenter,
                     QStringLiteral("No squares"));
    return image;
  }

  // The average: class k of width w holds k*w - 1 .. (k+1)*w - 2 (width 1:
  // exactly k), so a retention r lies (r + 0.5 + (w > 1)) / w - base classes
  // from the left end of the slotCount.
  const double position =
      (h.Average + 0.5 + (w > 1 ? 1.0 : 0.0)) / static_cast<double>(w) - static_cast<double>(base);
  const int x = static_cast<int>(std::lround(origin + position * classPixels));
  painter.setPen(QPen(kAverageColour, 2));
  // The line stops short of the bars' foot, so that neighbouring bars stay
  // apart where it passes between them.
  painter.drawLine(x, kPlotTop - 10, x, kPlotBottom - kAverageClearance);
  painter.setFont(Font(14, true));
  const QString averageText = Text("average " + rt::RealText(h.Average));
  const int textWidth = QFontMetrics(painter.font()).horizontalAdvance(averageText);
  const bool leftOfLine = x + 6 + textWidth > kHistogramWidth - 4;
  painter.drawText(QRect(leftOfLine ? x - 6 - textWidth : x + 6, kPlotTop - 28, textWidth + 2, 18),
                   Qt::AlignLeft | Qt::AlignVCenter, averageText);
  return image;
}

bool WriteHistogramPicture(const formats::HistogramData& histogram, const std::string& path,
                           std::string& reason, std::string* written) {
  const OffscreenPainting painting;
  return WritePng(DrawHistogram(histogram), path, reason, written);
}

bool EncodeHistogramPicture(const formats::HistogramData& histogram, const std::string&,
                            std::string& png, std::string& reason) {
  const OffscreenPainting painting;
  return EncodePng(DrawHistogram(histogram), png, reason);
}

}  // namespace picture
