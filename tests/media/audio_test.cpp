// The silent device on game time, and the bookkeeping both devices share. The mixing
// device runs on SDL's dummy audio driver, so only what holds without waiting is checked.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/media_test_support.h"
#include "platform/core/log.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using platform::AudioDevice;
using platform::SoundClip;
using namespace media_test;

// Generated WAV files go through the silent device and the mixer behind one interface: load gives
// a clip, play turns it into a voice id or -1, and later calls take that id. Exact timing is
// checked on the silent device alone, which advances only by update, while the mixer gets clips
// too long to end during a test. The fixture selects the dummy drivers before a device is opened
// and turns the log echo back on afterwards.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        useDummyDrivers();
        platform::log::setEcho(false);
    }
    void TearDown() override { platform::log::setEcho(true); }

    SoundClip clipOf(AudioDevice& device, const std::string& name, const WavShape& shape) {
        writeBytes(dir.file(name), wavBytes(shape));
        return device.load(dir.file(name));
    }

    ScratchDir dir;
};

TEST_F(AudioTest, SilentDeviceReadsTheLengthFromTheHeader) {
    struct Case {
        const char* what;
        WavShape shape;
        float seconds;
    };
    // The length is frames divided by rate, with a stereo pair as one frame: 22050 / 44100 gives
    // 0.5 s.
    const Case cases[] = {
        {"mono 16-bit", {1, 8000, 16, 8000, false}, 1.0f},
        {"stereo 16-bit", {2, 44100, 16, 22050, false}, 0.5f},
        {"mono 8-bit", {1, 11025, 8, 2205, false}, 0.2f},
        {"a chunk before the data", {2, 8000, 16, 12000, true}, 1.5f},
        {"no samples", {1, 8000, 16, 0, false}, 0.0f},
    };
    auto audio = platform::makeSilentAudio();
    for (const Case& c : cases) {
        const SoundClip clip = clipOf(*audio, std::string(c.what) + ".wav", c.shape);
        ASSERT_TRUE(clip) << c.what;
        EXPECT_NEAR(clip.lengthSeconds, c.seconds, 1e-4) << c.what;
    }
    // A file cut short plays what is there.
    std::vector<char> cut = wavBytes({1, 8000, 16, 8000, false});
    // The 8000 frames take 16000 bytes, so cutting 8000 leaves 4000 frames, or 0.5 s, though the
    // header still promises a full second.
    cut.resize(cut.size() - 8000);
    writeBytes(dir.file("cut.wav"), cut);
    EXPECT_NEAR(audio->load(dir.file("cut.wav")).lengthSeconds, 0.5f, 1e-4);
}

TEST_F(AudioTest, SilentDeviceRejectsBadFilesWithOneLogLineEach) {
    std::vector<char> noData = wavBytes({1, 8000, 16, 100, false});
    noData.resize(36);  // RIFF header and fmt chunk only
    // The rate divides the frame count, so zero has to be refused before a length is worked out.
    std::vector<char> zeroRate = wavBytes({1, 0, 16, 100, false});
    writeBytes(dir.file("no-data.wav"), noData);
    writeBytes(dir.file("zero-rate.wav"), zeroRate);
    writeText(dir.file("text.wav"), "not a sound file at all");
    auto audio = platform::makeSilentAudio();
    for (const char* name : {"missing.wav", "no-data.wav", "zero-rate.wav", "text.wav"}) {
        platform::log::Capture capture;
        EXPECT_FALSE(audio->load(dir.file(name))) << name;
        // The second load fails again but stays silent, so a sound asked for repeatedly does not
        // flood the log.
        EXPECT_FALSE(audio->load(dir.file(name))) << name;
        EXPECT_EQ(countOf(capture.text(), "audio: cannot load " + dir.file(name)), 1) << capture.text();
        // A failed load gives an empty clip, which play accepts and answers with -1, so callers
        // need no check of their own.
        EXPECT_EQ(audio->play(audio->load(dir.file(name)), 1.0f, false), -1) << name;
    }
}

TEST_F(AudioTest, SilentVoicesRunOutOnGameTimeUnlessLoopingOrPaused) {
    auto audio = platform::makeSilentAudio();
    const SoundClip clip = clipOf(*audio, "half.wav", {1, 8000, 16, 4000, false});  // 0.5 s
    ASSERT_TRUE(clip);

    const int once = audio->play(clip, 1.0f, false);
    const int looped = audio->play(clip, 1.0f, true);
    // The clip lasts 0.5 s: at 0.49 it still plays, and at 0.51 it is over.
    audio->update(0.49f);
    EXPECT_TRUE(audio->isPlaying(once));
    audio->update(0.02f);
    EXPECT_FALSE(audio->isPlaying(once));
    // Ten more seconds bring the loop to 10.51 s, which is 21 full passes and 0.01 s of the next.
    for (int i = 0; i < 600; ++i) audio->update(1.0f / 60.0f);
    EXPECT_TRUE(audio->isPlaying(looped));

    // Looping turned off: the pass under way plays out (10.51 s in, 0.49 s of it left).
    audio->setLooping(looped, false);
    audio->update(0.48f);
    EXPECT_TRUE(audio->isPlaying(looped));
    audio->update(0.02f);
    EXPECT_FALSE(audio->isPlaying(looped));

    const int held = audio->play(clip, 1.0f, false);
    audio->setPaused(true);
    EXPECT_TRUE(audio->paused());
    // Twenty times the clip's length passes during the pause, and none of it may count.
    audio->update(10.0f);
    // Heard after the pause it would come late, and all at once with the others.
    EXPECT_EQ(audio->play(clip, 1.0f, false), -1);
    const int startedPaused = audio->play(clip, 1.0f, true);
    audio->update(10.0f);
    EXPECT_TRUE(audio->isPlaying(held));
    EXPECT_TRUE(audio->isPlaying(startedPaused));
    audio->setPaused(false);
    // The held voice had used nothing before the pause, so 0.4 s leaves it playing and 0.6 s ends
    // it.
    audio->update(0.4f);
    EXPECT_TRUE(audio->isPlaying(held));
    audio->update(0.2f);
    EXPECT_FALSE(audio->isPlaying(held));
    EXPECT_TRUE(audio->isPlaying(startedPaused));
}

// What both devices must answer alike without any time passing.
struct DeviceCase {
    const char* name;
    // A function, not a device, so that nothing opens when the tests are registered, before the
    // dummy drivers are chosen.
    std::function<std::unique_ptr<AudioDevice>()> open;
};

// Runs each test once for every way of opening a device. A device that cannot open its mixer says
// so in the log, and the test is then skipped, because it would only repeat the silent case.
class EveryDeviceTest : public AudioTest, public ::testing::WithParamInterface<DeviceCase> {
protected:
    void SetUp() override {
        // The base must come first, since it chooses the drivers that the device opens with.
        AudioTest::SetUp();
        platform::log::Capture capture;
        audio = GetParam().open();
        // The skip returns from SetUp, so no clip is loaded and the test body does not run.
        if (capture.contains("sounds are silent")) GTEST_SKIP() << "no mixer here: " << capture.text();
        // Long enough that the mixer, playing in real time, cannot finish it during the test.
        clip = clipOf(*audio, "long.wav", {1, 8000, 16, 8000 * 60, false});
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip.lengthSeconds, 60.0f, 0.01f);
    }
    std::unique_ptr<AudioDevice> audio;
    SoundClip clip;
};

TEST_P(EveryDeviceTest, StaleVoiceIdsNeverTouchNewerSounds) {
    // Fill every channel a mixer may have, stop them, and let new sounds take the channels.
    std::vector<int> old, fresh;
    // Loops and one-shots alternate, so both kinds leave stale ids behind.
    for (int i = 0; i < 32; ++i) old.push_back(audio->play(clip, 0.1f, i % 2 == 0));
    for (int v : old) {
        ASSERT_GE(v, 0);
        EXPECT_TRUE(audio->isPlaying(v));
        audio->stop(v);
        EXPECT_FALSE(audio->isPlaying(v));
    }
    for (int i = 0; i < 32; ++i) fresh.push_back(audio->play(clip, 0.1f, false));
    // If an id were only a channel number, these calls would stop or loop the new sound on that
    // channel. An id must stand for one play.
    for (int v : old) {
        audio->stop(v);
        audio->setLooping(v, true);
        audio->setVolume(v, 1.0f);
        EXPECT_FALSE(audio->isPlaying(v));
    }
    // Ids that play has not given out, negative and very large, must be ignored and not used as an
    // index.
    for (int v : {-1, -12345, 1 << 29, 0x7fffffff}) {
        audio->stop(v);
        audio->setLooping(v, false);
        EXPECT_FALSE(audio->isPlaying(v)) << v;
    }
    // Checked after all the calls with stale and unknown ids, so harm done by any of them shows
    // here.
    for (int v : fresh) {
        ASSERT_GE(v, 0);
        EXPECT_TRUE(audio->isPlaying(v)) << v;
    }
    EXPECT_EQ(audio->play(SoundClip{}, 1.0f, false), -1);
}

// The pause holds what plays; of what starts during it only a loop is heard after it, so that
// unmuting does not start every sound asked for meanwhile at once.
TEST_P(EveryDeviceTest, PausedVoicesKeepCountingAsPlayingAndOnlyLoopsStartDuringThePause) {
    const int before = audio->play(clip, 0.1f, true);
    const int oneShotBefore = audio->play(clip, 0.1f, false);
    audio->setPaused(true);
    EXPECT_TRUE(audio->paused());
    EXPECT_EQ(audio->play(clip, 0.1f, false), -1);
    const int during = audio->play(clip, 0.1f, true, platform::SoundGroup::Music);
    ASSERT_GE(during, 0);
    EXPECT_TRUE(audio->isPlaying(before));
    EXPECT_TRUE(audio->isPlaying(oneShotBefore));
    EXPECT_TRUE(audio->isPlaying(during));
    // A loop stopped during the pause must not come back when the pause ends.
    const int stoppedWhilePaused = audio->play(clip, 0.1f, true);
    audio->stop(stoppedWhilePaused);
    audio->setPaused(false);
    EXPECT_FALSE(audio->paused());
    EXPECT_TRUE(audio->isPlaying(before));
    EXPECT_TRUE(audio->isPlaying(oneShotBefore));
    EXPECT_TRUE(audio->isPlaying(during));
    EXPECT_FALSE(audio->isPlaying(stoppedWhilePaused));
}

TEST_P(EveryDeviceTest, GroupVolumesAreKeptApart) {
    EXPECT_FLOAT_EQ(audio->groupVolume(platform::SoundGroup::Music), 1.0f);
    const int music = audio->play(clip, 0.5f, true, platform::SoundGroup::Music);
    // The voice is already playing, and changing its group's volume must not end it.
    audio->setGroupVolume(platform::SoundGroup::Music, 0.25f);
    EXPECT_FLOAT_EQ(audio->groupVolume(platform::SoundGroup::Music), 0.25f);
    EXPECT_FLOAT_EQ(audio->groupVolume(platform::SoundGroup::Effects), 1.0f);
    EXPECT_TRUE(audio->isPlaying(music));
}

// The last argument names the tests. GoogleTest allows only letters, digits and underscores there,
// so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Devices, EveryDeviceTest,
                         ::testing::Values(DeviceCase{"silent", platform::makeSilentAudio},
                                           DeviceCase{"mixer", platform::openMixerAudio},
                                           DeviceCase{"mixerOpenedInBackground",
                                                      platform::openMixerAudioInBackground}),
                         [](const auto& param) { return std::string(param.param.name); });

// A pause asked while the device is still opening holds once it is open.
TEST_F(AudioTest, MixerOpenedInBackgroundKeepsAPauseAskedWhileOpening) {
    auto audio = platform::openMixerAudioInBackground();
    // The opening may or may not have finished by now, and the answers below must be the same
    // either way.
    audio->update(0.0f);
    audio->setPaused(true);
    EXPECT_TRUE(audio->paused());
    const SoundClip clip = clipOf(*audio, "long.wav", {1, 8000, 16, 8000 * 60, false});
    ASSERT_TRUE(clip);
    // It has to be a loop, since a one-shot asked for during a pause gets -1.
    const int voice = audio->play(clip, 0.1f, true);
    EXPECT_TRUE(audio->paused());
    EXPECT_TRUE(audio->isPlaying(voice));
    audio->setPaused(false);
    EXPECT_FALSE(audio->paused());
    EXPECT_TRUE(audio->isPlaying(voice));
}

TEST_F(AudioTest, MixerDropsASoundWhenEveryChannelIsBusyAndSaysSoOnce) {
    // Separate from the capture below, so that lines logged while opening do not enter the count.
    platform::log::Capture opening;
    auto audio = platform::openMixerAudio();
    if (opening.contains("sounds are silent")) GTEST_SKIP() << "no mixer here: " << opening.text();
    const SoundClip clip = clipOf(*audio, "long.wav", {1, 8000, 16, 8000 * 60, false});
    ASSERT_TRUE(clip);
    // Each sound lasts a minute, so no channel becomes free before the next two are asked for.
    for (int i = 0; i < 32; ++i) ASSERT_GE(audio->play(clip, 0.1f, false), 0);
    platform::log::Capture capture;
    EXPECT_EQ(audio->play(clip, 0.1f, false), -1);
    // The second refusal again gives -1 but no further log line.
    EXPECT_EQ(audio->play(clip, 0.1f, false), -1);
    EXPECT_EQ(countOf(capture.text(), "voices are busy"), 1) << capture.text();
}

}  // namespace
