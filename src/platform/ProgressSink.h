// The status line and the progress gauge that generators and writers drive while a batch runs.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetProgress(int percent) = 0;  // 0..100
  virtual void Repaint() = 0;
};

// A sink that shows nothing, for callers that do not watch the progress.
class NullProgressSink final : public ProgressSink {
 public:
  void SetStatus(const std::string&) override {}
  void SetProgress(int) override {}
  void Repaint() override {}
};

inline const char* const kStatusWorking = "Working ...";
inline const char* const kStatusIdle = "Idle ...";

// 100*s/S to the nearest whole number, halves to even; 0 when S is 0.
int Percent(std::uint32_t s, std::uint32_t S);

// The report at step s of an outer loop whose counter ends at S: gauge, then repaint.
inline void ReportStep(ProgressSink& sink, std::uint32_t s, std::uint32_t S) {
  sink.SetProgress(Percent(s, S));
  sink.Repaint();
}

inline void ReportStart(ProgressSink& sink) { sink.SetStatus(kStatusWorking); }

inline void ReportEnd(ProgressSink& sink) {
  sink.SetStatus(kStatusIdle);
  sink.SetProgress(0);
}

}  // namespace quarnel
