/*
 * Parses the capture script's reports and combines them with the engine's grants into what a
 * window's hook is told. read_capture_word turns a report address into a CaptureWord or nothing.
 * CaptureReport keeps what was granted and what the page last said, and each of granted, page_said
 * and released ends in tell, which passes on where the two agree.
 */
#include "shell-linux/qt/capture_state.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace veq::qt {
namespace {

template <class Number>
std::optional<Number> read_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> read_flag(std::string_view text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

}  // namespace

std::optional<CaptureWord> read_capture_word(const QUrl& address) {
  const std::string query = address.query(QUrl::FullyEncoded).toStdString();
  std::optional<double> document;
  std::optional<std::uint64_t> sequence;
  std::optional<bool> camera, microphone;
  std::size_t start = 0;
  // The <= makes an empty query, or one ending in '&', yield a final empty pair, which has no '='
  // and so fails.
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view pair(query.data() + start, end - start);
    start = end + 1;
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value = pair.substr(equals + 1);
    // Each name once, and nothing else.
    if (name == "t" && !document) {
      document = read_number<double>(value);
      // A positive time keeps every accepted word after the zero that CaptureReport's document_
      // starts from.
      if (!document || !std::isfinite(*document) || *document <= 0) return std::nullopt;
    } else if (name == "s" && !sequence) {
      if (!(sequence = read_number<std::uint64_t>(value))) return std::nullopt;
    } else if (name == "c" && !camera) {
      if (!(camera = read_flag(value))) return std::nullopt;
    } else if (name == "m" && !microphone) {
      if (!(microphone = read_flag(value))) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!document || !sequence || !camera || !microphone) return std::nullopt;
  return CaptureWord{.document = *document,
                     .sequence = *sequence,
                     .holds = {.camera = *camera, .microphone = *microphone}};
}

void CaptureReport::granted(QWebEnginePage::Feature feature) {
  const bool camera = feature == QWebEnginePage::MediaVideoCapture ||
                      feature == QWebEnginePage::MediaAudioVideoCapture;
  const bool microphone = feature == QWebEnginePage::MediaAudioCapture ||
                          feature == QWebEnginePage::MediaAudioVideoCapture;
  // Held until the page says otherwise: a page whose script does not report keeps the screen
  // on rather than lose it in a call.
  if (camera) granted_.camera = said_.camera = true;
  if (microphone) granted_.microphone = said_.microphone = true;
  tell();
}

void CaptureReport::page_said(const CaptureWord& word) {
  // Newer means a later document, or the same document with a higher sequence: with document_ 5
  // and sequence_ 3, a word (5, 3) or (4, 9) is dropped, while (5, 4) or (6, 1) is taken.
  if (word.document < document_ || (word.document == document_ && word.sequence <= sequence_)) {
    return;
  }
  document_ = word.document;
  sequence_ = word.sequence;
  said_ = word.holds;
  tell();
}

void CaptureReport::released() {
  granted_ = {};
  said_ = {};
  tell();
}

void CaptureReport::tell() {
  // A device counts only when it is both granted and still said to be held, so a word claiming a
  // device never granted changes nothing.
  const shell::CaptureState now{.camera = granted_.camera && said_.camera,
                                .microphone = granted_.microphone && said_.microphone};
  // Repeated reports of the same state reach the hook only once.
  if (now == told_) return;
  told_ = now;
  if (hook_) hook_(window_, now);
}

}  // namespace veq::qt
