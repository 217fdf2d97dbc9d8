#include "show/card_sequencer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deck/card_naming.h"

namespace brisolo {

namespace {

constexpr int16_t kRevealBlock = 2;

// The box steps of the growing rectangle in modes 5 and 6, in twips per effect step.
constexpr int16_t kFirstPictureLeftStep = -40;
// Twice the left step with the opposite sign: moving the left edge by -40 and adding 80 to the
// width moves the right edge by +40, so the centre stays where it was.
constexpr int16_t kFirstPictureWidthStep = 80;
constexpr int16_t kCombinedLeftStep = 40;
// Zero keeps the width, so the box slides sideways without being resized.
constexpr int16_t kCombinedWidthStep = 0;

// Where a search in random order starts, for a draw in [0, 1) and a list of n entries.
int32_t RandomListPosition(double draw, int32_t n) {
    const auto position = static_cast<int32_t>(std::floor(n * draw));
    return position >= n ? n - 1 : position;  // guards a generator at 1.0
}

// The reveals take 16-bit sizes. A side of 40000 pixels raises an overflow error here, where a
// bare cast would turn it into -25536.
int16_t ToInt16(int value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw PlatformError{errnum::kOverflow};
    return static_cast<int16_t>(value);
}

}  // namespace

void ShowSequencer::Open(const ShowOpening& opening) {
    run_ = ShowRunState{};
    run_.transitionBudgetMs = 1000;
    run_.listPosition = 0;
    run_.secondStepPending = false;
    options_ = ShowOptions{};
    timerIntervalMs_ = kTimerDesignIntervalMs;

    ErrorReport report(dialog_, kShowFormName, "1 Nummer: ");
    const bool completed =
        report.Run([&] {
            options_.backgroundColor = opening.backgroundColor;
            stage_.SetBackgroundColor(opening.backgroundColor);
        }) &&
        report.Run([&] { stage_.ListFiles(); }) &&
        report.Run([&] { run_.showHasSounds = DetectDeckSounds(stage_.Files()); }) &&
        report.Run([&] {
            options_.displayMode = DisplayModeFromButtons(opening.modeButtons);
            options_.randomOrder = opening.randomOrder;
            options_.questionSoundEnabled = opening.questionSoundEnabled;
            options_.answerSoundEnabled = opening.answerSoundEnabled;
        }) &&
        report.Run([&] {
            if (!opening.intervalSeconds) throw PlatformError{errnum::kTypeMismatch};
            const auto ms = IntervalMsFromSeconds(*opening.intervalSeconds);
            if (!ms) throw PlatformError{errnum::kInvalidValue};
            stage_.SetTimerInterval(*ms);
            timerIntervalMs_ = *ms;
            options_.intervalMs = *ms;
        }) &&
        report.Run([&] {
            if (timerIntervalMs_ < kRevealMinIntervalMs) app_.transitionsEnabled = false;
        }) &&
        report.Run([&] { stage_.EnableTimer(); }) &&
        report.Run([&] { random_.Seed(static_cast<uint64_t>(clock_.NowUs())); }) &&
        report.Run([&] { run_.firstSlide = true; });
    if (!completed) return;
    // The timer is already running: a tick that falls due meanwhile (an error box of the
    // first step has its own event loop) waits for this step as any other tick would.
    stepRunning_ = true;
    ShowNextStep();
    stepRunning_ = false;
    if (tickDue_)
        Tick();
    else
        AnnounceNextLoad();
}

void ShowSequencer::Tick() {
    if (stepRunning_) {
        tickDue_ = true;
        return;
    }
    do {
        tickDue_ = false;
        if (stage_.ShowEnded()) return;
        stepRunning_ = true;
        run_.firstSlide = false;
        if (run_.showHasSounds) sound_.StopAlias();
        ShowNextStep();
        stepRunning_ = false;
    } while (tickDue_);
    AnnounceNextLoad();
}

void ShowSequencer::AnnounceNextLoad() {
    if (stage_.ShowEnded()) return;
    if (const std::optional<std::string> next = NextLoad()) stage_.ExpectLoad(*next);
}

std::optional<std::string> ShowSequencer::NextLoad() const {
    const std::vector<std::string>& files = stage_.Files();
    const auto n = static_cast<int32_t>(std::min<size_t>(files.size(), INT32_MAX));
    if (n == 0) return std::nullopt;
    const DisplayMode mode = options_.displayMode;
    if (IsTwoStepMode(mode) && run_.secondStepPending) {
        // The second step loads its partner only when the list holds it.
        if (std::find(files.begin(), files.end(), run_.partnerPictureName) == files.end())
            return std::nullopt;
        return run_.partnerPictureName;
    }
    int32_t position = run_.listPosition;
    if (options_.randomOrder) {
        const std::optional<double> draw = random_.Peek();
        if (!draw) return std::nullopt;
        position = RandomListPosition(*draw, n);
    }
    // The step's own search, without its yields.
    const PictureKind wanted = FirstPictureKind(mode);
    for (int32_t tested = 0; tested < n; ++tested, ++position) {
        if (position >= n) position = 0;
        const std::string& entry = files[static_cast<size_t>(position)];
        if (IsShowPicture(entry, wanted)) return entry;
    }
    return std::nullopt;
}

void ShowSequencer::ShowNextStep() {
    const std::vector<std::string>& files = stage_.Files();
    const auto n = static_cast<int32_t>(std::min<size_t>(files.size(), INT32_MAX));
    if (n == 0) {
        stage_.EndShow();
        return;
    }
    const DisplayMode mode = options_.displayMode;
    const bool twoStep = IsTwoStepMode(mode);
    if (twoStep && run_.secondStepPending) {
        switch (*ModeInfo(mode).partner) {
            case PictureKind::Answer:
                ShowAnswerPartner(run_.partnerPictureName);
                break;
            case PictureKind::Question:
                ShowQuestionPartner(run_.partnerPictureName);
                break;
            case PictureKind::Combined:
                ShowCombinedPartner(run_.partnerPictureName);
                break;
        }
        return;
    }

    if (options_.randomOrder) run_.listPosition = RandomListPosition(random_.Next(), n);

    // One full pass at most: a list without the wanted kind (its folder changed under the
    // show) ends the step with the screen unchanged, and the next tick tries again.
    const PictureKind wanted = FirstPictureKind(mode);
    std::string name;
    bool found = false;
    for (int32_t tested = 0; tested < n; ++tested) {
        stage_.Yield();
        if (stage_.ShowEnded()) return;
        if (run_.listPosition >= n) run_.listPosition = 0;
        const std::string& entry = files[static_cast<size_t>(run_.listPosition)];
        if (IsShowPicture(entry, wanted)) {
            name = entry;
            found = true;
            break;
        }
        ++run_.listPosition;
    }
    if (!found) return;

    ErrorReport report(dialog_, kShowFormName, "2 Nummer: ");
    if (twoStep) {
        run_.secondStepPending = true;
        run_.partnerPictureName = PartnerPictureName(mode, name);
    }
    if (!report.Run([&] { LoadIntoPicture1(name); })) return;
    if (run_.firstSlide) {
        if (!report.Run([&] {
                const PixelSize size = stage_.LoadPicture2(name);
                picture2_.width = size.width * stage_.TwipsPerPixel();
                picture2_.height = size.height * stage_.TwipsPerPixel();
                Place();
            }))
            return;
        if (!report.Run([&] { CenterPictureArea(); })) return;
    }
    // The first picture already stands whole where its step leaves it, before the window
    // comes up: its reveal would only redraw it unseen and keep the user waiting.
    const bool reveal = app_.transitionsEnabled && !run_.firstSlide;

    // The modes that end on the combined picture reveal with the growing rectangle.
    const bool combinedModes = ModeInfo(mode).partner == PictureKind::Combined;
    if (!combinedModes) {
        if (reveal && !report.Run([&] {
                reveal_.RunTransition(app_.transitionKind, stage_.Picture2Surface(),
                                      stage_.Picture1Surface(), BoxPixels(picture1_.width),
                                      BoxPixels(picture1_.height), run_.transitionBudgetMs);
            }))
            return;
    } else {
        if (reveal) {
            // The sizes are those of the picture still on screen, not of the new one.
            if (!report.Run([&] {
                    reveal_.OutwardReveal(stage_.Picture2Surface(), stage_.Picture1Surface(),
                                          BoxPixels(picture2_.width), BoxPixels(picture2_.height),
                                          kRevealBlock, run_.transitionBudgetMs,
                                          2 * run_.transitionBudgetMs, *this, kFirstPictureLeftStep,
                                          kFirstPictureWidthStep);
                }))
                return;
        }
        if (!report.Run([&] { CenterPictureArea(); })) return;
    }

    if (!report.Run([&] { AssignPicture2(); })) return;
    if (mode == DisplayMode::AnswerThenQuestion && !report.Run([&] { CenterPictureArea(); }))
        return;

    if (ModeInfo(mode).first != PictureKind::Combined) {
        const bool questionFirst = FirstPictureKind(mode) == PictureKind::Question;
        run_.soundStem =
            CardKey(name) + std::string(questionFirst ? kQuestionSuffix : kAnswerSuffix);
        PlaySound(questionFirst ? options_.questionSoundEnabled : options_.answerSoundEnabled);
    }
    ++run_.listPosition;
}

void ShowSequencer::CenterPictureArea() {
    brisolo::CenterPictureArea(picture1_, picture2_, stage_.ScreenWidthTwips(),
                               stage_.ScreenHeightTwips());
    Place();
}

void ShowSequencer::ShowAnswerPartner(const std::string& partnerName) {
    ShowNamedPartner(partnerName, "4 Nummer: ", true);
}

void ShowSequencer::ShowQuestionPartner(const std::string& partnerName) {
    ShowNamedPartner(partnerName, "5 Nummer: ", false);
}

// Shared second step for question and answer partners; the answer flag selects both the sound
// suffix and the sound option. listPosition is left alone because the card's first step has
// already advanced it.
void ShowSequencer::ShowNamedPartner(const std::string& partnerName, const char* location,
                                     bool answer) {
    const auto& files = stage_.Files();
    if (std::find(files.begin(), files.end(), partnerName) == files.end()) return;
    ErrorReport report(dialog_, kShowFormName, location);
    // Cleared before the load, so a partner that fails to load is not tried again and the next
    // tick goes on to another card.
    run_.secondStepPending = false;
    if (!report.Run([&] { LoadIntoPicture1(partnerName); })) return;
    if (app_.transitionsEnabled && !report.Run([&] {
            reveal_.RunTransition(app_.transitionKind, stage_.Picture2Surface(),
                                  stage_.Picture1Surface(), BoxPixels(picture1_.width),
                                  BoxPixels(picture1_.height), run_.transitionBudgetMs);
        }))
        return;
    if (!report.Run([&] { AssignPicture2(); })) return;
    run_.soundStem = CardKey(partnerName) + std::string(answer ? kAnswerSuffix : kQuestionSuffix);
    PlaySound(answer ? options_.answerSoundEnabled : options_.questionSoundEnabled);
}

// Reveals the combined picture out of the card's first picture with the growing rectangle,
// whatever transition kind is selected, and plays no sound.
void ShowSequencer::ShowCombinedPartner(const std::string& partnerName) {
    const auto& files = stage_.Files();
    if (std::find(files.begin(), files.end(), partnerName) == files.end()) return;
    ErrorReport report(dialog_, kShowFormName, "3 Nummer: ");
    run_.secondStepPending = false;
    if (!report.Run([&] { LoadIntoPicture1(partnerName); })) return;
    if (app_.transitionsEnabled) {
        // Left and top stay where the card's first picture put them.
        if (!report.Run([&] {
                // The box takes on the combined picture's size first, the same size the reveal is
                // then told to draw.
                picture2_.height = picture1_.height;
                picture2_.width = picture1_.width;
                Place();
            }))
            return;
        // On a screen 15360 twips wide, a picture of 7680 is centred at 3840. A box at 3850 that
        // is shifted by -40 then stops at 3840 instead of 3810. A box already further left, say at
        // 3000, keeps 3000 as its limit and is not pushed right.
        leftmostBoxLeft_ =
            std::min(picture2_.left, (stage_.ScreenWidthTwips() - picture1_.width) / 2);
        const bool revealed = report.Run([&] {
            reveal_.OutwardReveal(
                stage_.Picture2Surface(), stage_.Picture1Surface(), BoxPixels(picture1_.width),
                BoxPixels(picture1_.height), kRevealBlock, run_.transitionBudgetMs,
                2 * run_.transitionBudgetMs, *this, kCombinedLeftStep, kCombinedWidthStep);
        });
        // Reset before the result is looked at. Left set after a failed reveal, the limit would
        // also hold back the shifts of a later card's first picture.
        leftmostBoxLeft_.reset();
        if (!revealed) return;
    }
    report.Run([&] { AssignPicture2(); });
}

// Called by the running outward reveal. The deltas add up in picture2_, so the box drifts from its
// centred place until a later centring puts it right.
void ShowSequencer::ShiftBox(int leftDelta, int widthDelta) {
    picture2_.left += leftDelta;
    if (leftmostBoxLeft_) picture2_.left = std::max(picture2_.left, *leftmostBoxLeft_);
    // The narrowing of modes 5 and 6 outgrows a picture of about 4:3 near its last steps;
    // the box stops at zero width instead of failing, so the reveal runs to its end.
    picture2_.width = std::max(0.0, picture2_.width + widthDelta);
    Place();
}

// Sets the size but not the position. A picture 640 pixels wide at 15 twips per pixel becomes 9600
// twips, which BoxPixels later turns back into 640.
void ShowSequencer::LoadIntoPicture1(const std::string& name) {
    const PixelSize size = stage_.LoadPicture1(name);
    picture1_.width = size.width * stage_.TwipsPerPixel();
    picture1_.height = size.height * stage_.TwipsPerPixel();
}

void ShowSequencer::AssignPicture2() {
    // Goes first so that, if it throws, the box still has the size of the picture it holds.
    stage_.AssignPicture2();
    picture2_.width = picture1_.width;
    picture2_.height = picture1_.height;
    Place();
}

// The caller must have set run_.soundStem. The deck needs to have sounds and the option for this
// side must be on; otherwise nothing happens.
void ShowSequencer::PlaySound(bool enabled) {
    if (!run_.showHasSounds || !enabled) return;
    ErrorReport report(dialog_, kShowFormName, "5 Nummer: ");
    sound_.PlayCardSound(run_.soundStem, stage_.Files(), stage_.Folder(), report);
}

// Can throw on overflow, so it is called inside a report.Run block, where the error gets reported.
int16_t ShowSequencer::BoxPixels(double twips) const {
    return ToInt16(PixelsOf(twips, stage_.TwipsPerPixel()));
}

}  // namespace brisolo
