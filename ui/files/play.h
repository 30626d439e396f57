#pragma once
// The program's play (core/exercise/run.h) as the windows reach it: the
// frame's own for as long as the frame lives; without a frame (a window on
// its own, as tests of one window make it), one made at first use. Either
// follows the results place of resultsfile.h, so a test that moves the
// place moves the journal with it.

#include "core/exercise/run.h"

velarin::TPlay& Play();

// The frame's play: made with the frame, the windows' for the frame's life
// (the latest frame's, should a test make a second before the first goes).
class TFramePlay {
public:
    TFramePlay();
    ~TFramePlay();
    TFramePlay(const TFramePlay&) = delete;
    TFramePlay& operator=(const TFramePlay&) = delete;
    velarin::TPlay& Get() { return *FPlay; }

private:
    std::unique_ptr<velarin::TPlay> FPlay;
};
