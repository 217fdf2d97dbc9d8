#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/surface.h"
#include "show/card_sequencer.h"
#include "show/show_stage.h"
#include "support/base_fakes.h"

namespace brisolo::testing {

// A show window without a screen: it remembers which picture each box holds and where
// Picture2 stands, and lets a test fail loads, script the event loop and watch the steps.
class FakeStage final : public ShowStage {
  public:
    std::vector<std::string> folder;  // what ListFiles finds
    std::string folderPath = "/Diatemp";
    std::map<std::string, PixelSize> sizes;   // picture sizes; others are 80 x 60
    std::map<std::string, int> failingLoads;  // name -> error number thrown
    std::function<void(int)> onYield;         // called with the yield's ordinal
    double screenWidthPx = 1280, screenHeightPx = 1024, twipsPerPixel = 15;

    std::string picture1Name, picture2Name;
    std::vector<std::string> loads;     // "1:name" / "2:name", in order
    std::vector<std::string> expected;  // the names ExpectLoad heard, in order
    std::vector<Box> placements;
    int yields = 0;
    int endShowCalls = 0;
    bool ended = false;
    uint32_t background = 0;
    int32_t timerInterval = -1;
    bool timerEnabled = false;
    std::vector<std::string> files;

    void SetBackgroundColor(uint32_t colorBgr) override { background = colorBgr; }
    void ListFiles() override { files = folder; }
    const std::vector<std::string>& Files() const override { return files; }
    const std::string& Folder() const override { return folderPath; }
    PixelSize LoadPicture1(const std::string& name) override {
        Fail(name);
        loads.push_back("1:" + name);
        picture1Name = name;
        return SizeOf(name);
    }
    PixelSize LoadPicture2(const std::string& name) override {
        Fail(name);
        loads.push_back("2:" + name);
        picture2Name = name;
        return SizeOf(name);
    }
    void ExpectLoad(const std::string& name) override { expected.push_back(name); }
    void AssignPicture2() override { picture2Name = picture1Name; }
    void PlacePicture2(const Box& box) override { placements.push_back(box); }
    Surface& Picture2Surface() override { return picture2; }
    const Surface& Picture1Surface() override { return picture1; }
    double ScreenWidthTwips() const override { return screenWidthPx * twipsPerPixel; }
    double ScreenHeightTwips() const override { return screenHeightPx * twipsPerPixel; }
    double TwipsPerPixel() const override { return twipsPerPixel; }
    void SetTimerInterval(int32_t ms) override { timerInterval = ms; }
    void EnableTimer() override { timerEnabled = true; }
    void Yield() override {
        ++yields;
        if (onYield) onYield(yields);
    }
    bool ShowEnded() const override { return ended; }
    void EndShow() override {
        ++endShowCalls;
        ended = true;
    }

  private:
    void Fail(const std::string& name) {
        auto it = failingLoads.find(name);
        if (it != failingLoads.end()) throw PlatformError{it->second};
    }
    PixelSize SizeOf(const std::string& name) const {
        auto it = sizes.find(name);
        return it == sizes.end() ? PixelSize{80, 60} : it->second;
    }
    PixelSurface picture1{4, 4};
    PixelSurface picture2{4, 4};
};

struct RevealCall {
    bool outward = false;  // a direct OutwardReveal call
    int kind = -1;
    int width = 0, height = 0;
    int leftStep = 0, widthStep = 0;
    int32_t budgetMs = 0, limitMs = 0;
};

// Records every reveal; a direct OutwardReveal moves the box as many times as the real one
// would for its height (round(height / 4) + 1 steps), or throws when told to.
class FakeReveal final : public RevealPort {
  public:
    std::vector<RevealCall> calls;
    int throwFromOutward = 0;

    void RunTransition(int16_t kind, Surface&, const Surface&, int width, int height,
                       int32_t budgetMs) override {
        calls.push_back({false, kind, width, height, 0, 0, budgetMs, 0});
    }
    void OutwardReveal(Surface&, const Surface&, int16_t width, int16_t height, int16_t,
                       int32_t budgetMs, int32_t limitMs, BoxShiftPort& box, int16_t boxLeftStep,
                       int16_t boxWidthStep) override {
        calls.push_back({true, -1, width, height, boxLeftStep, boxWidthStep, budgetMs, limitMs});
        if (throwFromOutward) throw PlatformError{throwFromOutward};
        const int steps = static_cast<int>(RoundHalfEven(height / 4.0)) + 1;
        for (int i = 0; i < steps; ++i) box.ShiftBox(-boxLeftStep, -boxWidthStep);
    }
};

class FakeSound final : public ShowSoundPort {
  public:
    std::vector<std::string> played;
    std::vector<std::string> reportTexts;  // what each call's report would say for 53
    int stops = 0;
    void PlayCardSound(const std::string& stem, const std::vector<std::string>&, const std::string&,
                       ErrorReport& report) override {
        played.push_back(stem);
        reportTexts.push_back(report.MessageFor(53));
    }
    void StopAlias() override { ++stops; }
};

// Hands out the numbers a test scripts, then 0.
class ScriptedRandom final : public RandomSource {
  public:
    std::deque<double> values;
    uint64_t seed = 0;
    int seeds = 0;
    double Next() override {
        if (values.empty()) return 0.0;
        double v = values.front();
        values.pop_front();
        return v;
    }
    std::optional<double> Peek() const override { return values.empty() ? 0.0 : values.front(); }
    void Seed(uint64_t s) override {
        seed = s;
        ++seeds;
    }
};

// Everything a sequencer needs, wired together.
struct ShowRig {
    FakeStage stage;
    FakeReveal reveal;
    FakeSound sound;
    ScriptedErrorDialog dialog;
    AppState app;
    ScriptedRandom random;
    FakeClock clock{123456789};
    ShowSequencer seq{stage, reveal, sound, dialog, app, random, clock};

    ShowOpening Opening(int mode, double seconds = 10) {
        ShowOpening o;
        o.modeButtons[static_cast<size_t>(mode)] = true;
        o.intervalSeconds = seconds;
        return o;
    }
};

}  // namespace brisolo::testing
