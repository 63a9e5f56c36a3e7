// The recorded words: which clip the lesson asks its front end to play, at which tick, for each speech
// setting; and that speech changes nothing else of a lesson: not a frame, not a tick, not the score file.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "frontends/scripted/scripted_lesson.h"
#include "harness/lesson_script.h"

namespace manyfold {
namespace {

using script::Question;

// The moments of item 1 (BEACH, EZ, answer BEACHES) answered with one wrong sound and one wrong sentence:
// each the tick its screen was first shown at.
struct ItemOneMoments {
  std::optional<Ticks> spellingScreen;
  std::optional<Ticks> firstSoundScreen;
  std::optional<Ticks> secondSoundScreen;  // after the wrong answer, the score down to 0
  std::optional<Ticks> soundRight;         // "EZ" starts to climb
  std::optional<Ticks> sentenceShown;      // the completed sentence
};

void answerItemOneWithTwoMistakes(ScriptedDevice& device, ItemOneMoments& moments) {
  device.when(script::noteTick(script::markerOn(Question::Spelling, 1), device, moments.spellingScreen)).type("k");
  device.when(script::noteTick(script::markerOn(Question::Pronunciation, 1), device, moments.firstSoundScreen))
      .type("k");
  device
      .when(script::noteTick(script::allOf(script::markerOn(Question::Pronunciation, 1), showsAt(1, 15, "SCORE:  0 ")),
                             device, moments.secondSoundScreen))
      .type("");
  script::chooseOnMarker(device, Question::Pronunciation, 3);
  device.when(script::noteTick(showsAt(18, 23, "EZ"), device, moments.soundRight)).type("");
  script::typeSentenceAnswer(device, "BEACH");
  script::continueFromHint(device);
  script::typeSentenceAnswer(device, "BEACHES");
  device.when(script::noteTick(showsAt(10, 1, "TURKEY HAS MANY BEACHES ."), device, moments.sentenceShown)).type("");
  script::closeSentence(device);
}

TEST(SpokenWords, EachSettingPlaysItsClipsWithTheScreensTheyBelongTo) {
  struct Case {
    SpeechMode speech;
    // Each clip with the moment it goes with.
    std::vector<std::pair<ClipKind, std::optional<Ticks> ItemOneMoments::*>> expected;
  };
  const Case cases[] = {
      {SpeechMode::Off, {}},
      {SpeechMode::After,
       {{ClipKind::Plural, &ItemOneMoments::soundRight}, {ClipKind::Sentence, &ItemOneMoments::sentenceShown}}},
      {SpeechMode::BeforeAndAfter,
       {{ClipKind::Singular, &ItemOneMoments::spellingScreen},
        {ClipKind::Plural, &ItemOneMoments::firstSoundScreen},
        {ClipKind::Plural, &ItemOneMoments::secondSoundScreen},
        {ClipKind::Plural, &ItemOneMoments::soundRight},
        {ClipKind::Sentence, &ItemOneMoments::sentenceShown}}},
  };
  for (const Case& test : cases) {
    ScriptedLesson run;
    run.lesson.speech = test.speech;
    ItemOneMoments moments;
    script::beginLesson(run.device);
    answerItemOneWithTwoMistakes(run.device, moments);
    run.run();  // ends at item 1's score panel

    const std::string setting(speechModeName(test.speech));
    ASSERT_TRUE(run.device.scriptDone()) << setting;
    std::vector<PlayedClip> expected;
    for (const auto& [kind, moment] : test.expected) {
      ASSERT_TRUE(moments.*moment) << setting << ": a screen of item 1 was never seen";
      expected.push_back({*(moments.*moment), {1, kind}});
    }
    EXPECT_EQ(run.device.playedClips(), expected) << setting;
  }
}

// Every item answered right but slot 12, which has a wrong spelling and a wrong sentence; then the stop.
void wholeLesson(ScriptedDevice& device) {
  script::beginLesson(device, "3");
  script::answerItemsRight(device, 1, 11);
  script::chooseOnMarker(device, Question::Spelling, 1);
  script::chooseOnMarker(device, Question::Spelling, 2);
  script::chooseOnMarker(device, Question::Pronunciation, 3);
  script::typeSentenceAnswer(device, "ORANGE");
  script::continueFromHint(device);
  script::typeSentenceAnswer(device, "ORANGES");
  script::closeSentence(device);
  script::continueFromScores(device);
  script::answerItemsRight(device, 13, 80);
}

TEST(SpokenWords, AWholeLessonWithSpeechIsTheLessonWithoutItFrameForFrameAndTickForTick) {
  ScriptedLesson silent;
  silent.device.recordFrames();
  wholeLesson(silent.device);
  silent.run();
  ASSERT_TRUE(silent.device.scriptDone());
  ASSERT_EQ(silent.folder.files.size(), 1U);
  EXPECT_TRUE(silent.device.playedClips().empty());

  struct Case {
    SpeechMode speech;
    std::size_t clips;
  };
  // Two for each item after its right answers; before them too, each try's screen, slot 12's spelling twice.
  const Case cases[] = {{SpeechMode::After, std::size_t{2} * 80},
                        {SpeechMode::BeforeAndAfter, std::size_t{4} * 80 + 1}};
  for (const Case& test : cases) {
    ScriptedLesson spoken;
    spoken.lesson.speech = test.speech;
    spoken.device.recordFrames();
    wholeLesson(spoken.device);
    spoken.run();
    const std::string setting(speechModeName(test.speech));
    EXPECT_EQ(spoken.folder.files, silent.folder.files) << setting << ": the same score file";
    EXPECT_EQ(spoken.device.now(), silent.device.now()) << setting << ": the same ticks";
    EXPECT_TRUE(spoken.device.presentedFrames() == silent.device.presentedFrames()) << setting << ": the same frames";
    EXPECT_EQ(spoken.device.bellCount(), silent.device.bellCount()) << setting;
    EXPECT_EQ(spoken.device.playedClips().size(), test.clips) << setting;
  }
}

TEST(SpeechMode, TheSettingsWordsNameTheModes) {
  for (const SpeechMode mode : {SpeechMode::Off, SpeechMode::After, SpeechMode::BeforeAndAfter}) {
    EXPECT_EQ(speechModeNamed(speechModeName(mode)), mode) << speechModeName(mode);
  }
  for (const char* other : {"", "on", "After", "before", "before-and-after "}) {
    EXPECT_EQ(speechModeNamed(other), std::nullopt) << "\"" << other << "\"";
  }
}

}  // namespace
}  // namespace manyfold
