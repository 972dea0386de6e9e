// What an image window shows, compared with the picture it was given. Included by window tests.
#pragma once

#include <QImage>
#include <QWidget>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace trevant::test {

// Mean absolute difference per channel between what the widget shows and `image` (BGR) scaled
// to the widget's size.
inline double shown_difference(QWidget* widget, const cv::Mat& image) {
  const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const cv::Mat shown(shot.height(), shot.width(), CV_8UC3, const_cast<uchar*>(shot.constBits()),
                      static_cast<std::size_t>(shot.bytesPerLine()));
  cv::Mat expected;
  cv::resize(image, expected, shown.size(), 0, 0, cv::INTER_AREA);
  cv::cvtColor(expected, expected, cv::COLOR_BGR2RGB);
  cv::Mat diff;
  cv::absdiff(shown, expected, diff);
  const cv::Scalar m = cv::mean(diff);
  return (m[0] + m[1] + m[2]) / 3;
}

}  // namespace trevant::test
