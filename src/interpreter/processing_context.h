// The processing location put aside while the map scene draws: reports made by the drawing
// name no event. The location globals become -1 (outside event processing) and the running
// interpreter none; the running interpreter comes back when the guard ends.
#pragma once

struct Game_EventInterpreter;

class ProcessingContextAside {
 public:
  ProcessingContextAside();
  ~ProcessingContextAside();
  ProcessingContextAside(const ProcessingContextAside&) = delete;
  ProcessingContextAside& operator=(const ProcessingContextAside&) = delete;

 private:
  Game_EventInterpreter* kept_;
};
